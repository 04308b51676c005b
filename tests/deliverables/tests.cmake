add_test(NAME deliverables_same_viewer
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_deliverables.py $<TARGET_FILE:selfdoc> ${CMAKE_BINARY_DIR})
