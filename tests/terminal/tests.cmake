# selfdoc view end to end under tmux; skipped (77) where tmux is not installed.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  foreach(part screens hygiene signals comspec consent question everyday)
    add_test(NAME terminal/tmux_${part}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tmux_view_test.py
                     $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR} ${part})
    set_tests_properties(terminal/tmux_${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS terminal)
  endforeach()
endif()

# The glyphs and ASCII stand-ins of all 256 bytes against the characters' Unicode names.
add_executable(terminal_glyph_table ${CMAKE_CURRENT_LIST_DIR}/glyph_table.cc)
target_link_libraries(terminal_glyph_table PRIVATE selfdoc_terminal)
if(Python3_Interpreter_FOUND)
  add_test(NAME terminal/glyph_names
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/glyph_names_test.py $<TARGET_FILE:terminal_glyph_table>)
endif()

# Start-up does not wait for the terminal's answers, and takes them when they come; a command
# gets the terminal only once they have come or their wait has ended.
if(Python3_Interpreter_FOUND)
  add_test(NAME terminal/late_answers
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/late_answers_test.py $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR})
  set_tests_properties(terminal/late_answers PROPERTIES TIMEOUT 60 LABELS terminal)
endif()

# The reader's options of view (pager keys, mouse), the centred screen and typed letters.
if(Python3_Interpreter_FOUND)
  foreach(part pager mouse centred typed)
    add_test(NAME terminal/tmux_reader_${part}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tmux_reader_options_test.py
                     $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR} ${part})
    set_tests_properties(terminal/tmux_reader_${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS terminal)
  endforeach()
endif()

# A document's stored bytes reach a terminal as cat -v shows them, a pipe as they are.
if(Python3_Interpreter_FOUND)
  add_test(NAME terminal/raw_output
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/raw_output_test.py $<TARGET_FILE:selfdoc>)
  set_tests_properties(terminal/raw_output PROPERTIES TIMEOUT 60 LABELS terminal)
endif()
