#pragma once
// The key words a US PC keyboard gives through INT 16h, for the keys a terminal reports.

#include <cstdint>

#include "pc/pc.hh"

namespace selfdoc {

enum class NamedKey : std::uint8_t {
    up,
    down,
    right,
    left,
    home,
    end,
    insert,
    del,
    pageUp,
    pageDown,
    begin,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    backTab,
};

// Modifier bits as xterm numbers them in its parameter m = 1 + bits.
namespace modifier {
constexpr std::uint8_t shift = 1;
constexpr std::uint8_t alt = 2;
constexpr std::uint8_t ctrl = 4;
}  // namespace modifier

// The word of a cursor, editing or function key with its modifiers; Alt is taken before
// Ctrl and Ctrl before Shift, as the BIOS keyboard handler tests them. 0 where the PC has
// no word for the combination (Alt with Shift+Tab).
KeyWord namedKeyWord(NamedKey key, std::uint8_t modifiers);

// The word of an ASCII byte as a terminal sends it: printable characters with their
// shift, control bytes as Ctrl with a letter (0x01 Ctrl+A 0x1E01), and the keys that send
// control bytes of their own (0x0D Enter, 0x09 Tab, 0x7F and 0x08 Backspace, 0x1B Esc).
KeyWord asciiKeyWord(std::uint8_t byte);

// The word of a code page 437 character above 0x7F (or a control byte's glyph) as a German
// PC keyboard with DOS's KEYB GR types it: its own keys (ä ö ü ß ° § ² µ) with their scan
// codes, the vowels its dead keys ´ ` ^ give with the scan code of the vowel's key, and
// every other character with scan code 0, as Alt and the number pad type it.
KeyWord characterKeyWord(std::uint8_t character);

// The word of Alt held with the key that types an ASCII byte (ESC prefix, or a kitty
// report): Alt+S 0x1F00, Alt+1 0x7800, Alt+Enter 0x1C00. 0 for bytes above 0x7F.
KeyWord altKeyWord(std::uint8_t byte);

// The word of Ctrl held with the key of a printable ASCII character, as a kitty report
// gives it: Ctrl+c 0x2E03, Ctrl+[ 0x1A1B. 0 where the PC gives nothing.
KeyWord ctrlKeyWord(std::uint8_t byte);

}  // namespace selfdoc
