#include "markdown/styled_text.hh"

#include <algorithm>

namespace selfdoc {
namespace {

void colourCode(std::string& out, std::uint8_t attribute) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += '~';
    out += digits[attribute >> 4];
    out += digits[attribute & 0xF];
}

// The steps of the sideways keys: a line is shown from a multiple of this many bytes on.
constexpr std::size_t sidewaysStep = 20;

std::uint8_t openingAttribute(const DocumentLine& line) {
    return line.cells.empty() ? markdownColour::normal : line.cells.front().attribute;
}

bool sameBackground(std::uint8_t a, std::uint8_t b) { return (a >> 4) == (b >> 4); }

// Whether cells[from] and the `count` - 1 after it are blanks on the background of `attribute`.
bool blanksAhead(const Cells& cells, std::size_t from, std::size_t count, std::uint8_t attribute) {
    if (from + count > cells.size()) return false;
    return std::all_of(cells.begin() + static_cast<std::ptrdiff_t>(from),
                       cells.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [&](const Cell& c) { return c.glyph == ' ' && sameBackground(c.attribute, attribute); });
}

// Writes a line's cells after its lead, from `attribute` on, and gives the attribute it ends in.
// A colour code that a sideways step would cut shows its digits on that step's screen: one
// that would stand across a step goes before the blanks just written, or after the blanks
// that come, where only their background shows and it is the same either way.
std::uint8_t writeCells(std::string& out, std::size_t lineStart, const Cells& cells, std::uint8_t attribute) {
    const auto at = [&] { return (out.size() - lineStart) % sidewaysStep; };
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const Cell& cell = cells[index];
        if (cell.attribute != attribute && at() > sidewaysStep - 3 && sameBackground(attribute, cell.attribute)) {
            const std::size_t back = at() - (sidewaysStep - 3);
            const std::size_t ahead = sidewaysStep - at();
            if (out.size() >= lineStart + back && out.find_first_not_of(' ', out.size() - back) == std::string::npos) {
                out.resize(out.size() - back);
                colourCode(out, cell.attribute);
                out.append(back, ' ');
                attribute = cell.attribute;
            } else if (blanksAhead(cells, index, ahead, attribute)) {
                out.append(ahead, ' ');
                index += ahead - 1;
                continue;
            }
        }
        if (cell.attribute != attribute) {
            attribute = cell.attribute;
            colourCode(out, attribute);
        }
        if (cell.glyph == '~') {
            // A sideways step that cut the pair in two would leave a lone tilde before the
            // next character, which could then start a command; a label jump looks for its
            // label from the byte after the step, which would find one in "~~#1" when the
            // pair begins on the step. A colour code that changes nothing moves the pair on.
            const std::size_t step = at();
            if (step == sidewaysStep - 1 || (step == 0 && out.size() > lineStart)) colourCode(out, attribute);
            out += '~';
        }
        out += static_cast<char>(cell.glyph);
    }
    return attribute;
}

}  // namespace

Cells cellsOf(const std::vector<std::uint8_t>& glyphs, std::uint8_t attribute) {
    Cells cells;
    cells.reserve(glyphs.size());
    for (const std::uint8_t glyph : glyphs) cells.push_back(Cell{glyph, attribute});
    return cells;
}

Cells cellsOf(std::string_view glyphs, std::uint8_t attribute) {
    return cellsOf(std::vector<std::uint8_t>(glyphs.begin(), glyphs.end()), attribute);
}

void append(Cells& to, const Cells& more) { to.insert(to.end(), more.begin(), more.end()); }

std::string markupOf(const std::vector<DocumentLine>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DocumentLine& line = lines[i];
        const std::size_t lineStart = out.size();
        out += line.lead;
        colourCode(out, openingAttribute(line));
        const std::uint8_t attribute = writeCells(out, lineStart, line.cells, openingAttribute(line));
        out += line.tail;
        const std::uint8_t next = i + 1 < lines.size() ? openingAttribute(lines[i + 1]) : markdownColour::normal;
        if (next != attribute) colourCode(out, next);
        out += '\n';
    }
    return out;
}

}  // namespace selfdoc
