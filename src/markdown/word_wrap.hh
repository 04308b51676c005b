#pragma once
// Cells broken into lines at spaces, as a paragraph is filled: words kept whole where they
// fit, a word longer than a line cut where the line ends, hard breaks kept.

#include <cstddef>
#include <vector>

#include "markdown/styled_text.hh"

namespace selfdoc {

// The lines of `text` with at most `width` cells each (at least 1), runs of spaces between
// words made one, spaces at the ends of lines dropped. No line at all for a text of spaces.
std::vector<Cells> wrapWords(const Cells& text, std::size_t width);

}  // namespace selfdoc
