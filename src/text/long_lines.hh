#pragma once
// Lines longer than the viewer reaches, folded so that nothing of a text shown as it is is out
// of reach: the sideways keys go no further than column offset 1020, so a row shows at most
// its bytes up to 1100. A longer line goes on in rows of its own, each opening with the fold
// mark, "»" in black on grey, which `text` and `text --raw` take out again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace selfdoc {

// The stored bytes of a line the viewer can reach.
constexpr std::size_t reachableLineBytes = 1100;

// Folds every line of a converted text (shown as it is: its only markup "~~" and colour codes)
// longer than `limit` stored bytes, after the last blank that leaves the row within it, or at
// the limit; a "~~" whose second tilde a sideways step would start a row with is moved on as
// the converter moves it. Gives how many lines were folded; the text is left alone when none
// is too long.
std::size_t foldLongLines(std::vector<std::uint8_t>& text, std::size_t limit = reachableLineBytes);

// Whether a stored line (its bytes from its first) is a row that a fold goes on in.
bool opensFoldRow(std::span<const std::uint8_t> line);

// Folds every line wider than `columns` on the screen after the last blank that leaves the row
// within it, or at it, as `fold -s` does: for prose written a paragraph a line (--wrap N).
// The rows are lines of their own, with no mark. Gives how many lines were folded.
std::size_t wrapLines(std::vector<std::uint8_t>& text, std::size_t columns);

// The stored text with every fold taken out again: each line that opens with the fold mark
// joined to the one before it.
std::vector<std::uint8_t> unfoldedText(std::span<const std::uint8_t> stored);

}  // namespace selfdoc
