# The library's header defines u8, u16, u32 and more as macros: only the emulator's own
# source may include it. Run with -DSOURCE_DIR=<repository>.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cc ${SOURCE_DIR}/src/*.hh ${SOURCE_DIR}/tests/*.cc ${SOURCE_DIR}/tests/*.hh
     ${SOURCE_DIR}/bench/*.cc ${SOURCE_DIR}/fuzz/*.cc ${SOURCE_DIR}/fuzz/*.hh)
set(including)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]x86emu\\.h[>\"]")
  if(lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    list(APPEND including ${name})
  endif()
endforeach()
if(NOT including STREQUAL "src/image_engine/image_machine.cc")
  message(FATAL_ERROR "<x86emu.h> is included by: ${including}; only src/image_engine/image_machine.cc may include it")
endif()
