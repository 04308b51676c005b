#pragma once
// Texts between the terminal's UTF-8 and the PC's code page 437.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace selfdoc {

enum class TextInput {
    automatic,  // valid UTF-8 holding non-ASCII is converted; anything else is code page 437
    cp437,      // taken as code page 437 bytes as they are
};

// Where a text first holds a character that code page 437 lacks; line and column count
// from 1, the column in characters.
struct EncodingError {
    std::size_t line = 0;
    std::size_t column = 0;
    char32_t character = 0;
    // "line 3, column 7: U+20AC is not in code page 437"
    std::string message() const;
    // "U+20AC is not in code page 437"
    std::string characterMessage() const;
};

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); none when invalid.
std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes);

// A leading byte-order mark is dropped when the text is converted from UTF-8.
std::variant<std::vector<std::uint8_t>, EncodingError> toCp437(std::span<const std::uint8_t> bytes, TextInput input);

// UTF-8 for a text of code page 437 bytes: tab, LF, form feed and CR stay control
// characters, NUL stays U+0000, every other byte becomes its glyph. toCp437 turns the
// result back into the same bytes.
std::string cp437ToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace selfdoc
