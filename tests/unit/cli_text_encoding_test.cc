#include <gtest/gtest.h>

#include "cli/text_encoding.hh"
#include "cli/text_package.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using fixtures::bytesOf;

Bytes converted(std::string_view input, TextOptions options = {}) {
    const ConvertedText result = convertText(bytesOf(input), options);
    for (const Unmappable& bad : result.unmappable) ADD_FAILURE() << bad.message();
    return result.bytes;
}

TextOptions with(bool transliterate, unsigned tabWidth, TextInput input = TextInput::automatic) {
    TextOptions options;
    options.input = input;
    options.transliterate = transliterate;
    options.tabWidth = tabWidth;
    return options;
}

TEST(TextEncoding, ChoosesBetweenUtf8AndCodePage437) {
    EXPECT_EQ(converted("plain ASCII\r\n"), bytesOf("plain ASCII\r\n"));
    EXPECT_EQ(converted("caf\xC3\xA9 \xE2\x96\x91\xE2\x98\xBA"), bytesOf("caf\x82 \xB0\x01"));
    EXPECT_EQ(converted("\xEF\xBB\xBFhi"), bytesOf("hi"));          // byte-order mark dropped
    EXPECT_EQ(converted("caf\x82 \xB0"), bytesOf("caf\x82 \xB0"));  // not UTF-8: taken as it is
    EXPECT_EQ(converted("caf\xC3\xA9", with(false, 8, TextInput::cp437)), bytesOf("caf\xC3\xA9"));
}

TEST(TextEncoding, SaysWhereATextIsNotUtf8) {
    const auto latin1 = convertText(bytesOf("first\nna\xEFve caf\xE9\n"), {});
    ASSERT_TRUE(latin1.notUtf8);
    EXPECT_EQ(latin1.notUtf8->line, 2u);
    EXPECT_EQ(latin1.notUtf8->byteInLine, 3u);
    EXPECT_EQ(latin1.notUtf8->byte, 0xEF);
    EXPECT_EQ(latin1.bytes, bytesOf("first\nna\xEFve caf\xE9\n"));
    EXPECT_FALSE(convertText(bytesOf("caf\xC3\xA9"), {}).notUtf8);
    EXPECT_FALSE(convertText(bytesOf("caf\xE9"), with(false, 8, TextInput::cp437)).notUtf8);
}

TEST(TextEncoding, ReportsEveryCharacterOutsideCodePage437) {
    const auto result =
        convertText(bytesOf("ab\n c\xC3\xA9\xE2\x82\xAC and \xE2\x80\x94\n\xE4\xB8\xAD\xE2\x80\x8B"), {});
    ASSERT_EQ(result.unmappable.size(), 4u);
    EXPECT_EQ(result.unmappable[0].message(), "line 2, column 4: \"\xE2\x82\xAC\" U+20AC is not in code page 437");
    EXPECT_EQ(result.unmappable[1].message(), "line 2, column 10: \"\xE2\x80\x94\" U+2014 is not in code page 437");
    EXPECT_EQ(result.unmappable[2].message(), "line 3, column 1: \"\xE4\xB8\xAD\" U+4E2D is not in code page 437");
    // An invisible character is named by its code point alone.
    EXPECT_EQ(result.unmappable[3].message(), "line 3, column 2: U+200B is not in code page 437");
    EXPECT_EQ(result.transliterable, 3u);  // not the CJK character
    const auto emoji = convertText(bytesOf("\xF0\x9F\x98\x80"), {});
    EXPECT_EQ(emoji.unmappable.at(0).characterMessage(), "\"\xF0\x9F\x98\x80\" U+1F600 is not in code page 437");
}

