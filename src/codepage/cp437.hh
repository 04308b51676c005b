#pragma once
// The IBM PC character set, code page 437, and its Unicode glyphs. Every byte has a glyph:
// the control bytes show as the PC draws them, 0x00 as a blank, 0xFF as a no-break space.

#include <cstdint>
#include <optional>
#include <string>

namespace selfdoc {

// The glyph the PC draws for a byte (0x00 gives U+0000; show it as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);
// The glyph as UTF-8; 0x00 gives a space.
std::string cp437GlyphUtf8(std::uint8_t byte);
// The byte for a Unicode character, for text typed or written in UTF-8: ASCII and the
// printable glyphs of 0x80-0xFF map back; so do the control glyphs (U+263A is 0x01), while
// U+0009 (tab), U+000C (form feed) and the other C0 controls map to themselves.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);
// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t character);

}  // namespace selfdoc
