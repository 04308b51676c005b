/*
 * Converts texts between UTF-8 and code page 437 and records what could not be converted.
 * convertText either decodes its input as UTF-8 and maps it character by character, or keeps the
 * bytes as code page 437; both ways end in expandTabs. Refused characters are gathered in the
 * result instead of stopping the work, so a caller can report them all at once. The way back, for
 * texts and titles, has no failure result.
 */
#include "cli/text_encoding.hh"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/cp437.hh"
#include "platform/utf8.hh"

namespace selfdoc {
namespace {

// An empty form drops the character. A form may also be one code page 437 byte written as an
// escape, such as "\x07" for a bullet.
struct NearForm {
    char32_t character;
    std::string_view form;  // code page 437 bytes
};

// Sorted by character. Typographic punctuation and the common signs that code page 437
// lacks; its own characters (« » • · ° ± ½ £ ¥ and the rest) never need one.
constexpr std::array nearForms = {
    NearForm{U'\u00A9', "(C)"},  NearForm{U'\u00AD', ""},     NearForm{U'\u00AE', "(R)"},  NearForm{U'\u00D7', "x"},
    NearForm{U'\u2002', " "},    NearForm{U'\u2003', " "},    NearForm{U'\u2004', " "},    NearForm{U'\u2005', " "},
    NearForm{U'\u2006', " "},    NearForm{U'\u2007', " "},    NearForm{U'\u2008', " "},    NearForm{U'\u2009', " "},
    NearForm{U'\u200A', " "},    NearForm{U'\u200B', ""},     NearForm{U'\u2010', "-"},    NearForm{U'\u2011', "-"},
    NearForm{U'\u2012', "-"},    NearForm{U'\u2013', "-"},    NearForm{U'\u2014', "--"},   NearForm{U'\u2015', "--"},
    NearForm{U'\u2018', "'"},    NearForm{U'\u2019', "'"},    NearForm{U'\u201A', "'"},    NearForm{U'\u201B', "'"},
    NearForm{U'\u201C', "\""},   NearForm{U'\u201D', "\""},   NearForm{U'\u201E', "\""},   NearForm{U'\u201F', "\""},
    NearForm{U'\u2023', "\x07"}, NearForm{U'\u2026', "..."},  NearForm{U'\u2027', "\xFA"}, NearForm{U'\u202F', " "},
    NearForm{U'\u2032', "'"},    NearForm{U'\u2033', "\""},   NearForm{U'\u2039', "<"},    NearForm{U'\u203A', ">"},
    NearForm{U'\u2043', "-"},    NearForm{U'\u205F', " "},    NearForm{U'\u2060', ""},     NearForm{U'\u20AC', "EUR"},
    NearForm{U'\u2122', "TM"},   NearForm{U'\u2212', "-"},    NearForm{U'\u25AA', "\xFE"}, NearForm{U'\u25CF', "\x07"},
    NearForm{U'\u25E6', "o"},    NearForm{U'\u2981', "\x07"}, NearForm{U'\uFEFF', ""},
};
// nearForm searches by halves and would miss entries that are out of order, so a misplaced one
// stops the build. Equal neighbours pass this test.
static_assert(std::ranges::is_sorted(nearForms, {}, &NearForm::character));

// Characters that show nothing by themselves; their code point alone names them.
bool invisible(char32_t c) {
    // The range U+0300 to U+036F holds combining marks, which would join onto the opening quote of
    // the message.
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// Digits are put in front from the lowest up, and the size test pads to four: 0xA0 gives "U+00A0",
// 0x20AC gives "U+20AC", and 0x1F600 keeps its five digits.
std::string codePointName(char32_t character) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string code;
    for (char32_t rest = character; rest != 0 || code.size() < 4; rest >>= 4) {
        code.insert(code.begin(), digits[rest & 0xF]);
    }
    return "U+" + code;
}

// Each byte counts as one column and LF starts again at 0. With width 8, "ab" and a tab give six
// blanks, up to column 8; a tab standing at column 8 gives eight, since the loop writes at least
// one.
std::vector<std::uint8_t> expandTabs(std::vector<std::uint8_t> text, unsigned width) {
    // Width 0 must return here, as it would be a division by zero in the loop below.
    if (width == 0 || std::find(text.begin(), text.end(), '\t') == text.end()) return text;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t column = 0;
    for (const std::uint8_t byte : text) {
        if (byte == '\t') {
            do out.push_back(' ');
            while (++column % width != 0);
            continue;
        }
        out.push_back(byte);
        column = byte == '\n' ? 0 : column + 1;
    }
    return out;
}

NotUtf8 firstInvalidByte(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    NotUtf8 where{1, 1, 0};
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Kept because nextCodePoint moves `at`, while the report needs the place where the
        // sequence began.
        const std::size_t start = at;
        if (!nextCodePoint(text, at)) {
            where.byteInLine = start - lineStart + 1;
            where.byte = bytes[start];
            return where;
        }
        if (text[start] == '\n') {
            ++where.line;
            // `at` already stands just past the LF here, at the first byte of the next line.
            lineStart = at;
        }
    }
    return where;
}

}  // namespace

