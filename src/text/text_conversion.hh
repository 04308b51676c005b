#pragma once
// Bringing an outside text into code page 437, the one conversion that `pack`, `view`,
// `play`, `check`, `shot` (and everything else that takes a plain text) use. Characters that
// code page 437 has are kept as they are (é ö ü ñ £ ¥ box drawing ...). With transliteration,
// the rest are written in Latin letters: near forms for typographic signs, then ICU's
// transforms for other scripts (Cyrillic as BGN/PCGN writes it, the rest by "Any-Latin"), accents that code page 437
// lacks dropped until it has the letter (ầ to â, ř to r), and ICU's "Latin-ASCII" for the last Latin letters (ø to o);
// what is left (emoji, symbols) becomes the replacement. Without it every such character is listed. Overstrike (what
// `man` writes to a pipe) and ANSI colour escapes (`ls --color=always`, ansi_colours.hh) become colour markup or are
// dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/tilde_reading.hh"

namespace selfdoc {

enum class TextInput {
    automatic,  // valid UTF-8 holding non-ASCII is converted; anything else is code page 437
    cp437,      // taken as code page 437 bytes as they are
};

enum class Ansi {
    colour,  // ANSI SGR escapes as colour codes (the text's tildes escaped), as less -R shows them
    strip,   // the escapes dropped
};

enum class Overstrike {
    colour,  // "X\bX" bold and "_\bX" underlined, as colour codes (the text's tildes escaped)
    strip,   // the overstruck character alone
};

// The attributes overstrike shows in, on the viewer's bright white on blue (0x1F): bold as
// bright yellow, underlined as bright cyan, both as bright yellow.
namespace overstrikeColour {
inline constexpr std::uint8_t normal = 0x1F;
inline constexpr std::uint8_t bold = 0x1E;
inline constexpr std::uint8_t underlined = 0x1B;
}  // namespace overstrikeColour

struct TextOptions {
    TextInput input = TextInput::automatic;
    // What --encoding named: the ICU converter a plain text is read with before conversion
    // (text_charset.hh); empty to tell it from the text.
    std::string encoding;
    // Characters that code page 437 lacks are written in Latin letters or as `replacement`;
    // without it, each is listed in `unmappable`.
    bool transliterate = false;
    // What stands for a character that has no form in code page 437 (a code page 437 byte);
    // none drops it.
    std::optional<std::uint8_t> replacement = '?';
    // A tab becomes spaces up to the next multiple of tabWidth; 0 keeps tabs.
    unsigned tabWidth = 8;
    Overstrike overstrike = Overstrike::colour;
    Ansi ansi = Ansi::colour;
    // The result is a document's text, read for markup: a tilde that conversion writes is
    // doubled so that it shows as one. Off for a title, whose bytes are shown as they are
    // (overstrike is then stripped).
    bool markup = true;
    // Whether the text's own tildes are its markup or characters (tilde_reading.hh); read as it
    // is, each is written "~~", which draws one tilde.
    TildeReading tildes = TildeReading::automatic;
    // Read as it is, every line wider than this many columns is folded at a blank (--wrap N);
    // 0 folds only what the viewer cannot reach.
    unsigned wrap = 0;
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
    std::size_t transliterated = 0;      // characters outside code page 437 written in its letters
    std::size_t replaced = 0;            // characters outside code page 437 given the replacement
    std::size_t overstruck = 0;          // characters shown bold or underlined (or stripped of it)
    std::size_t ansiSequences = 0;       // ANSI colour escapes read as colours (or dropped)
    std::optional<NotUtf8> notUtf8;      // set when the text was not UTF-8 and taken as code page 437
    // Why ICU could not be used, when transliteration needed it: its characters were replaced.
    std::optional<std::string> transliterationUnavailable;
    std::size_t folded = 0;        // lines longer than the viewer reaches, folded
    std::size_t tildes = 0;        // the text's own tildes
    bool tildesAreMarkup = false;  // as TextOptions::tildes decided it
    TildeSigns tildeSigns;         // what the automatic reading decided by
};

// Converts a text for packing. A leading byte-order mark is dropped when the text is read as
// UTF-8. Tabs are expanded after conversion, counting every character of the text (its own
// markup included, not the colour codes of overstrike or ANSI escapes). ICU is loaded only when a character
// outside code page 437 needs it.
ConvertedText convertText(std::span<const std::uint8_t> bytes, const TextOptions& options);

// Whether convertText gives whole lines of a text as it gives any pieces of them cut at line
// ends, converted one by one and put together: nothing in them reaches across a line (ANSI
// colours, overstrike's colours) or is decided for all of them at once (UTF-8 or not, how
// their tildes are read, Uyghur spelling, composed letters, a byte-order mark dropped at a
// start). False wherever it might not be.
bool convertsLineByLine(std::span<const std::uint8_t> lines, const TextOptions& options);

// The code page 437 form that transliteration gives a typographic sign, if it knows one.
std::optional<std::string_view> nearForm(char32_t character);

}  // namespace selfdoc
