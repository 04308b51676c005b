#pragma once
// From a BIOS key word to an entry of the dispatch table.

#include <array>
#include <cstdint>

#include "package/segment.hh"

namespace selfdoc {

struct Viewer;

// Scan codes searched from the first; a key at position p gets dispatch index p + 1.
using KeyTable = std::array<std::uint8_t, 18>;
KeyTable keyTableFromImage(const Segment& image);

namespace DispatchIndex {
constexpr int labelJump = 0;
constexpr int left = 1;
constexpr int home = 3;
constexpr int end = 4;
constexpr int esc = 5;
constexpr int pageUp = 6;
constexpr int pageDown = 7;
constexpr int down = 8;
constexpr int up = 9;
constexpr int writeOut = 10;
constexpr int find = 11;
constexpr int findAgain = 12;
constexpr int lineNumber = 13;
constexpr int hotkey = 16;
constexpr int count = 18;
}  // namespace DispatchIndex

struct TranslatedKey {
    int index;              // 0 to 17
    std::uint8_t argument;  // the label digit for index 0, the hotkey slot for index 16
};

// Waits for a key that maps to a dispatch index. Alt+K, the S switch and keys that map to
// nothing are handled here.
TranslatedKey readKey(Viewer& viewer);

// Upper-casing changes only a to z.
constexpr std::uint8_t upperCase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 0x20) : c;
}

}  // namespace selfdoc
