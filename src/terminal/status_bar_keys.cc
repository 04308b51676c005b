/*
 * Finds the key that a clicked column of a status row names. An arrow glyph counts by itself;
 * otherwise the run of letters and digits around the column is taken as a word and matched against
 * single characters before '=', the name table and the function keys.
 */
#include "terminal/status_bar_keys.hh"

#include <cctype>
#include <string>

#include "pc/pc_key_words.hh"

namespace selfdoc {
namespace {

struct NamedWord {
    const char* name;
    KeyWord key;
};

// A key word has the scan code in its high byte and the character in its low byte, 0 for keys that
// type none. Names are lower case because the clicked word is lowered before the comparison.
constexpr NamedWord namedWords[] = {
    {"esc", 0x011B}, {"pgup", 0x4900}, {"pageup", 0x4900}, {"pgdn", 0x5100}, {"pagedown", 0x5100}, {"home", 0x4700},
    {"end", 0x4F00}, {"up", 0x4800},   {"down", 0x5000},   {"left", 0x4B00}, {"right", 0x4D00},    {"enter", 0x1C0D},
    {"tab", 0x0F09}, {"ins", 0x5200},  {"insert", 0x5200}, {"del", 0x5300},  {"delete", 0x5300},   {"space", 0x3920},
};

// The arrows of code page 437: 0x18 up, 0x19 down, 0x1A right, 0x1B left.
std::optional<KeyWord> arrowKey(std::uint8_t glyph) {
    switch (glyph) {
        case 0x18:
            return 0x4800;
        case 0x19:
            return 0x5000;
        case 0x1A:
            return 0x4D00;
        case 0x1B:
            return 0x4B00;
        default:
            return std::nullopt;
    }
}

bool partOfWord(std::uint8_t c) { return std::isalnum(c) != 0; }

}  // namespace

std::optional<KeyWord> statusBarKeyAt(const std::array<std::uint8_t, 80>& row, int column) {
    if (column < 0 || column >= static_cast<int>(row.size())) return std::nullopt;
    if (const auto arrow = arrowKey(row[static_cast<std::size_t>(column)])) return arrow;
    if (!partOfWord(row[static_cast<std::size_t>(column)])) return std::nullopt;
    int first = column;
    while (first > 0 && partOfWord(row[static_cast<std::size_t>(first - 1)])) --first;
    int end = column + 1;
    while (end < static_cast<int>(row.size()) && partOfWord(row[static_cast<std::size_t>(end)])) ++end;
    std::string word;
    for (int k = first; k < end; ++k) word += static_cast<char>(std::tolower(row[static_cast<std::size_t>(k)]));
    // In "F=Find" a click on F gives end = 1, where '=' stands, so F is a key; a lone letter in
    // running text is not.
    const bool namesAKey = end < static_cast<int>(row.size()) && row[static_cast<std::size_t>(end)] == '=';
    if (word.size() == 1) {
        if (!namesAKey) return std::nullopt;
        return asciiKeyWord(row[static_cast<std::size_t>(first)]);
    }
    for (const NamedWord& named : namedWords) {
        if (word == named.name) return named.key;
    }
    if (word.size() <= 3 && word[0] == 'f') {
        const std::string number = word.substr(1);
        for (int n = 1; n <= 10; ++n) {
            // F1 is 0x3B00 and F10 is 0x4400. Comparing with the printed number rejects "f0",
            // "f01" and "f11".
            if (number == std::to_string(n)) return static_cast<KeyWord>((0x3A + n) << 8);
        }
    }
    return std::nullopt;
}

}  // namespace selfdoc
