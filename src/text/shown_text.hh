#pragma once
// A document's text as a reader sees it, for reading outside the viewer (a pipe, grep, a
// file): every line as the line drawing shows it from its first byte, with no column limit,
// cell for cell, so that columns line up as on the screen. Markup that takes no column is
// left out (colour codes, labels, embedded commands with their texts in braces); a hotkey
// definition and "~R" or "~r" each use one column, which shows blank; "~~" gives '~' and "~{"
// '{', and a tilde that starts no sequence stays, all by the drawing's own rules.
//
// The drawing reads the document as the viewer holds it, so what its markup takes past a line
// end shows as on the screen: a hotkey target or a deletion's byte that runs over the line end
// takes the next line's bytes, and the row goes on with the rest of that line (up to a row's
// width of cells past its own end); past the last line come the bytes of the line table. The
// hotkey table fills as the lines are drawn from the first: a definition that finds it full
// shows its key and its target as text. A CR inside a line ends what the row shows, as it ends
// the drawing; NUL, shown blank, becomes a space. Text hidden by "~/O" is kept: what hides it
// depends on the keys pressed.

#include <cstdint>
#include <functional>
#include <span>

namespace selfdoc {

// The stored line (from its first byte to its LF) and the cells (code page 437) its row shows.
using ShownRow = std::function<void(std::span<const std::uint8_t> line, std::span<const std::uint8_t> cells)>;

// Draws every line of one document's stored text (CR LF line ends) in order, handing each row
// to `row`. The cells keep the blanks at a row's end.
void drawShownRows(std::span<const std::uint8_t> stored, const ShownRow& row);

}  // namespace selfdoc
