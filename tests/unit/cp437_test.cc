// Code page 437 and Unicode: every glyph maps back to its byte, and a character the code page
// lacks maps to nothing.

#include <gtest/gtest.h>

#include <optional>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
    for (unsigned b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), std::optional(byte)) << "byte " << b;
    }
}

TEST(Cp437, ControlsMapToThemselvesAndOtherCharactersToNothing) {
    EXPECT_EQ(unicodeToCp437(U'\t'), std::optional<std::uint8_t>(0x09));
    EXPECT_EQ(unicodeToCp437(U'\0'), std::optional<std::uint8_t>(0x00));
    // Below, between and above the glyphs: a Cyrillic letter, a CJK one, a Latin-1 letter the
    // code page lacks, the last code point.
    for (const char32_t absent : {U'\u0434', U'\u6587', U'\u00C0', U'\U0010FFFF'}) {
        EXPECT_EQ(unicodeToCp437(absent), std::nullopt) << static_cast<unsigned>(absent);
    }
}

}  // namespace
}  // namespace selfdoc
