#pragma once
// A document's text as a reader sees it, for reading outside the viewer (a pipe, grep, a
// file): every line as the line drawing shows it from its first byte, with no column limit,
// cell for cell, so that columns line up as on the screen. Markup that takes no column is
// left out (colour codes, labels, embedded commands with their texts in braces); a hotkey
// definition and "~R" or "~r" each use one column, which shows blank; "~~" gives '~' and "~{"
// '{', and a tilde that starts no sequence stays, all by the drawing's own rules. Blanks at a
// line's end are dropped; every line ends with LF alone.
//
// Each line is read on its own, so markup never reaches into the next line: a hotkey target
// or a deletion's byte that would run over the line end stops at it. A CR inside a line ends
// what the row shows, as it ends the drawing; NUL, shown blank, becomes a space. Text hidden
// by "~/O" is kept: what hides it depends on the keys pressed.

#include <cstdint>
#include <span>
#include <vector>

namespace selfdoc {

// Code page 437 in, code page 437 out.
std::vector<std::uint8_t> shownText(std::span<const std::uint8_t> stored);

}  // namespace selfdoc
