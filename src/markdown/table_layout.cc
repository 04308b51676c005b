#include "markdown/table_layout.hh"

#include <algorithm>
#include <numeric>

#include "markdown/word_wrap.hh"

namespace selfdoc {
namespace {

// The box lines of code page 437, drawn in the text's own colour: a colour of their own would
// take a colour code at every line between cells, which a long table pays for in bytes.
namespace box {
inline constexpr std::uint8_t horizontal = 0xC4, vertical = 0xB3, doubleHorizontal = 0xCD;
inline constexpr std::uint8_t topLeft = 0xDA, topMiddle = 0xC2, topRight = 0xBF;
inline constexpr std::uint8_t middleLeft = 0xC3, cross = 0xC5, middleRight = 0xB4;
inline constexpr std::uint8_t headerLeft = 0xC6, headerCross = 0xD8, headerRight = 0xB5;
inline constexpr std::uint8_t bottomLeft = 0xC0, bottomMiddle = 0xC1, bottomRight = 0xD9;
}  // namespace box

struct Rule {
    std::uint8_t left, line, middle, right;
};

std::size_t columnCount(const TableCells& table) {
    std::size_t count = table.alignment.size();
    for (const auto& row : table.rows) count = std::max(count, row.size());
    return count;
}

// The widest column of each: its longest cell on one line.
std::vector<std::size_t> naturalWidths(const TableCells& table, std::size_t columns) {
    std::vector<std::size_t> widths(columns, 1);
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    return widths;
}

// The longest word of each column, which it is best not to cut.
std::vector<std::size_t> longestWords(const TableCells& table, std::size_t columns) {
    std::vector<std::size_t> longest(columns, 1);
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            std::size_t run = 0;
            for (const Cell& cell : row[c]) {
                run = cell.glyph == ' ' ? 0 : run + 1;
                longest[c] = std::max(longest[c], run);
            }
        }
    }
    return longest;
}

// The columns fitted into `room`: each keeps its longest word where the room allows it (up to
// a width that leaves the others room too), and what is left goes to the columns as far as
// their cells reach, in proportion to what each still lacks.
std::vector<std::size_t> fittedWidths(const std::vector<std::size_t>& natural, std::vector<std::size_t> least,
                                      std::size_t room) {
    std::size_t total = 0;
    for (const std::size_t w : natural) total += w;
    if (total <= room) return natural;
    const std::size_t fair = std::max<std::size_t>(1, room / natural.size());
    std::size_t used = 0;
    for (std::size_t c = 0; c < natural.size(); ++c) {
        least[c] = std::min({least[c], natural[c], std::max<std::size_t>(fair, 8)});
        used += least[c];
    }
    if (used >= room) {
        // Not even the words fit: every column as narrow as the room makes it.
        for (std::size_t& w : least) w = std::max<std::size_t>(1, std::min(w, fair));
        return least;
    }
    std::size_t lacking = 0;
    for (std::size_t c = 0; c < natural.size(); ++c) lacking += natural[c] - least[c];
    std::vector<std::size_t> widths = least;
    std::size_t left = room - used;
    for (std::size_t c = 0; c < natural.size(); ++c) {
        const std::size_t share = (natural[c] - least[c]) * (room - used) / lacking;
        widths[c] += share;
        left -= share;
    }
    for (std::size_t c = 0; left > 0 && c < natural.size(); ++c) {
        if (widths[c] < natural[c]) {
            ++widths[c];
            --left;
        }
    }
    return widths;
}

Cells ruleLine(const std::vector<std::size_t>& widths, const Rule& rule) {
    Cells line{Cell{rule.left, markdownColour::normal}};
    for (std::size_t c = 0; c < widths.size(); ++c) {
        line.insert(line.end(), widths[c] + 2, Cell{rule.line, markdownColour::normal});
        line.push_back(Cell{c + 1 < widths.size() ? rule.middle : rule.right, markdownColour::normal});
    }
    return line;
}

Cells aligned(const Cells& text, std::size_t width, ColumnAlignment alignment) {
    const std::size_t room = width > text.size() ? width - text.size() : 0;
    const std::size_t before = alignment == ColumnAlignment::right    ? room
                               : alignment == ColumnAlignment::centre ? room / 2
                                                                      : 0;
    Cells out(before, Cell{});
    append(out, text);
    out.resize(width, Cell{});
    return out;
}

void drawRow(std::vector<Cells>& out, const TableCells& table, const std::vector<Cells>& row,
             const std::vector<std::size_t>& widths) {
    std::vector<std::vector<Cells>> wrapped(widths.size());
    std::size_t height = 1;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c < row.size()) wrapped[c] = wrapWords(row[c], widths[c]);
        height = std::max(height, wrapped[c].size());
    }
    for (std::size_t textLine = 0; textLine < height; ++textLine) {
        Cells line{Cell{box::vertical, markdownColour::normal}};
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const ColumnAlignment alignment = c < table.alignment.size() ? table.alignment[c] : ColumnAlignment::left;
            line.push_back(Cell{});
            append(line, aligned(textLine < wrapped[c].size() ? wrapped[c][textLine] : Cells{}, widths[c], alignment));
            line.push_back(Cell{});
            line.push_back(Cell{box::vertical, markdownColour::normal});
        }
        out.push_back(std::move(line));
    }
}

// Whether a row of the table takes more than one line: rows are then ruled apart.
bool anyRowWraps(const TableCells& table, const std::vector<std::size_t>& widths) {
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (row[c].size() > widths[c]) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Cells> drawTable(const TableCells& table, std::size_t width) {
    const std::size_t columns = columnCount(table);
    if (columns == 0 || table.rows.empty()) return {};
    // Each column takes its cells, a blank on either side and the line to its right.
    const std::size_t frame = 1 + 3 * columns;
    const std::size_t room = width > frame + columns ? width - frame : columns;
    const std::vector<std::size_t> widths =
        fittedWidths(naturalWidths(table, columns), longestWords(table, columns), room);
    const bool ruled = anyRowWraps(table, widths);
    std::vector<Cells> out{ruleLine(widths, {box::topLeft, box::horizontal, box::topMiddle, box::topRight})};
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (r == 1 && table.header) {
            out.push_back(
                ruleLine(widths, {box::headerLeft, box::doubleHorizontal, box::headerCross, box::headerRight}));
        } else if (r > 0 && ruled) {
            out.push_back(ruleLine(widths, {box::middleLeft, box::horizontal, box::cross, box::middleRight}));
        }
        drawRow(out, table, table.rows[r], widths);
    }
    out.push_back(ruleLine(widths, {box::bottomLeft, box::horizontal, box::bottomMiddle, box::bottomRight}));
    return out;
}

}  // namespace selfdoc
