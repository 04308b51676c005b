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

# A program built from the front end with native_engine_only.cc in place of
# image_engine_entry.cc, as a document program can be, needs no libx86emu; selfdoc does.
add_executable(selfdoc_native_engine_probe ${CMAKE_SOURCE_DIR}/src/main.cc)
target_link_libraries(selfdoc_native_engine_probe PRIVATE selfdoc_native_engine_only selfdoc_cli)
add_test(NAME native_engine_program_needs_no_libx86emu
  COMMAND sh -c "ldd \"$1\" | grep -q libx86emu && ! ldd \"$2\" | grep -q libx86emu" sh
          $<TARGET_FILE:selfdoc> $<TARGET_FILE:selfdoc_native_engine_probe>)

add_test(NAME only_the_emulator_includes_x86emu_h
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_one_x86emu_include.cmake)
