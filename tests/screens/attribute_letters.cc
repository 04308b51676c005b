/*
 * Turns the attributes of a screen, given as rows of hex digits, into a grid of one character a
 * cell with a legend below it. The text is first parsed strictly into 2000 bytes; the same parser
 * decides whether a golden file is still in the hex form, so both entry points agree on what that
 * form is. The distinct attributes then go into an ordered map, get their characters there, and
 * that map supplies the grid and the legend. Nothing is kept between calls, so equal input gives
 * equal text.
 */
#include "attribute_letters.hh"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace selfdoc {
namespace {

constexpr int rows = 25;
constexpr int columns = 80;

constexpr std::array<std::string_view, 16> colourNames = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};

struct FixedLetter {
    std::uint8_t attribute;
    char letter;
};

// The pairs the viewer and the cases use: the text, the bars, the highlights and the colour codes.
constexpr std::array<FixedLetter, 11> fixedLetters = {{
    {0x1F, '.'},
    {0x70, 'b'},
    {0x4E, 'r'},
    {0x1E, 'y'},
    {0x17, 'g'},
    {0x71, 'B'},
    {0xF0, 'W'},
    {0x9E, 'Y'},
    {0x0F, 'k'},
    {0x7C, 'R'},
    {0x2A, 'G'},
}};

// Characters for the other pairs, in order; none of them a fixed one.
constexpr std::string_view freeLetters =
    "acdefhijlmnopqstuvwxzACDEFHIJKLMNOPQSTUVXZ0123456789#$%&*+-=@^_~:;!?/|<>()[]{}";

// Upper-case digits only, as hexByte writes them: 'a' gives -1, and one such digit refuses the
// whole text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> parseHexRows(std::string_view text) {
    std::vector<std::uint8_t> cells;
    std::size_t at = 0;
    for (int row = 0; row < rows; ++row) {
        const auto end = text.find('\n', at);
        // Exactly 160 characters before the LF: this keeps text[i + 1] inside the row, and refuses
        // a row ended by CR LF, which has 161.
        if (end == std::string_view::npos || end - at != 2 * columns) return std::nullopt;
        for (std::size_t i = at; i < end; i += 2) {
            const int high = hexValue(text[i]);
            const int low = hexValue(text[i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            cells.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
        at = end + 1;
    }
    if (at != text.size()) return std::nullopt;
    return cells;
}

std::string hexByte(std::uint8_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

}  // namespace

std::optional<std::string> attributeLetters(std::string_view hexRows) {
    const auto cells = parseHexRows(hexRows);
    if (!cells) return std::nullopt;
    std::map<std::uint8_t, char> letters;  // ordered by attribute, so the legend is too
    // The zero character marks an attribute that has no letter yet; a repeated attribute leaves
    // the map as it is.
    for (const std::uint8_t attribute : *cells) letters.emplace(attribute, '\0');
    std::size_t nextFree = 0;
    for (auto& [attribute, letter] : letters) {
        for (const auto& fixed : fixedLetters) {
            if (fixed.attribute == attribute) letter = fixed.letter;
        }
        // Only pairs without a fixed letter use up the free ones: for 07, 1F and 2F the letters
        // are 'a', '.' and 'c'.
        if (letter != '\0') continue;
        if (nextFree == freeLetters.size()) return std::nullopt;
        letter = freeLetters[nextFree++];
    }
    std::string out;
    for (std::size_t cell = 0; cell < cells->size(); ++cell) {
        out += letters.at((*cells)[cell]);
        if ((cell + 1) % columns == 0) out += '\n';
    }
    out += '\n';
    for (const auto& [attribute, letter] : letters) {
        out += std::string(1, letter) + " " + hexByte(attribute) + " " + std::string(colourNames[attribute & 0x0F]) +
               " on " + std::string(colourNames[attribute >> 4]) + "\n";
    }
    return out;
}

bool isHexAttributeForm(std::string_view file) { return parseHexRows(file).has_value(); }

}  // namespace selfdoc
