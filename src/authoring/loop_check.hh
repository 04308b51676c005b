#pragma once
// Whether a document goes round without a key: the viewer is started at a place of the
// document on the virtual PC, in memory, and left alone; the viewer's own repetition guard
// tells when its departures have come round to a state seen before. A run ends at a state,
// not at a budget: at a key read (or the keyboard watched, or the program's end), at a round
// found, or at a state an earlier run has followed, whose ending it takes.

#include <cstdint>
#include <optional>
#include <span>

#include "authoring/document_check.hh"

namespace selfdoc {

struct Loop {
    // The line at the top when the guard saw the repetition.
    std::int16_t topLine = 0;
    // A key pressed while it goes round (Down) stops it; otherwise the view goes round again.
    bool keyLeaves = true;
};

// The loop the run from `start` comes to, or none when it came to a key read (or ended)
// first. `file` is the self-displaying file.
std::optional<Loop> goesRoundFrom(std::span<const std::uint8_t> file, const StartPoint& start);

// One "goes-round" finding for each loop (a warning when no key leaves it) found from the
// start points, at the first start that reaches it. `hotkeyTableMatters`: a definition can
// find the hotkey table full (more than 20 keys are defined) or a key can take Down, so where
// the viewer goes depends on what the table holds (DocumentCheck says).
std::vector<Finding> findLoops(std::span<const std::uint8_t> file, std::span<const StartPoint> starts,
                               bool hotkeyTableMatters = true);

}  // namespace selfdoc
