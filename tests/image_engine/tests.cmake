# The image engine's unit tests (tests/unit/image_engine_*.cc) run small 8086 programs of
# their own, assembled here from tests/image_engine/*.asm into build/tests/image_engine/*.bin.
find_program(SELFDOC_NASM nasm)
if(NOT SELFDOC_NASM)
  message(FATAL_ERROR "nasm not found: install the Debian package nasm")
endif()

file(GLOB IMAGE_TEST_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.asm)
set(IMAGE_TEST_PROGRAM_DIR ${CMAKE_CURRENT_BINARY_DIR}/image_engine)
set(IMAGE_TEST_BINARIES)
foreach(source ${IMAGE_TEST_PROGRAMS})
  get_filename_component(name ${source} NAME_WE)
  set(binary ${IMAGE_TEST_PROGRAM_DIR}/${name}.bin)
  add_custom_command(OUTPUT ${binary}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${IMAGE_TEST_PROGRAM_DIR}
    COMMAND ${SELFDOC_NASM} -f bin -w+all -Werror -o ${binary} ${source}
    DEPENDS ${source}
    COMMENT "Assembling the test program ${name}.asm"
    VERBATIM)
  list(APPEND IMAGE_TEST_BINARIES ${binary})
endforeach()
add_custom_target(image_engine_test_programs DEPENDS ${IMAGE_TEST_BINARIES})

add_dependencies(selfdoc_tests image_engine_test_programs)
target_link_libraries(selfdoc_tests PRIVATE selfdoc_with_image_engine)
target_compile_definitions(selfdoc_tests PRIVATE SELFDOC_IMAGE_TEST_PROGRAMS="${IMAGE_TEST_PROGRAM_DIR}")

# Document programs are the lean viewer program, built with native_engine_only.cc in place of
# image_engine_entry.cc: they need no libx86emu, which selfdoc does.
add_test(NAME document_programs_need_no_libx86emu
  COMMAND sh -c "ldd \"$1\" | grep -q libx86emu || exit 1; shift; for p; do test -x \"$p\" || exit 1; ldd \"$p\" | grep libx86emu && exit 1; done; exit 0" sh
          $<TARGET_FILE:selfdoc> ${CMAKE_BINARY_DIR}/catalog ${CMAKE_BINARY_DIR}/manual $<TARGET_FILE:selfdoc-viewer>)

add_test(NAME only_the_emulator_includes_x86emu_h
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_one_x86emu_include.cmake)
