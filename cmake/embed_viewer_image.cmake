# cmake -DIMAGE=image.bin -DMAP=image.map -DLAYOUT=image_layout.cmake -DOUTPUT=bytes.cc -P embed_viewer_image.cmake
# Writes the assembled image as a C++ array and prints the room left in each code region.
# LAYOUT, written from src/package/layout.hh by image_constants, sets imageSize and regions:
# each code region's number, its start and the fixed address that follows its code.
include(${LAYOUT})
file(SIZE ${IMAGE} size)
if(NOT size EQUAL imageSize)
  message(FATAL_ERROR "The viewer image is ${size} bytes; it must be ${imageSize}.")
endif()

file(READ ${MAP} map)
set(report "")
foreach(region ${regions})
  string(REPLACE ":" ";" fields ${region})
  list(GET fields 0 n)
  list(GET fields 1 start)
  list(GET fields 2 limit)
  if(NOT map MATCHES "([0-9A-Fa-f]+) +region${n}End")
    message(FATAL_ERROR "The map file names no region${n}End.")
  endif()
  math(EXPR end "0x${CMAKE_MATCH_1}")
  math(EXPR used "${end} - ${start}")
  math(EXPR room "${limit} - ${end}")
  math(EXPR startHex "${start}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND report "  region ${n} at ${startHex}: ${used} bytes of code, ${room} left\n")
endforeach()
message(STATUS "Viewer image code regions:\n${report}")

file(READ ${IMAGE} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from src/dos/image.asm by cmake/embed_viewer_image.cmake; do not edit.
#include <cstdint>

namespace selfdoc::generated {

extern const std::uint8_t viewerImageBytes[${imageSize}];
const std::uint8_t viewerImageBytes[${imageSize}] = {
    ${bytes}
};

}  // namespace selfdoc::generated
")
