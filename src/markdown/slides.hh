#pragma once
// A Markdown text as slides: each thematic break or top-level heading starts a slide, and each
// slide fills whole pages, so that PgDn moves one slide on.
//
// As a slide show (`autoSeconds`), the viewer's own automatic scrolling moves the slides: the
// first line starts it ("~/S"), at the pace it always starts with, 8 clock ticks a line (about
// 0.44 s; Ins and Del make it faster or slower, Space pauses); each slide is padded to as many
// lines as that pace crosses in the seconds asked for, at least its own; a line after the last
// slide goes back to the top ("~/Z"), where the show starts again. Any other key stops it.

#include <cstddef>
#include <optional>
#include <vector>

#include "markdown/block_writer.hh"

namespace selfdoc {

// The clock ticks of one line at the pace automatic scrolling starts with, and the ticks a second.
inline constexpr double ticksPerLine = 8.0;
inline constexpr double ticksPerSecond = 18.2065;

// The lines a slide takes in a slide show of `seconds` a slide.
std::size_t slideShowLines(unsigned seconds);

std::vector<DocumentLine> asSlides(const WrittenBlocks& written, const std::optional<unsigned>& autoSeconds);

}  // namespace selfdoc
