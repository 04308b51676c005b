#pragma once
// Texts between the terminal's UTF-8 and the PC's code page 437.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

enum class TextInput {
    automatic,  // valid UTF-8 holding non-ASCII is converted; anything else is code page 437
    cp437,      // taken as code page 437 bytes as they are
};

struct TextOptions {
    TextInput input = TextInput::automatic;
    // Characters that code page 437 lacks but has a near form for (dashes, quotes, ellipsis,
    // bullets, spaces, (C) (R) TM EUR) are replaced by that form.
    bool transliterate = false;
    // A tab becomes spaces up to the next multiple of tabWidth; 0 keeps tabs.
    unsigned tabWidth = 8;
};

// A character of a text that code page 437 has no byte for; line and column count from 1,
// the column in characters.
struct Unmappable {
    std::size_t line = 0;
    std::size_t column = 0;
    char32_t character = 0;
    // "line 3, column 7: \"€\" U+20AC is not in code page 437"
    std::string message() const;
    // "\"€\" U+20AC is not in code page 437"
    std::string characterMessage() const;
};

// Where a text that is not UTF-8 first breaks it: line from 1, the byte's offset in it from 1.
struct NotUtf8 {
    std::size_t line = 0;
    std::size_t byteInLine = 0;
    std::uint8_t byte = 0;
};

struct ConvertedText {
    std::vector<std::uint8_t> bytes;     // code page 437; only meaningful when unmappable is empty
    std::vector<Unmappable> unmappable;  // every character refused, in text order
    std::size_t transliterated = 0;      // characters replaced by a near form
    std::size_t transliterable = 0;      // of the unmappable ones, how many a near form exists for
    std::optional<NotUtf8> notUtf8;      // set when the text was not UTF-8 and taken as code page 437
};

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); none when invalid.
std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes);

// Converts a text for packing. A leading byte-order mark is dropped when the text is read as
// UTF-8. Tabs are expanded after conversion, counting every stored character.
ConvertedText convertText(std::span<const std::uint8_t> bytes, const TextOptions& options);

// The code page 437 form that transliteration gives a character, if it knows one.
std::optional<std::string_view> nearForm(char32_t character);

// UTF-8 for a text of code page 437 bytes: tab, LF, form feed and CR stay control
// characters, NUL stays U+0000, every other byte becomes its glyph. convertText turns the
// result back into the same bytes (with tabs kept).
std::string cp437ToUtf8(std::span<const std::uint8_t> bytes);

// The title bar's bytes as UTF-8 text: NULs dropped, blanks at both ends trimmed.
std::string titleText(std::span<const std::uint8_t> title);

}  // namespace selfdoc
