#pragma once
// The N key: a line number typed on the status row becomes the top line.

#include <cstdint>
#include <optional>
#include <span>

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

constexpr int lineNumberFieldColumn = 19;  // after "Enter line number:" on row 24

Next goToLine(Viewer& viewer);
// Spaces (all but the last position), then digits, then a space, an empty position or the end
// of the positions; whatever follows is ignored. Everything else is no number. The viewer's
// field has four positions; a front end whose line numbers outgrow them keeps a wider field.
std::optional<std::uint64_t> parseLineNumber(std::span<const std::uint8_t> positions);

}  // namespace selfdoc
