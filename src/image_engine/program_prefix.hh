#pragma once
// The 256-byte program segment prefix that DOS builds in front of a program it loads.

#include <array>
#include <cstdint>

namespace selfdoc {

constexpr std::size_t programPrefixSize = 0x100;

// INT 20h at 00h, the segment just past the program's memory at 02h, the DOS call
// (INT 21h, RETF) at 50h, two blank file control blocks at 5Ch and 6Ch, the environment
// segment at 2Ch and an empty command tail at 80h; all else 0.
std::array<std::uint8_t, programPrefixSize> programPrefix(std::uint16_t memoryEnd, std::uint16_t environmentSegment);

}  // namespace selfdoc
