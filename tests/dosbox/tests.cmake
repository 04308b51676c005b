# DOSBox cases: one CTest test per directory tests/dosbox/cases/<case>/. Each packs its
# document, runs it in DOSBox with its keys typed ahead by KEYS.COM, reads the screen back
# with WATCH.COM (keys used up) or DUMP.COM (the document quit) and compares it with
# `selfdoc play`. Skipped (77) when dosbox is missing.
find_program(DOSBOX_NASM nasm REQUIRED)
set(DOSBOX_HELPERS ${CMAKE_BINARY_DIR}/tests/dosbox)
foreach(helper keys watch dump rows50 mshow mhide)
  string(TOUPPER ${helper} upper)
  add_custom_command(OUTPUT ${DOSBOX_HELPERS}/${upper}.COM
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOSBOX_HELPERS}
    COMMAND ${DOSBOX_NASM} -f bin -w+all -Werror -I ${CMAKE_CURRENT_LIST_DIR}/ -o ${DOSBOX_HELPERS}/${upper}.COM
            ${CMAKE_CURRENT_LIST_DIR}/${helper}.asm
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${helper}.asm ${CMAKE_CURRENT_LIST_DIR}/dos_helper.inc
    COMMENT "Assembling the DOSBox helper ${upper}.COM"
    VERBATIM)
endforeach()
add_custom_target(dosbox_helpers ALL DEPENDS ${DOSBOX_HELPERS}/KEYS.COM ${DOSBOX_HELPERS}/WATCH.COM
                                         ${DOSBOX_HELPERS}/DUMP.COM ${DOSBOX_HELPERS}/ROWS50.COM
                                         ${DOSBOX_HELPERS}/MSHOW.COM ${DOSBOX_HELPERS}/MHIDE.COM)

add_executable(dosbox_case_tool ${CMAKE_CURRENT_LIST_DIR}/dosbox_case_tool.cc)
target_link_libraries(dosbox_case_tool PRIVATE selfdoc_cli)

# Cases that hang on timing or on keys typed later (automatic scrolling, the ~/W pause)
# stay with the golden screens on the virtual PC: in DOSBox every key waits from the start.
file(GLOB DOSBOX_CASE_KEYS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cases/*/keys)
foreach(keys ${DOSBOX_CASE_KEYS})
  get_filename_component(case_dir ${keys} DIRECTORY)
  get_filename_component(case_name ${case_dir} NAME)
  add_test(NAME dosbox/${case_name}
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/run_case.py
            --selfdoc $<TARGET_FILE:selfdoc> --tool $<TARGET_FILE:dosbox_case_tool>
            --helpers ${DOSBOX_HELPERS} --conf ${CMAKE_CURRENT_LIST_DIR}/dosbox.conf
            --build ${CMAKE_BINARY_DIR} ${case_dir})
  set_tests_properties(dosbox/${case_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS dosbox)
endforeach()

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/golden_cases.txt DOSBOX_GOLDEN_CASES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/golden_cases.txt)
foreach(case_name ${DOSBOX_GOLDEN_CASES})
  add_test(NAME dosbox/golden/${case_name}
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/run_case.py
            --selfdoc $<TARGET_FILE:selfdoc> --tool $<TARGET_FILE:dosbox_case_tool>
            --helpers ${DOSBOX_HELPERS} --conf ${CMAKE_CURRENT_LIST_DIR}/dosbox.conf
            --build ${CMAKE_BINARY_DIR} --golden ${CMAKE_CURRENT_LIST_DIR}/../screens/${case_name})
  set_tests_properties(dosbox/golden/${case_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS dosbox)
endforeach()

# The check itself must catch a difference on both engines, or it compares nothing: play told
# of a monochrome card while DOSBox has a colour one, and a play that lost a key.
add_test(NAME dosbox/catches-another-mode
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/run_case.py
          --selfdoc $<TARGET_FILE:selfdoc> --tool $<TARGET_FILE:dosbox_case_tool>
          --helpers ${DOSBOX_HELPERS} --conf ${CMAKE_CURRENT_LIST_DIR}/dosbox.conf
          --build ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_LIST_DIR}/negative/mode-differs)
set_tests_properties(dosbox/catches-another-mode PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS dosbox
  PASS_REGULAR_EXPRESSION "FAIL mode-differs:\nmode: DOSBox 3, native 7\nmode: DOSBox 3, image 7\n")
add_test(NAME dosbox/catches-a-lost-key
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/run_case.py
          --selfdoc ${CMAKE_CURRENT_LIST_DIR}/negative/key_lost.py --tool $<TARGET_FILE:dosbox_case_tool>
          --helpers ${DOSBOX_HELPERS} --conf ${CMAKE_CURRENT_LIST_DIR}/dosbox.conf
          --build ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_LIST_DIR}/negative/key-lost)
set_tests_properties(dosbox/catches-a-lost-key PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS dosbox
  ENVIRONMENT KEY_LOST_SELFDOC=$<TARGET_FILE:selfdoc>
  PASS_REGULAR_EXPRESSION "rows row 1, from column 5:\n  DOSBox   \\|Line 24 +\\|\n  native   \\|Line 1 .*rows row 1, from column 5:\n  DOSBox   \\|Line 24 +\\|\n  image    \\|Line 1 ")

# The parts of pack --split, typed at DOSBox's prompt by their names, in order.
add_test(NAME dosbox/split-parts-by-name
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/split_parts.py
          --selfdoc $<TARGET_FILE:selfdoc> --tool $<TARGET_FILE:dosbox_case_tool>
          --helpers ${DOSBOX_HELPERS} --conf ${CMAKE_CURRENT_LIST_DIR}/dosbox.conf)
set_tests_properties(dosbox/split-parts-by-name PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90 LABELS dosbox)

# A mouse cursor that a program left shown, over the viewer's redraw and after it quits.
add_test(NAME dosbox/mouse-cursor-hidden-while-viewing
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/mouse_cursor.py
          --selfdoc $<TARGET_FILE:selfdoc> --tool $<TARGET_FILE:dosbox_case_tool>
          --helpers ${DOSBOX_HELPERS} --conf ${CMAKE_CURRENT_LIST_DIR}/dosbox.conf)
set_tests_properties(dosbox/mouse-cursor-hidden-while-viewing PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90 LABELS dosbox)
