# Replays the fuzz corpora through the fuzz targets' bodies, without libFuzzer, so every
# build (and the sanitizer build) runs them; and the hostile files of bad/ through the reader
# (tests/unit/bad_files_test.cc runs them through `selfdoc info` and `selfdoc play`).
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
         COMMAND selfdoc_fuzz_replay package_reader ${CMAKE_CURRENT_LIST_DIR}/bad)
