#pragma once
// The scan codes (the high byte of a BIOS key word) of the keys the viewer tells apart and
// its key table holds.

#include <cstdint>

namespace selfdoc::ScanCode {

constexpr std::uint8_t esc = 0x01;
constexpr std::uint8_t q = 0x10;
constexpr std::uint8_t t = 0x14;
constexpr std::uint8_t u = 0x16;
constexpr std::uint8_t s = 0x1F;
constexpr std::uint8_t f = 0x21;
constexpr std::uint8_t c = 0x2E;
constexpr std::uint8_t n = 0x31;
constexpr std::uint8_t f1 = 0x3B;
constexpr std::uint8_t f10 = 0x44;
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t pgUp = 0x49;
constexpr std::uint8_t left = 0x4B;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t end = 0x4F;
constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t pgDn = 0x51;
constexpr std::uint8_t ins = 0x52;
constexpr std::uint8_t del = 0x53;

}  // namespace selfdoc::ScanCode