std::string Unmappable::characterMessage() const {
    std::string shown;
    if (!invisible(character)) {
        shown = "\"";
        appendUtf8(shown, character);
        shown += "\" ";
    }
    return shown + codePointName(character) + " is not in code page 437";
}

std::string Unmappable::message() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + characterMessage();
}

// An empty form and no form are different answers: U+200B gives an empty view, meaning it is
// dropped, while an unknown character gives nothing.
std::optional<std::string_view> nearForm(char32_t character) {
    const auto found = std::lower_bound(nearForms.begin(), nearForms.end(), character,
                                        [](const NearForm& entry, char32_t c) { return entry.character < c; });
    if (found == nearForms.end() || found->character != character) return std::nullopt;
    return found->form;
}

// One bad sequence rejects the whole text; no partial result comes back. The reserve is enough, as
// no code point takes less than one byte.
std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto codePoint = nextCodePoint(text, at);
        if (!codePoint) return std::nullopt;
        out += *codePoint;
    }
    return out;
}

ConvertedText convertText(std::span<const std::uint8_t> bytes, const TextOptions& options) {
    ConvertedText result;
    // Pure ASCII, the empty text included, needs no decoding and takes the byte path below.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    std::optional<std::u32string> decoded;
    if (options.input == TextInput::automatic && !ascii) {
        decoded = decodeUtf8(bytes);
        if (!decoded) result.notUtf8 = firstInvalidByte(bytes);
    }
    // Three cases meet here: pure ASCII, input declared as code page 437, and text that failed as
    // UTF-8. Only the last has notUtf8 set, and none of them can have unmappable characters.
    if (!decoded) {
        result.bytes = expandTabs(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), options.tabWidth);
        return result;
    }

    std::u32string_view characters = *decoded;
    // Removed before counting, so column 1 is the first real character. A U+FEFF further on is
    // handled like any other character.
    if (characters.starts_with(U'\uFEFF')) characters.remove_prefix(1);
    std::vector<std::uint8_t> out;
    out.reserve(characters.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (const char32_t character : characters) {
        if (const auto byte = unicodeToCp437(character)) {
            out.push_back(*byte);
        } else if (const auto form = nearForm(character); form && options.transliterate) {
            out.insert(out.end(), form->begin(), form->end());
            ++result.transliterated;
        } else {
            result.unmappable.push_back(Unmappable{line, column, character});
            // `form` is still in scope from the condition above. It is set here only when
            // transliterate is off, so this counts what turning it on would solve.
            if (form) ++result.transliterable;
        }
        // Counts characters of the source, not bytes written: an ellipsis replaced by three dots
        // moves the column by one.
        if (character == U'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // Done last, so that tab stops follow the stored bytes: an ellipsis turned into "..." and then
    // a tab give five blanks at width 8, not seven.
    result.bytes = expandTabs(std::move(out), options.tabWidth);
    return result;
}

std::string cp437ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const std::uint8_t byte : bytes) {
        // These bytes keep their control meaning; the others below 0x20 become glyphs, so 0x07
        // comes out as a bullet.
        const bool keptControl = byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == 0;
        appendUtf8(out, keptControl ? static_cast<char32_t>(byte) : cp437ToUnicode(byte));
    }
    return out;
}

std::string titleText(std::span<const std::uint8_t> title) {
    std::string out;
    for (const std::uint8_t byte : title) {
        if (byte != 0) out += cp437GlyphUtf8(byte);
    }
    const auto first = out.find_first_not_of(' ');
    // A title that is empty or all blanks ends here; substr would throw if given npos as its
    // start.
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace selfdoc
