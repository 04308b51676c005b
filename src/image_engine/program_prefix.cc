#include "image_engine/program_prefix.hh"

#include <algorithm>

namespace selfdoc {
namespace {

void setWord(std::array<std::uint8_t, programPrefixSize>& prefix, std::size_t at, std::uint16_t value) {
    prefix[at] = static_cast<std::uint8_t>(value);
    prefix[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A file control block as DOS leaves it when the command line names no file: the default
// drive and a blank name and extension.
void blankFileControlBlock(std::array<std::uint8_t, programPrefixSize>& prefix, std::size_t at) {
    prefix[at] = 0;
    std::fill_n(prefix.begin() + static_cast<std::ptrdiff_t>(at + 1), 11, std::uint8_t{' '});
}

}  // namespace

std::array<std::uint8_t, programPrefixSize> programPrefix(std::uint16_t memoryEnd, std::uint16_t environmentSegment) {
    std::array<std::uint8_t, programPrefixSize> prefix{};
    prefix[0x00] = 0xCD;  // INT 20h
    prefix[0x01] = 0x20;
    setWord(prefix, 0x02, memoryEnd);
    setWord(prefix, 0x2C, environmentSegment);
    prefix[0x50] = 0xCD;  // INT 21h, RETF
    prefix[0x51] = 0x21;
    prefix[0x52] = 0xCB;
    blankFileControlBlock(prefix, 0x5C);
    blankFileControlBlock(prefix, 0x6C);
    prefix[0x80] = 0;     // command tail: no characters, then CR
    prefix[0x81] = 0x0D;
    return prefix;
}

}  // namespace selfdoc
