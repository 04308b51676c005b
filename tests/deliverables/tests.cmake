if(SELFDOC_SANITIZE)
  set(SELFDOC_LEAN_CHECK "")
else()
  set(SELFDOC_LEAN_CHECK --lean)
endif()
add_test(NAME deliverables_same_viewer
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_deliverables.py $<TARGET_FILE:selfdoc> ${CMAKE_BINARY_DIR}
          ${SELFDOC_LEAN_CHECK})
add_test(NAME deliverables_under_tmux
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tmux_deliverables_test.py
          $<TARGET_FILE:selfdoc> ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(deliverables_under_tmux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS terminal)
