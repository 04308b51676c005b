# The VGA's 8 x 16 glyphs of code page 437, taken at build time from the IBM VGA font of the
# Debian package fonts-pc by scripts/vga_font.py (python3-fonttools). One step writes them
# twice: in base64 for the web page's template, and as the 4096 bytes themselves, which
# selfdoc carries (src/authoring/vga_glyphs.cc) to draw PNG pictures. Without the font or the
# library neither is made: `selfdoc html` and `selfdoc shot -o X.png` then say what to install.
# The font script runs on the system's Python, where Debian installs python3-fonttools.
find_program(SELFDOC_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_file(SELFDOC_VGA_FONT Px_IBM_VGA8.ttf PATHS /usr/share/fonts/pc /usr/share/fonts/truetype/pc NO_DEFAULT_PATH)
set(SELFDOC_FONTTOOLS_FOUND OFF)
if(SELFDOC_FONT_PYTHON)
  execute_process(COMMAND ${SELFDOC_FONT_PYTHON} -c "import fontTools" RESULT_VARIABLE fonttools_missing
                  OUTPUT_QUIET ERROR_QUIET)
  if(fonttools_missing EQUAL 0)
    set(SELFDOC_FONTTOOLS_FOUND ON)
  endif()
endif()

set(SELFDOC_VGA_GLYPHS OFF)
if(NOT SELFDOC_VGA_FONT OR NOT SELFDOC_FONTTOOLS_FOUND)
  message(STATUS "VGA glyphs: none in this build (they need the Debian packages fonts-pc and python3-fonttools)")
  return()
endif()
set(SELFDOC_VGA_GLYPHS ON)
set(glyphs_out ${CMAKE_BINARY_DIR}/glyphs)
set(SELFDOC_PAGE_FONT ${glyphs_out}/vga_font.b64)
set(SELFDOC_VGA_GLYPHS_FILE ${glyphs_out}/vga_font.bin)
add_custom_command(OUTPUT ${SELFDOC_PAGE_FONT} ${SELFDOC_VGA_GLYPHS_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${glyphs_out}
  COMMAND ${SELFDOC_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/vga_font.py ${SELFDOC_VGA_FONT}
          ${CMAKE_SOURCE_DIR}/src/codepage/cp437.cc ${SELFDOC_PAGE_FONT} ${SELFDOC_VGA_GLYPHS_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/vga_font.py ${CMAKE_SOURCE_DIR}/src/codepage/cp437.cc
  COMMENT "Taking the VGA glyphs of code page 437 from ${SELFDOC_VGA_FONT}"
  VERBATIM)
add_custom_target(selfdoc_vga_glyphs DEPENDS ${SELFDOC_PAGE_FONT} ${SELFDOC_VGA_GLYPHS_FILE})

set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/authoring/vga_glyphs.cc APPEND PROPERTY
             COMPILE_DEFINITIONS SELFDOC_VGA_GLYPHS_FILE="${SELFDOC_VGA_GLYPHS_FILE}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/authoring/vga_glyphs.cc APPEND PROPERTY OBJECT_DEPENDS ${SELFDOC_VGA_GLYPHS_FILE})
add_dependencies(selfdoc_authoring selfdoc_vga_glyphs)
