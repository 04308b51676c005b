# selfdoc view end to end under tmux; skipped (77) where tmux is not installed.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  foreach(part screens hygiene signals comspec)
    add_test(NAME terminal/tmux_${part}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tmux_view_test.py
                     $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR} ${part})
    set_tests_properties(terminal/tmux_${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS terminal)
  endforeach()
endif()
