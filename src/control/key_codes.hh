#pragma once
// The keys the viewer tells apart by their BIOS key word: characters of its low byte and
// scan codes of its high byte.

#include <cstdint>

#include "base/scan_codes.hh"
#include "pc/pc.hh"

namespace selfdoc {

namespace KeyChar {
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t space = 0x20;
}  // namespace KeyChar

constexpr KeyWord altK = 0x2500;  // Alt+K: the keyboard lock

}  // namespace selfdoc
