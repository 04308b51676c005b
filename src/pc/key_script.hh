#pragma once
// The key script language of tests and `selfdoc play`: whitespace-separated tokens, each
// giving the key word a US PC keyboard delivers through INT 16h function 00h.
//
//   Esc Enter Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del F1 ... F10
//   C-x, A-x      Ctrl or Alt with a letter
//   "text"        one key per character; \" and \\ are the escapes; a character outside
//                 ASCII is typed as with Alt and the numeric pad (scan code 0, its CP437 byte)
//   q  T  ?       one printable character, shifted as the character says
//   0xHHHH        a raw key word
//   wait:N        the next key is typed N clock ticks after the previous one was typed
//   # ...         a comment to the end of the line (type the key '#' as "#")
// Named keys and the C-/A- prefixes are taken in any case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/pc.hh"

namespace selfdoc {

struct ScriptedKey {
    KeyWord key = 0;
    // Ticks after the previous key was typed (after the start for the first key); without
    // it the key is typed when the program waits for a key and none is waiting.
    std::optional<std::uint32_t> waitTicks;
    friend bool operator==(const ScriptedKey&, const ScriptedKey&) = default;
};

// Names the offending token and where it starts: "line 2, column 7: unknown key 'Ecs'".
struct KeyScriptError {
    std::string message;
};

std::variant<std::vector<ScriptedKey>, KeyScriptError> parseKeyScript(std::string_view script);

// The key word of a printable ASCII character (0x20 to 0x7E) on a US keyboard, with the
// shift it needs: 'a' 0x1E61, 'A' 0x1E41, '!' 0x0221, ' ' 0x3920. Nothing for other bytes.
std::optional<KeyWord> keyWordForCharacter(std::uint8_t character);

// The key word a string of a script types for a character: printable ASCII as above, a
// character of code page 437 above 0x7F as the PC's Alt and numeric pad type it (scan code
// 0 and its byte). Nothing for a control character or one the code page lacks.
std::optional<KeyWord> keyWordForTypedCharacter(char32_t codePoint);

}  // namespace selfdoc
