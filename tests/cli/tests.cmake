# selfdoc view on plain texts and standard input, under tmux; skipped (77) without tmux.
add_test(NAME cli/tmux_plain_text
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tmux_plain_text_test.py $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR})
set_tests_properties(cli/tmux_plain_text PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS terminal)
