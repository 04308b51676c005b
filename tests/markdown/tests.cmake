# Real READMEs as documents: this project's, the machine's packages', one written by the test;
# skipped (77) without tmux.
add_test(NAME markdown/readmes
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/readmes_test.py $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR})
set_tests_properties(markdown/readmes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 LABELS terminal)
