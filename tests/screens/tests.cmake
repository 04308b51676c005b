# Golden-screen cases: one CTest test per directory tests/screens/<area>/<case>/ holding a doc.
add_executable(selfdoc_screen_tests ${CMAKE_CURRENT_LIST_DIR}/screen_test_driver.cc
  ${CMAKE_CURRENT_LIST_DIR}/attribute_letters.cc)
target_link_libraries(selfdoc_screen_tests PRIVATE selfdoc_with_image_engine selfdoc_cli)

# A Markdown case holds doc.md instead, which the driver writes as a document first; a case of
# a plain text holds `lines`, the count of numbered lines the driver writes as its text.
file(GLOB SCREEN_CASE_DOCS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/*/doc ${CMAKE_CURRENT_LIST_DIR}/*/*/doc.md
  ${CMAKE_CURRENT_LIST_DIR}/*/*/lines)
foreach(doc ${SCREEN_CASE_DOCS})
  get_filename_component(case_dir ${doc} DIRECTORY)
  file(RELATIVE_PATH case_name ${CMAKE_CURRENT_LIST_DIR} ${case_dir})
  add_test(NAME screens/${case_name} COMMAND selfdoc_screen_tests ${case_dir})
  set_tests_properties(screens/${case_name} PROPERTIES LABELS screens)
  # The same case on the image engine, against the same expected files, and again on the C++
  # engine: the two runs must agree.
  add_test(NAME screens-image/${case_name} COMMAND selfdoc_screen_tests --engine image --compare ${case_dir})
  set_tests_properties(screens-image/${case_name} PROPERTIES LABELS "screens;image-engine")
endforeach()

# The update mode writes nothing unconfirmed, a hand-changed expected file fails, and a case
# without attrs may show any number of colour pairs.
add_test(NAME screens_update_mode_asks_before_writing
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/update_mode_test.py $<TARGET_FILE:selfdoc_screen_tests>
          ${CMAKE_CURRENT_LIST_DIR}/search/case-insensitive)
