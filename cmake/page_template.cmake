# The page template that `selfdoc html` fills with a document: one HTML file holding the
# engine compiled to WebAssembly by em++ (emscripten, with Asyncify for the viewer's waits;
# the module gzip-compressed and in base64, inflated by the page),
# the page script and the VGA glyphs, with nothing outside it. selfdoc carries the template
# (src/web/page_template.cc); a build without emscripten leaves it out, and `selfdoc html`
# then says what to install. Built only when all it needs is here, so that `make run` needs
# none of it.
option(SELFDOC_HTML "Build the page template of selfdoc html where emscripten is found" ON)
set(SELFDOC_PAGE_TEMPLATE "")
if(NOT SELFDOC_HTML)
  message(STATUS "selfdoc html: no page template in this build (SELFDOC_HTML is OFF)")
  return()
endif()
find_program(SELFDOC_EMXX em++)
# The glyphs come from cmake/vga_glyphs.cmake, which the selfdoc pictures share.

if(NOT SELFDOC_EMXX OR NOT SELFDOC_VGA_GLYPHS)
  message(STATUS "selfdoc html: no page template in this build (it needs the Debian packages "
                 "emscripten, binaryen, fonts-pc and python3-fonttools)")
  return()
endif()

set(page_dir ${CMAKE_SOURCE_DIR}/src/browser)
set(page_engine_sources ${ENGINE_SOURCES} ${SELFDOC_IMAGE_CC}
  ${CMAKE_SOURCE_DIR}/src/pc/text_video.cc ${CMAKE_SOURCE_DIR}/src/codepage/cp437.cc
  ${CMAKE_SOURCE_DIR}/src/pc/dos_name.cc ${CMAKE_SOURCE_DIR}/src/pc/key_script.cc
  ${CMAKE_SOURCE_DIR}/src/codepage/utf8.cc ${CMAKE_SOURCE_DIR}/src/pc/pc_key_words.cc
  ${page_dir}/browser_pc.cc ${CMAKE_SOURCE_DIR}/src/web/script_host.cc ${CMAKE_SOURCE_DIR}/src/web/page_main.cc)
# A text longer than one document has a page of its own engine: the one above with the front
# end that reads a text in parts as one, as `view` runs it (the C++ engine only), which a
# page of one document does without (a third more of the module).
set(page_parts_sources ${page_engine_sources} ${CMAKE_SOURCE_DIR}/src/web/page_parts.cc
  ${CMAKE_SOURCE_DIR}/src/program/text_viewer.cc ${CMAKE_SOURCE_DIR}/src/program/text_search.cc
  ${CMAKE_SOURCE_DIR}/src/program/engine_choice.cc ${CMAKE_SOURCE_DIR}/src/program/native_engine_only.cc)
file(GLOB_RECURSE SELFDOC_PAGE_ENGINE_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.hh)
set(page_exports _selfdocRun _selfdocTopLine _selfdocGlyphs _selfdocNamedKey _selfdocAsciiKey _selfdocAltKey _selfdocCtrlKey
    _selfdocCharacterKey _selfdocParseKeyScript _selfdocParsedKey _selfdocScriptBuffer)
set(page_out ${CMAKE_BINARY_DIR}/page)
set(no_sleep ${CMAKE_SOURCE_DIR}/src/web/no_sleep_functions.json)

# Builds the engine NAME from SOURCES with EXPORTS (and the em++ flags after them) into a
# page template (page/NAME.html).
function(selfdoc_page_template name sources exports)
  string(REPLACE ";" "," exports "${exports}")
  set(js ${page_out}/${name}.js)
  set(wasm ${page_out}/${name}.wasm)
  # Asyncify instruments every function that may reach a sleep, indirect calls counted; the
  # functions in no_sleep_functions.json never do, and stay as they are.
  add_custom_command(OUTPUT ${js} ${wasm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${page_out}
    # emscripten's JavaScript tools find Debian's node modules there.
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${SELFDOC_EMXX} -std=c++20 -Oz -Wall -Wextra -Wpedantic -Werror -I${CMAKE_SOURCE_DIR}/src
            ${sources}
            -sASYNCIFY -sASYNCIFY_REMOVE=@${no_sleep} -sMODULARIZE=1 -sEXPORT_NAME=createSelfdocEngine -sENVIRONMENT=web
            -sFILESYSTEM=0 -sMALLOC=emmalloc -sDYNAMIC_EXECUTION=0 -sEXPORTED_FUNCTIONS=${exports}
            -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString ${ARGN}
            -o ${js}
    DEPENDS ${sources} ${SELFDOC_PAGE_ENGINE_HEADERS} ${no_sleep}
    COMMENT "Compiling the engine to WebAssembly for the page template ${name}"
    VERBATIM)
  set(packed ${page_out}/${name}.wasm.gz.b64)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${SELFDOC_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/page_wasm.py ${wasm} ${packed}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/page_wasm.py ${wasm}
    COMMENT "Compressing the page's WebAssembly (${name})"
    VERBATIM)
  set(template ${page_out}/${name}.html)
  add_custom_command(OUTPUT ${template}
    COMMAND ${CMAKE_COMMAND} -DSHELL=${page_dir}/page.html -DSCRIPT=${page_dir}/page.js
            -DENGINE=${js} -DWASM=${packed} -DFONT=${SELFDOC_PAGE_FONT} -DOUTPUT=${template}
            -P ${CMAKE_SOURCE_DIR}/cmake/assemble_page.cmake
    DEPENDS ${page_dir}/page.html ${page_dir}/page.js ${js} ${packed} ${SELFDOC_PAGE_FONT}
            ${CMAKE_SOURCE_DIR}/cmake/assemble_page.cmake
    COMMENT "Assembling the page template ${name}"
    VERBATIM)
endfunction()

selfdoc_page_template(page_template "${page_engine_sources}" "${page_exports}")
# Its memory grows: writing out a text of many megabytes holds every part at once.
selfdoc_page_template(parts_page_template "${page_parts_sources}" "${page_exports};_selfdocRunParts"
                      -sALLOW_MEMORY_GROWTH=1)
set(SELFDOC_PAGE_TEMPLATE ${page_out}/page_template.html)
set(SELFDOC_PARTS_PAGE_TEMPLATE ${page_out}/parts_page_template.html)
add_custom_target(selfdoc_page_template DEPENDS ${SELFDOC_PAGE_TEMPLATE} ${SELFDOC_PARTS_PAGE_TEMPLATE})
# The engine library's target makes the viewer image's source, and the glyphs' target the
# font; without this order two targets would run one rule at once in a parallel build.
add_dependencies(selfdoc_page_template selfdoc_engine selfdoc_vga_glyphs)

set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/web/page_template.cc APPEND PROPERTY
             COMPILE_DEFINITIONS SELFDOC_PAGE_TEMPLATE="${SELFDOC_PAGE_TEMPLATE}"
             SELFDOC_PARTS_PAGE_TEMPLATE="${SELFDOC_PARTS_PAGE_TEMPLATE}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/web/page_template.cc APPEND PROPERTY OBJECT_DEPENDS ${SELFDOC_PAGE_TEMPLATE}
             ${SELFDOC_PARTS_PAGE_TEMPLATE})
add_dependencies(selfdoc_cli selfdoc_page_template)
