# The fuzz targets' bodies, shared by the libFuzzer build (fuzz/CMakeLists.txt) and the corpus
# replay of the ordinary build (tests/corpus/tests.cmake).
set(SELFDOC_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SELFDOC_FUZZ_TARGET_SOURCES
  ${SELFDOC_FUZZ_DIR}/fuzz_targets.cc
  ${SELFDOC_FUZZ_DIR}/checked_pc.cc
  ${SELFDOC_FUZZ_DIR}/recording_pc.cc
  ${SELFDOC_FUZZ_DIR}/viewer_input.cc
  ${SELFDOC_FUZZ_DIR}/viewer_run.cc
  ${SELFDOC_FUZZ_DIR}/package_reader_target.cc
  ${SELFDOC_FUZZ_DIR}/viewer_target.cc
  ${SELFDOC_FUZZ_DIR}/engines_target.cc
  ${SELFDOC_FUZZ_DIR}/key_decoder_target.cc)
