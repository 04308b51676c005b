#pragma once
// Text as the screen will show it: code page 437 glyphs, each with the attribute it is drawn
// in, and the lines of the document made of them, with the markup that each line carries.

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc {

// The attributes a Markdown document is drawn in, all on the viewer's blue. Bold and
// underlined are the colours overstrike gives them; emphasis, which terminals and man pages
// show as underlined, takes the underlined colour.
namespace markdownColour {
inline constexpr std::uint8_t normal = 0x1F;    // bright white
inline constexpr std::uint8_t strong = 0x1E;    // bright yellow, as overstrike's bold
inline constexpr std::uint8_t emphasis = 0x1B;  // bright cyan, as overstrike's underlined
inline constexpr std::uint8_t code = 0x1A;      // bright green: code spans and blocks
inline constexpr std::uint8_t struck = 0x18;    // dark grey: strikethrough
inline constexpr std::uint8_t note = 0x13;      // cyan: a link's note number and the notes
inline constexpr std::uint8_t frame = 0x17;     // grey: rules, table lines, the quote bar
inline constexpr std::uint8_t heading1 = 0x70;  // black on light grey, as the title bar
inline constexpr std::uint8_t heading2 = 0x1E;  // bright yellow
inline constexpr std::uint8_t heading3 = 0x1D;  // bright magenta
inline constexpr std::uint8_t heading4 = 0x1C;  // bright red, and the levels below it
}  // namespace markdownColour

struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t attribute = markdownColour::normal;
};
using Cells = std::vector<Cell>;

// A hard line break inside a run of cells: not drawn, it ends the line when words are wrapped.
inline constexpr std::uint8_t hardBreak = '\n';

// Cells of one attribute for code page 437 bytes.
Cells cellsOf(const std::vector<std::uint8_t>& glyphs, std::uint8_t attribute);
Cells cellsOf(std::string_view glyphs, std::uint8_t attribute);
void append(Cells& to, const Cells& more);

// One line of the document: markup that takes no column first (labels, hotkey definitions,
// commands, written as they stand), the cells, then markup after them.
struct DocumentLine {
    std::string lead;
    Cells cells;
    std::string tail;
};

// The document's text in the viewer's markup, lines ended by LF: each line opens with the
// colour code of its first cell, every change of attribute has its colour code, and a line
// ends in the attribute the next one opens with (so that a line shown from a column to its
// right still takes its colour from the line above). Every '~' of the text is written "~~",
// which draws one tilde, never across or from a multiple of 20 bytes into its line, where a
// sideways step would cut it or a label jump start its search.
std::string markupOf(const std::vector<DocumentLine>& lines);

}  // namespace selfdoc
