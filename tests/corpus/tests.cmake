# Replays the fuzz corpora through the fuzz targets' bodies, without libFuzzer, so every
# build (and the sanitizer build) runs them; and the hostile files of bad/ and of the build's
# corpus/foreign-image/ through the reader (tests/unit/bad_files_test.cc runs them through
# `selfdoc info` and `selfdoc play`).

# The files whose viewer image is a changed copy of ours are made from the selfdoc just built:
# copies kept in the sources would differ from its image wherever its code has changed since.
find_program(SELFDOC_PYTHON3 python3)
if(NOT SELFDOC_PYTHON3)
  message(FATAL_ERROR "python3 not found: the tests' hostile files are made with it. "
                      "Install the Debian package python3 (apt-get install python3).")
endif()
set(SELFDOC_BUILT_CORPUS_DIR ${CMAKE_CURRENT_BINARY_DIR}/corpus)
set(foreign_image_files foreign-image-pgdn-writes-out.sdx foreign-image-no-esc-no-q.sdx foreign-image-other-maker.sdx)
list(TRANSFORM foreign_image_files PREPEND ${SELFDOC_BUILT_CORPUS_DIR}/foreign-image/)
# The manifest comes first: the script writes it last, so a run cut short is run again.
add_custom_command(OUTPUT ${SELFDOC_BUILT_CORPUS_DIR}/foreign_image_files.txt ${foreign_image_files}
  COMMAND ${SELFDOC_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_bad_files.py --foreign-images
          $<TARGET_FILE:selfdoc> ${SELFDOC_BUILT_CORPUS_DIR}
  DEPENDS selfdoc ${CMAKE_CURRENT_LIST_DIR}/make_bad_files.py
  COMMENT "Making the foreign-image files from the selfdoc just built"
  VERBATIM)
add_custom_target(foreign_image_files ALL DEPENDS ${SELFDOC_BUILT_CORPUS_DIR}/foreign_image_files.txt)
add_dependencies(selfdoc_tests foreign_image_files)
target_compile_definitions(selfdoc_tests PRIVATE SELFDOC_BUILT_CORPUS_DIR="${SELFDOC_BUILT_CORPUS_DIR}")

include(${CMAKE_SOURCE_DIR}/fuzz/sources.cmake)
add_executable(selfdoc_fuzz_replay ${SELFDOC_FUZZ_TARGET_SOURCES} ${SELFDOC_FUZZ_DIR}/replay_main.cc)
target_include_directories(selfdoc_fuzz_replay PRIVATE ${SELFDOC_FUZZ_DIR})
target_link_libraries(selfdoc_fuzz_replay PRIVATE selfdoc_engine selfdoc_image_engine selfdoc_platform selfdoc_terminal)

foreach(target package_reader viewer engines key_decoder)
  set(inputs ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/regressions/${target})
    list(APPEND inputs ${CMAKE_SOURCE_DIR}/fuzz/regressions/${target})
  endif()
  add_test(NAME fuzz_replay_${target} COMMAND selfdoc_fuzz_replay ${target} ${inputs})
  set_tests_properties(fuzz_replay_${target} PROPERTIES TIMEOUT 300)
endforeach()
add_test(NAME fuzz_replay_bad_files
         COMMAND selfdoc_fuzz_replay package_reader ${CMAKE_CURRENT_LIST_DIR}/bad ${SELFDOC_BUILT_CORPUS_DIR}/foreign-image)

# Documents that run a program through markup a reading of each line from its first byte does
# not see: check and info must list each command, and play must run it.
add_test(NAME hidden_commands_are_found_and_run
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/hidden_commands_test.py $<TARGET_FILE:selfdoc>
          ${CMAKE_CURRENT_LIST_DIR}/hidden-commands)
