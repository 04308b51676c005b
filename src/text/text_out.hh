#pragma once
// A document's text written out of the viewer: as it reads (markup left out, LF line ends,
// UTF-8) for pipes and files, or as stored. `extract`, `text` and document programs share it.

#include <cstdint>
#include <span>
#include <string>

namespace selfdoc {

// The text as the viewer shows it, in UTF-8: see shownText; tab and form feed stay control
// characters, every other byte becomes its PC glyph.
std::string readableText(std::span<const std::uint8_t> stored);

}  // namespace selfdoc
