#pragma once
// A document's text as a reader sees it, for reading outside the viewer (a pipe, grep, a
// file): every line as the line drawing shows it from its first byte, with no column limit.
// Markup takes no character: colour codes, labels, "~R" and "~r", hotkey definitions and
// embedded commands with their texts in braces are left out, "~~" gives '~' and "~{" '{',
// and a tilde that starts no sequence stays, all by the drawing's own rules. Every line ends
// with LF alone.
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
