# Tools for document authors: check, shot, and the steps of play.
set(AUTHORING_DIR ${CMAKE_CURRENT_LIST_DIR})
foreach(deliverable catalog manual)
  add_test(NAME check_${deliverable}_is_clean COMMAND selfdoc check ${CMAKE_SOURCE_DIR}/docs/${deliverable}.txt)
endforeach()
add_test(NAME shot_svg_reads_back_as_the_golden_screens
  COMMAND python3 ${AUTHORING_DIR}/shot_svg_test.py $<TARGET_FILE:selfdoc>
          ${CMAKE_SOURCE_DIR}/tests/screens/render/blink-bit-and-bright-colours
          ${CMAKE_SOURCE_DIR}/tests/screens/render/colour-carries-on
          ${CMAKE_SOURCE_DIR}/tests/screens/hotkeys/empty-target-does-nothing)
add_test(NAME shot_renders_in_chromium
  COMMAND python3 ${AUTHORING_DIR}/shot_browser_test.py $<TARGET_FILE:selfdoc>
          ${CMAKE_SOURCE_DIR}/tests/screens/render/blink-bit-and-bright-colours)
set_tests_properties(shot_renders_in_chromium PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
if(SELFDOC_VGA_GLYPHS)
  add_test(NAME shot_png_draws_the_golden_screens_with_the_vga_glyphs
    COMMAND python3 ${AUTHORING_DIR}/shot_png_test.py $<TARGET_FILE:selfdoc> ${SELFDOC_VGA_GLYPHS_FILE}
            ${CMAKE_SOURCE_DIR}/src/codepage/cp437.cc
            ${CMAKE_SOURCE_DIR}/tests/screens/render/box-drawing-joins
            ${CMAKE_SOURCE_DIR}/tests/screens/render/blink-bit-and-bright-colours
            ${CMAKE_SOURCE_DIR}/tests/screens/hotkeys/empty-target-does-nothing)
  foreach(picture manual-first-screen catalog-editors-page)
    add_test(NAME readme_picture_${picture}_is_the_built_one
      COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_BINARY_DIR}/pictures/${picture}.png
              ${CMAKE_SOURCE_DIR}/docs/pictures/${picture}.png)
  endforeach()
else()
  # Without the glyphs a PNG cannot be drawn: shot says what to install, and writes nothing.
  add_test(NAME shot_png_without_glyphs_says_what_to_install
    COMMAND ${CMAKE_COMMAND} -DSELFDOC=$<TARGET_FILE:selfdoc> -DTEXT=${CMAKE_SOURCE_DIR}/docs/sample.txt
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/no-glyphs.png -P ${AUTHORING_DIR}/shot_png_without_glyphs.cmake)
endif()
add_test(NAME play_steps_follow_the_golden_cases
  COMMAND python3 ${AUTHORING_DIR}/play_steps_test.py $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR}/tests/screens)
