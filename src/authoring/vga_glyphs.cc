#include "authoring/vga_glyphs.hh"

#ifdef SELFDOC_VGA_GLYPHS_FILE
// The table's bytes, taken in by the assembler from where the build wrote them.
__asm__(
    ".section .rodata.selfdoc_glyphs,\"a\"\n"
    ".globl selfdocVgaGlyphsStart\n"
    ".hidden selfdocVgaGlyphsStart\n"
    "selfdocVgaGlyphsStart:\n"
    ".incbin \"" SELFDOC_VGA_GLYPHS_FILE
    "\"\n"
    ".globl selfdocVgaGlyphsEnd\n"
    ".hidden selfdocVgaGlyphsEnd\n"
    "selfdocVgaGlyphsEnd:\n"
    ".previous\n");

extern "C" const std::uint8_t selfdocVgaGlyphsStart[];
extern "C" const std::uint8_t selfdocVgaGlyphsEnd[];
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
