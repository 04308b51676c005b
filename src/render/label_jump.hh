#pragma once
// F1 to F10 and "~/0" to "~/9": the next label with a digit, in text order, wrapping round.

#include <cstdint>
#include <optional>

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

// Searches from one byte after the first byte the top line shows, so the label at which the
// view stands is passed over at first and the same key walks on to the next one.
Next jumpToLabel(Viewer& viewer, std::uint8_t digit);
// The byte position of the '~' of the first label `digit` in line k from byte b, if any.
std::optional<int> matchLabelInLine(const Viewer& viewer, int k, int b, std::uint8_t digit);
// The number of bytes before the first CR of line k.
int bytesBeforeCr(const Viewer& viewer, int k);

}  // namespace selfdoc
