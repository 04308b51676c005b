#include "markdown/table_layout.hh"

#include <algorithm>
#include <numeric>

#include "markdown/word_wrap.hh"

namespace selfdoc {
namespace {

// The box lines of code page 437.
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

// Every column narrowed to at most `cap`, the largest cap with which the table fits.
std::vector<std::size_t> fittedWidths(std::vector<std::size_t> widths, std::size_t room) {
    const auto total = [&](std::size_t cap) {
        std::size_t sum = 0;
        for (const std::size_t w : widths) sum += std::min(w, cap);
        return sum;
    };
    if (total(widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end())) <= room) return widths;
    std::size_t low = 1, high = *std::max_element(widths.begin(), widths.end());
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (total(middle) <= room) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    for (std::size_t& w : widths) w = std::min(w, low);
    return widths;
}

Cells ruleLine(const std::vector<std::size_t>& widths, const Rule& rule) {
    Cells line{Cell{rule.left, markdownColour::frame}};
    for (std::size_t c = 0; c < widths.size(); ++c) {
        line.insert(line.end(), widths[c] + 2, Cell{rule.line, markdownColour::frame});
        line.push_back(Cell{c + 1 < widths.size() ? rule.middle : rule.right, markdownColour::frame});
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
    for (std::size_t k = 0; k < height; ++k) {
        Cells line{Cell{box::vertical, markdownColour::frame}};
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const ColumnAlignment alignment = c < table.alignment.size() ? table.alignment[c] : ColumnAlignment::left;
            line.push_back(Cell{});
            append(line, aligned(k < wrapped[c].size() ? wrapped[c][k] : Cells{}, widths[c], alignment));
            line.push_back(Cell{});
            line.push_back(Cell{box::vertical, markdownColour::frame});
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
    const std::vector<std::size_t> widths = fittedWidths(naturalWidths(table, columns), room);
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