TEST(TextEncoding, TransliteratesTypographyAndCommonSigns) {
    const struct {
        const char* input;
        const char* output;
        std::size_t replaced;
    } table[] = {
        {"a \xE2\x80\x93 b \xE2\x80\x94 c \xE2\x88\x92"
         "1",
         "a - b -- c -1", 3},                                                                     // en, em dash, minus
        {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99 \xE2\x80\x9E", "\"q\" 's' \"", 5},  // quotes
        {"wait\xE2\x80\xA6", "wait...", 1},
        {"\xE2\x80\xA2 kept \xE2\x97\x8F \xE2\x80\xA3 \xE2\x97\xA6", "\x07 kept \x07 \x07 o", 3},  // • is 0x07 already
        {"1\xC2\xA0"
         "2\xE2\x80\xAF"
         "3\xE2\x80\x89"
         "4",
         "1\xFF"
         "2 3 4",
         2},  // NBSP is 0xFF already
        {"\xE2\x84\xA2 \xC2\xA9 \xC2\xAE 5\xE2\x82\xAC", "TM (C) (R) 5EUR", 4},
        {"soft\xC2\xADhy\xE2\x80\x8Bphen", "softhyphen", 2},
        {"\xC2\xAB\xC2\xBD\xC2\xA3\xC3\xA9\xC2\xBB", "\xAE\xAB\x9C\x82\xAF", 0},  // code page 437's own
    };
    for (const auto& row : table) {
        const auto result = convertText(bytesOf(row.input), with(true, 8));
        EXPECT_TRUE(result.unmappable.empty()) << row.input;
        EXPECT_EQ(result.bytes, bytesOf(row.output)) << row.input;
        EXPECT_EQ(result.transliterated, row.replaced) << row.input;
    }
    // What has no near form is still refused.
    const auto cjk = convertText(bytesOf("\xE2\x80\x94\xE4\xB8\xAD"), with(true, 8));
    ASSERT_EQ(cjk.unmappable.size(), 1u);
    EXPECT_EQ(cjk.unmappable[0].column, 2u);
}

TEST(TextEncoding, ExpandsTabsToTheNextStop) {
    const struct {
        const char* input;
        unsigned width;
        const char* output;
    } table[] = {
        {"\tx", 8, "        x"},    {"abc\tx\n1234567\ty\n12345678\tz", 8, "abc     x\n1234567 y\n12345678        z"},
        {"a\t\tb", 4, "a       b"}, {"caf\xC3\xA9\tx", 8, "caf\x82    x"},  // columns count characters, not UTF-8 bytes
        {"a\tb", 0, "a\tb"},        {"a\r\n\tb", 2, "a\r\n  b"},
    };
    for (const auto& row : table)
        EXPECT_EQ(converted(row.input, with(false, row.width)), bytesOf(row.output)) << row.input;
    EXPECT_EQ(converted("x\ty\xB0", with(false, 8, TextInput::cp437)), bytesOf("x       y\xB0"));
}

TEST(TextEncoding, DecodesOnlyStrictUtf8) {
    for (const char* invalid :
         {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\x80", "\xE2\x82", "\xFF"}) {
        EXPECT_FALSE(decodeUtf8(bytesOf(invalid)).has_value()) << ::testing::PrintToString(invalid);
    }
    EXPECT_EQ(decodeUtf8(bytesOf("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")), std::u32string(U"a\u00E9\u20AC\U0001F600"));
}

TEST(TextEncoding, EveryByteGoesToUtf8AndBack) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    const std::string utf8 = cp437ToUtf8(all);
    EXPECT_EQ(converted(utf8, with(false, 0)), all);
    EXPECT_EQ(cp437ToUtf8(bytesOf("\t\r\n\f\x01\x7F\xB0")), "\t\r\n\f\u263A\u2302\u2591");
}

TEST(TextEncoding, TitleTextIsTheBarsGlyphsTrimmed) {
    Bytes bar(80, 0);
    const Bytes title = bytesOf("  Men\x81 \xB0 ");
    std::copy(title.begin(), title.end(), bar.begin() + 30);
    EXPECT_EQ(titleText(bar), "Men\xC3\xBC \xE2\x96\x91");
    EXPECT_EQ(titleText(Bytes(80, 0)), "");
}

TEST(TextEncoding, AFileNameMakesATitle) {
    EXPECT_EQ(titleForName("notes.txt"), bytesOf("notes.txt"));
    EXPECT_EQ(titleForName("caf\xC3\xA9 \xE2\x80\x94 \xE4\xB8\xAD.txt"), bytesOf("caf\x82 -- ?.txt"));
    EXPECT_EQ(titleForName("caf\xE9.txt"), bytesOf("caf\xE9.txt"));  // not UTF-8: code page 437
    EXPECT_EQ(titleForName(std::string(100, 'n')).size(), 80u);
}

}  // namespace
}  // namespace selfdoc
