#pragma once
// Drawing the document into the text window, carrying out its tilde markup as it draws.

#include <optional>

#include "control/next.hh"
#include "package/layout.hh"

namespace selfdoc {

struct Viewer;

// Draws the 23 rows from topLine; rows past the last line stay as the clearing left them.
Next renderPage(Viewer& viewer);
// Draws the line from `position` on renderRow from column 0, until its CR or LF or 80 columns.
Next renderLine(Viewer& viewer, layout::Address position);
// Two hexadecimal digits at `position` set textAttribute; returns the position after them, or
// `position` unchanged when either is no digit.
layout::Address parseColourCode(Viewer& viewer, layout::Address position);
// Skips columnOffset stored bytes from a line start; nothing when a CR or LF is among them, so
// that the row stays blank and none of the line's markup acts.
std::optional<layout::Address> skipColumnOffset(const Viewer& viewer, layout::Address lineStart);

// A digit of a colour code, in either case; the readers of the markup for authors use it too.
constexpr bool isHexDigit(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}
// The value of a digit isHexDigit takes.
constexpr int hexValue(std::uint8_t b) {
    if (b <= '9') return b - '0';
    if (b <= 'F') return b - 'A' + 10;
    return b - 'a' + 10;
}

}  // namespace selfdoc
