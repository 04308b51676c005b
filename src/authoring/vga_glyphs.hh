#pragma once
// The VGA's 8 x 16 glyphs of code page 437, taken from the IBM VGA font when selfdoc is built
// and carried inside it: 16 bytes a glyph, one a scan line from the top, the leftmost pixel in
// the high bit. The web page's template is drawn from the same table.

#include <cstdint>
#include <span>

namespace selfdoc {

constexpr int vgaGlyphHeight = 16;
constexpr std::size_t vgaGlyphTableSize = 256 * vgaGlyphHeight;

// The table; empty in a selfdoc built without the font (fonts-pc, python3-fonttools).
std::span<const std::uint8_t> vgaGlyphs();

}  // namespace selfdoc
