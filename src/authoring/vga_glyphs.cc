#include "authoring/vga_glyphs.hh"

#include "base/embedded_file.hh"

#ifdef SELFDOC_VGA_GLYPHS_FILE
// The table's bytes, taken in from where the build wrote them.
SELFDOC_EMBEDDED_FILE(selfdocVgaGlyphs, ".rodata.selfdoc_glyphs", SELFDOC_VGA_GLYPHS_FILE);
#endif

namespace selfdoc {

std::span<const std::uint8_t> vgaGlyphs() {
#ifdef SELFDOC_VGA_GLYPHS_FILE
    const auto size = static_cast<std::size_t>(selfdocVgaGlyphsEnd - selfdocVgaGlyphsStart);
    // A table of another size was not written by the font script: better none than a wrong one.
    if (size == vgaGlyphTableSize) return {selfdocVgaGlyphsStart, size};
#endif
    return {};
}

}  // namespace selfdoc
