#include "markdown/styled_text.hh"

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
        std::uint8_t attribute = openingAttribute(line);
        colourCode(out, attribute);
        for (const Cell& cell : line.cells) {
            if (cell.attribute != attribute) {
                attribute = cell.attribute;
                colourCode(out, attribute);
            }
            if (cell.glyph == '~') {
                // A sideways step that cut the pair in two would leave a lone tilde before the
                // next character, which could then start a command; a label jump looks for its
                // label from the byte after the step, which would find one in "~~#1" when the
                // pair begins on the step. A colour code that changes nothing moves the pair on.
                const std::size_t at = (out.size() - lineStart) % sidewaysStep;
                if (at == sidewaysStep - 1 || (at == 0 && out.size() > lineStart)) colourCode(out, attribute);
                out += '~';
            }
            out += static_cast<char>(cell.glyph);
        }
        out += line.tail;
        const std::uint8_t next = i + 1 < lines.size() ? openingAttribute(lines[i + 1]) : markdownColour::normal;
        if (next != attribute) colourCode(out, next);
        out += '\n';
    }
    return out;
}

}  // namespace selfdoc
