#pragma once
// The one text search of the viewer: line by line from a start line to the end, then round
// from the first line, without regard to the case of a to z. A match makes its line the top
// line at the first column.

#include <optional>

#include "control/next.hh"
#include "tools/prompt_field.hh"

namespace selfdoc {

struct Viewer;

constexpr int searchFieldColumn = 15;  // after "Enter string:" on row 24

// The F key: the search prompt, then startSearch.
Next findText(Viewer& viewer);
// Measures and upper-cases the search field, then searches from the top line at byte
// columnOffset + 1.
Next startSearch(Viewer& viewer);
// Searches on from the line after the top line with the field as it stands.
Next continueSearch(Viewer& viewer);
// True when the search field was found; topLine and columnOffset then show it.
bool searchLines(Viewer& viewer, int startLine, int startByte);
// The first position from byte b of line k where the search string stands.
std::optional<int> matchInLine(const Viewer& viewer, int k, int b);

// The prompt of the image at `promptAddress`, as promptOnStatusRow writes one, with the
// viewer's PC and insert mode.
std::uint8_t promptOnStatusRow(Viewer& viewer, unsigned promptAddress, int fieldColumn, PromptField& field);

}  // namespace selfdoc
