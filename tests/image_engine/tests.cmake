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

# libx86emu is opened only when an image runs: no program needs it at load time, selfdoc
# included, and the lean viewer program that document programs are made of is built with
# native_engine_only.cc in place of image_engine_entry.cc.
add_test(NAME programs_need_no_libx86emu_at_load_time
  COMMAND sh -c "for p; do test -x \"$p\" || exit 1; ldd \"$p\" | grep libx86emu && exit 1; done; exit 0" sh
          $<TARGET_FILE:selfdoc> ${CMAKE_BINARY_DIR}/catalog ${CMAKE_BINARY_DIR}/manual $<TARGET_FILE:selfdoc-viewer>)

# A stand-in for the emulator library without its functions, found through LD_LIBRARY_PATH.
set(EMULATOR_WITHOUT_FUNCTIONS_DIR ${CMAKE_CURRENT_BINARY_DIR}/emulator_without_functions)
add_library(emulator_without_functions SHARED ${CMAKE_CURRENT_LIST_DIR}/emulator_without_functions.cc)
set_target_properties(emulator_without_functions PROPERTIES PREFIX "" OUTPUT_NAME libx86emu SUFFIX .so.3
  LIBRARY_OUTPUT_DIRECTORY ${EMULATOR_WITHOUT_FUNCTIONS_DIR})
add_dependencies(selfdoc_tests emulator_without_functions)
target_compile_definitions(selfdoc_tests PRIVATE SELFDOC_EMULATOR_WITHOUT_FUNCTIONS="${EMULATOR_WITHOUT_FUNCTIONS_DIR}")

add_test(NAME only_the_emulator_includes_x86emu_h
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_one_x86emu_include.cmake)
