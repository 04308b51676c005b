#pragma once
// The keys that a status bar names: "Esc=Quit,F=Find,Keys=↑,↓,PgUp" or "F1 goes to the
// keys, Esc quits". A click on such a name is that key.

#include <array>
#include <cstdint>
#include <optional>

#include "pc/pc.hh"

namespace selfdoc {

// The key word of the name under `column` of an 80-character row of code page 437 bytes:
// a key's name (Esc, PgUp, PgDn, Home, End, Up, Down, Left, Right, Enter, Tab, Ins, Del,
// Space, F1 to F10, in any case), an arrow glyph, or a letter or digit followed by '='
// ("F=Find"). Nothing for other words (what a key does, "Row=0001").
std::optional<KeyWord> statusBarKeyAt(const std::array<std::uint8_t, 80>& row, int column);

}  // namespace selfdoc
