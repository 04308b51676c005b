#pragma once
// The 80 x 25 text screen as a picture, as a VGA shows it: its 16 colours exactly, the code
// page 437 glyphs, blinking characters and the blinking cursor. The SVG keeps the text as
// text (selectable, one element per run of one colour); the HTML is a <pre> with spans.

#include <cstdint>
#include <string>

#include "platform/virtual_pc.hh"

namespace selfdoc {

// The VGA's 16 text colours as "#RRGGBB", by colour number.
std::string vgaColour(std::uint8_t colour);

std::string screenSvg(const VirtualPc& pc);
std::string screenHtml(const VirtualPc& pc);

}  // namespace selfdoc
