#pragma once
// The keys the viewer tells apart by their BIOS key word: characters of its low byte and
// scan codes of its high byte.

#include <cstdint>

#include "platform/pc.hh"

namespace selfdoc {

namespace KeyChar {
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t space = 0x20;
}  // namespace KeyChar

namespace ScanCode {
constexpr std::uint8_t f1 = 0x3B;
constexpr std::uint8_t f10 = 0x44;
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t left = 0x4B;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t end = 0x4F;
constexpr std::uint8_t ins = 0x52;
constexpr std::uint8_t del = 0x53;
}  // namespace ScanCode

constexpr KeyWord altK = 0x2500;  // Alt+K: the keyboard lock

}  // namespace selfdoc
