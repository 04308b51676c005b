#pragma once
// The N key: a line number typed on the status row becomes the top line.

#include <array>
#include <cstdint>
#include <optional>

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

constexpr int lineNumberFieldColumn = 19;  // after "Enter line number:" on row 24

Next goToLine(Viewer& viewer);
// Up to three spaces, then digits, then a space, an empty position or the end of the four
// positions; whatever follows is ignored. Everything else is no number.
std::optional<int> parseLineNumber(const std::array<std::uint8_t, 4>& positions);

}  // namespace selfdoc
