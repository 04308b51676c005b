# Golden-screen cases: one CTest test per directory tests/screens/<area>/<case>/ holding a doc.
add_executable(selfdoc_screen_tests ${CMAKE_CURRENT_LIST_DIR}/screen_test_driver.cc)
target_link_libraries(selfdoc_screen_tests PRIVATE selfdoc_with_image_engine selfdoc_cli)

file(GLOB SCREEN_CASE_DOCS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/*/doc)
foreach(doc ${SCREEN_CASE_DOCS})
  get_filename_component(case_dir ${doc} DIRECTORY)
  file(RELATIVE_PATH case_name ${CMAKE_CURRENT_LIST_DIR} ${case_dir})
  add_test(NAME screens/${case_name} COMMAND selfdoc_screen_tests ${case_dir})
  set_tests_properties(screens/${case_name} PROPERTIES LABELS screens)
endforeach()

# The cases the image engine passes so far, one <area>/<case> a line ('#' starts a comment):
# each runs on the image engine against the same expected files, and again on the C++
# engine, and the two runs must agree.
set(IMAGE_ENGINE_CASES_FILE ${CMAKE_CURRENT_LIST_DIR}/image_engine_cases.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${IMAGE_ENGINE_CASES_FILE})
if(EXISTS ${IMAGE_ENGINE_CASES_FILE})
  file(STRINGS ${IMAGE_ENGINE_CASES_FILE} image_engine_lines)
  foreach(line ${image_engine_lines})
    string(REGEX REPLACE "#.*" "" case_name "${line}")
    string(STRIP "${case_name}" case_name)
    if(case_name STREQUAL "")
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/${case_name}/doc)
      message(FATAL_ERROR "${IMAGE_ENGINE_CASES_FILE}: no golden-screen case ${case_name}")
    endif()
    add_test(NAME screens-image/${case_name}
      COMMAND selfdoc_screen_tests --engine image --compare ${CMAKE_CURRENT_LIST_DIR}/${case_name})
    set_tests_properties(screens-image/${case_name} PROPERTIES LABELS "screens;image-engine")
  endforeach()
endif()
