// Prints, for each of the 256 code page 437 bytes, the UTF-8 glyph and the ASCII stand-in
// that the terminal shows: "HH<TAB>glyph<TAB>stand-in", for glyph_names_test.py to check.
#include <cstdio>
#include <string>

#include "codepage/cp437.hh"
#include "terminal/terminal_painter.hh"

int main() {
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        const std::string glyph = selfdoc::cp437GlyphUtf8(b);
        std::printf("%02X\t%s\t%c\n", byte, glyph.c_str(), selfdoc::asciiStandIn(b));
    }
    return 0;
}
