# The viewer program that document programs are made from: the native engine, the terminal
# and the sources of src/program and src/text a document needs, stripped at link time, with
# an empty document slot. selfdoc carries a copy of it (src/program/viewer_program.cc) and fills the slot.
set(SELFDOC_DOCUMENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/program/document_main.cc
  ${CMAKE_SOURCE_DIR}/src/program/document_slot.cc
  ${CMAKE_SOURCE_DIR}/src/program/engine_choice.cc
  ${CMAKE_SOURCE_DIR}/src/program/native_engine_only.cc
  ${CMAKE_SOURCE_DIR}/src/program/executable_package.cc
  ${CMAKE_SOURCE_DIR}/src/program/file_io.cc
  ${CMAKE_SOURCE_DIR}/src/program/option_parser.cc
  ${CMAKE_SOURCE_DIR}/src/program/terminal_keys.cc
  ${CMAKE_SOURCE_DIR}/src/text/shown_text.cc
  ${CMAKE_SOURCE_DIR}/src/text/long_lines.cc
  ${CMAKE_SOURCE_DIR}/src/text/text_encoding.cc
  ${CMAKE_SOURCE_DIR}/src/text/text_out.cc
  ${CMAKE_SOURCE_DIR}/src/program/view_options.cc)
add_executable(selfdoc-viewer ${CMAKE_SOURCE_DIR}/src/document_program.cc ${SELFDOC_DOCUMENT_SOURCES})
target_include_directories(selfdoc-viewer PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(selfdoc-viewer PRIVATE SELFDOC_VERSION="${PROJECT_VERSION}")
target_compile_options(selfdoc-viewer PRIVATE -g0)
target_link_options(selfdoc-viewer PRIVATE -s)
# As for selfdoc: the C++ runtime linked in costs less memory than loading the shared one.
if(NOT SELFDOC_SANITIZE)
  target_link_options(selfdoc-viewer PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
endif()
target_link_libraries(selfdoc-viewer PRIVATE selfdoc_engine selfdoc_platform selfdoc_terminal)
set_target_properties(selfdoc-viewer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(SELFDOC_VIEWER_PROGRAM ${CMAKE_BINARY_DIR}/selfdoc-viewer)
add_library(selfdoc_viewer_program STATIC ${CMAKE_SOURCE_DIR}/src/program/viewer_program.cc)
target_include_directories(selfdoc_viewer_program PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(selfdoc_viewer_program PRIVATE SELFDOC_VIEWER_PROGRAM="${SELFDOC_VIEWER_PROGRAM}")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/program/viewer_program.cc PROPERTIES OBJECT_DEPENDS ${SELFDOC_VIEWER_PROGRAM})
add_dependencies(selfdoc_viewer_program selfdoc-viewer)
