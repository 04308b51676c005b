#pragma once
// A table drawn with code page 437 box lines: columns fitted to the width, cells wrapped
// within their column, each column aligned as its delimiter row says.

#include <cstddef>
#include <vector>

#include "markdown/styled_text.hh"

namespace selfdoc {

enum class ColumnAlignment { left, centre, right };

struct TableCells {
    std::vector<ColumnAlignment> alignment;  // one for each column
    std::vector<std::vector<Cells>> rows;    // the header row first; a short row is padded
    bool header = true;
};

// The rows of the drawn table. Columns keep their natural width when the table fits `width`;
// otherwise the widest are narrowed alike until it fits, down to one cell each (a table of
// too many columns stays wider than `width` and is read sideways).
std::vector<Cells> drawTable(const TableCells& table, std::size_t width);

}  // namespace selfdoc
