#include <gtest/gtest.h>

#include "package_test_support.hh"
#include "text/text_conversion.hh"
#include "text/text_encoding.hh"
#include "text/text_package.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using fixtures::bytesOf;

// For tests that expect every character to have a place in the code page. Each one that has none
// is reported as a failure, yet the bytes are still returned, so the caller's comparison runs as
// well.
Bytes converted(std::string_view input, TextOptions options = {}) {
    const ConvertedText result = convertText(bytesOf(input), options);
    for (const Unmappable& bad : result.unmappable) ADD_FAILURE() << bad.message();
    return result.bytes;
}

// Sets the three options most tests vary and leaves the others at their defaults, among them the
// replacement character and the overstrike mode, which some tests change afterwards.
TextOptions with(bool transliterate, unsigned tabWidth, TextInput input = TextInput::automatic) {
    TextOptions options;
    options.input = input;
    options.transliterate = transliterate;
    options.tabWidth = tabWidth;
    return options;
}

TEST(TextEncoding, ChoosesBetweenUtf8AndCodePage437) {
    EXPECT_EQ(converted("plain ASCII\r\n"), bytesOf("plain ASCII\r\n"));
    // Valid UTF-8 is mapped character by character: the two bytes of é become 0x82, and the three
    // bytes each of ░ and ☺ become 0xB0 and 0x01.
    EXPECT_EQ(converted("caf\xC3\xA9 \xE2\x96\x91\xE2\x98\xBA"), bytesOf("caf\x82 \xB0\x01"));
    EXPECT_EQ(converted("\xEF\xBB\xBFhi"), bytesOf("hi"));          // byte-order mark dropped
    EXPECT_EQ(converted("caf\x82 \xB0"), bytesOf("caf\x82 \xB0"));  // not UTF-8: taken as it is
    // The same two bytes that were é above stay two characters when code page 437 is asked for.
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
    // With the encoding given there is no attempt at UTF-8, hence nothing to report.
    EXPECT_FALSE(convertText(bytesOf("caf\xE9"), with(false, 8, TextInput::cp437)).notUtf8);
}

TEST(TextEncoding, ReportsEveryCharacterOutsideCodePage437) {
    // Columns count characters, not bytes. In the second line the space, c and é take columns 1 to
    // 3, so the euro sign is at 4 although it starts at the fifth byte. The é itself is not
    // listed, as the code page has it.
    const auto result =
        convertText(bytesOf("ab\n c\xC3\xA9\xE2\x82\xAC and \xE2\x80\x94\n\xE4\xB8\xAD\xE2\x80\x8B"), {});
    ASSERT_EQ(result.unmappable.size(), 4u);
    EXPECT_EQ(result.unmappable[0].message(), "line 2, column 4: \"\xE2\x82\xAC\" U+20AC is not in code page 437");
    EXPECT_EQ(result.unmappable[1].message(), "line 2, column 10: \"\xE2\x80\x94\" U+2014 is not in code page 437");
    EXPECT_EQ(result.unmappable[2].message(), "line 3, column 1: \"\xE4\xB8\xAD\" U+4E2D is not in code page 437");
    // An invisible character is named by its code point alone.
    EXPECT_EQ(result.unmappable[3].message(), "line 3, column 2: U+200B is not in code page 437");
    const auto emoji = convertText(bytesOf("\xF0\x9F\x98\x80"), {});
    // characterMessage is the same text without line and column.
    EXPECT_EQ(emoji.unmappable.at(0).characterMessage(), "\"\xF0\x9F\x98\x80\" U+1F600 is not in code page 437");
}

TEST(TextEncoding, TransliteratesTypographyAndCommonSigns) {
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // "\x92" followed directly by "1" would be read as one escape. The replaced field is compared
    // with the count named transliterated in the result.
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
}

TEST(TextEncoding, TransliteratesOtherScriptsKeepingWhatCodePage437Has) {
    const struct {
        const char* input;
        const char* output;
        std::size_t transliterated;
        // Counts characters of the input, not the question marks written. In the row with joined
        // emoji, two people and their joiner are 3 and a thumb with its skin tone is 2, so 5
        // characters give two question marks.
        std::size_t replaced;
    } table[] = {
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80", "Privet, mir", 9,
         0},  // Привет, мир
        // A Greek word is written in Latin as a whole, though code page 437 has its α; alone
        // the α stays: αβγ, π r², α.
        {"\xCE\xB1\xCE\xB2\xCE\xB3 \xCF\x80 r\xC2\xB2 \xCE\xB1", "abg \xE3 r\xFD \xE0", 3, 0},
        {"Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", "Ti\x88ng Viet", 2, 0},        // Tiếng Việt: ế keeps its ê
        {"\xE3\x81\x8B\xE3\x81\xAA", "kana", 2, 0},                         // かな
        {"\xC3\xB8 \xC5\xA1\xC5\xBE \xC3\xBD \xC4\x9F", "o sz y g", 5, 0},  // ø šž ý ğ
        {"caf\xC3\xA9 \xC3\xB6 \xC3\xB1 \xC2\xA3 \xE2\x95\x94", "caf\x82 \x94 \xA4 \x9C \xC9", 0, 0},  // kept
        {"e\xCC\x81", "\x82", 0, 0},                     // e and a combining acute are é
        {"\xF0\x9F\x98\x80 \xE2\x98\x83", "? ?", 0, 2},  // 😀 ☃
        // A picture of several joined emoji is one; its skin tone shows nothing.
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "? ?", 0, 5},
        {"\xCB\x9C", "~~", 1, 0},  // a tilde that transliteration writes is shown as one
    };
    for (const auto& row : table) {
        const auto result = convertText(bytesOf(row.input), with(true, 8));
        EXPECT_TRUE(result.unmappable.empty()) << row.input;
        EXPECT_EQ(result.bytes, bytesOf(row.output)) << row.input;
        EXPECT_EQ(result.transliterated, row.transliterated) << row.input;
        EXPECT_EQ(result.replaced, row.replaced) << row.input;
        EXPECT_FALSE(result.transliterationUnavailable) << row.input;
    }
    TextOptions dropping = with(true, 8);
    // With no replacement set, a character that cannot be transliterated is dropped, where the
    // default writes "?".
    dropping.replacement.reset();
    EXPECT_EQ(convertText(bytesOf("a\xF0\x9F\x98\x80"
                                  "b"),
                          dropping)
                  .bytes,
              bytesOf("ab"));
    // Without transliteration nothing is changed: each character is listed.
    const auto strict = convertText(bytesOf("\xCE\xB2\n\xF0\x9F\x98\x80"), with(false, 8));
    ASSERT_EQ(strict.unmappable.size(), 2u);
    EXPECT_EQ(strict.unmappable[1].line, 2u);
}

TEST(TextEncoding, WritesScriptsThatAnyLatinLacksAndDropsMarksLeftOver) {
    const struct {
        const char* input;
        const char* output;
        std::size_t transliterated;
        std::size_t replaced;
    } table[] = {
        {"\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1"
         "\xE0\xB8\x9A",
         "swasdi khrab", 10, 0},  // Thai: ICU's marks over its Latin dropped
        {"\xE0\xB6\x86\xE0\xB6\xBA\xE0\xB7\x94\xE0\xB6\xB6\xE0\xB7\x9D\xE0\xB7\x80\xE0\xB6\xB1\xE0\xB7\x8A", "ayubovan",
         8, 0},  // Sinhala, which Any-Latin lacks, by si-si_Latn
        {"\xD8\xA6\xDB\x87\xD9\x8A\xD8\xBA\xDB\x87\xD8\xB1\xDA\x86\xDB\x95", "ujghurche", 8,
         0},  // Uyghur, by ug-ug_FONIPA and the IPA letters' usual spelling
        {"\xE1\x88\xB0\xE1\x88\x8B\xE1\x88\x9D \xE1\x88\x88\xE1\x8B\x93\xE1\x88\x88\xE1\x88\x9D", "selami le'alemi", 7,
         0},  // Ethiopic as BGN writes it
        {"\xD9\xBE\xD8\xA7\xDA\xA9\xD8\xB3\xD8\xAA\xD8\xA7\xD9\x86 \xDB\x81\xDB\x92\xDB\x94", "pakstan he.", 10,
         0},  // Urdu's letters that Arabic-Latin lacks
        {"s\xCC\x84 k\xCA\xB0"
         "a",
         "s ka", 2, 0},  // a stray mark and a modifier letter dropped
        {"\xDA\xBE\xDB\x95\xD9\x85\xD9\x85\xDB\x95 \xD8\xA6\xD8\xA7\xD8\xAF\xDB\x95\xD9\x85", "hemme adem", 10,
         0},  // the length mark doubles, an opening glottal stop is not written
        {"\xE1\x9E\x81\xE1\x9F\x92\xE1\x9E\x98\xE1\x9F\x82\xE1\x9E\x9A", "???", 0,
         5},  // Khmer: ICU has no transform; its marks go with its letters
    };
    for (const auto& row : table) {
        const auto result = convertText(bytesOf(row.input), with(true, 8));
        EXPECT_EQ(result.bytes, bytesOf(row.output)) << row.input;
        EXPECT_EQ(result.transliterated, row.transliterated) << row.input;
        EXPECT_EQ(result.replaced, row.replaced) << row.input;
    }
}

TEST(TextEncoding, AnsiColourEscapesBecomeColourCodes) {
    const struct {
        const char* input;
        Ansi mode;
        const char* output;
    } table[] = {
        // ls --color=always: bold blue on the viewer's blue goes on black; each line ends
        // in the normal colour and the text opens in it.
        {"\x1B[0m\x1B[01;34mdir\x1B[0m\n\x1B[01;32mrun.sh\x1B[0m\n", Ansi::colour, "~1F~09dir~1F\n~1Arun.sh~1F\n"},
        {"\x1B[0m\x1B[01;34mdir\x1B[0m\n", Ansi::strip, "dir\n"},
        {"a\x1B[31mred\nstill\x1B[m b", Ansi::colour,
         "a~14red~1F\n~14still~1F b"},  // the colour goes on past the line end
        {"\x1B[1mbold\x1B[22m \x1B[4mu\x1B[24m \x1B[7mrev\x1B[27m", Ansi::colour, "~1F~1Ebold~1F ~1Bu~1F ~71rev~1F"},
        {"\x1B[30;47mx\x1B[93;104my\x1B[39;49mz", Ansi::colour, "~1F~70x~1Ey~1Fz"},  // bright backgrounds would blink
        {"\x1B[38;5;196mr\x1B[38;5;21mb\x1B[38;2;250;250;250mw\x1B[48;5;2mg", Ansi::colour, "~1F~14r~01b~1Fw~2Fg~1F"},
        {"\x1B[1;35m~\x1B[0m", Ansi::colour, "~1F~1D~~~1F"},  // with colour codes, the text's tildes stay tildes
        // Other escapes stay, drawn as glyphs; grep's erase to the line end goes.
        {"a\x1B[2Jb\x1B]0;t\x07", Ansi::colour, "a\x1B[2Jb\x1B]0;t\x07"},
        {"\x1B[01;31m\x1B[Kmatch\x1B[m\x1B[K rest", Ansi::colour, "~1F~1Cmatch~1F rest"},
        {"\x1B[9999999999999;31mx", Ansi::colour, "~1F~14x~1F"},
    };
    for (const auto& row : table) {
        TextOptions options = with(true, 8);
        options.ansi = row.mode;
        EXPECT_EQ(convertText(bytesOf(row.input), options).bytes, bytesOf(row.output)) << row.input;
    }
}

TEST(TextEncoding, OverstrikeBecomesColourCodes) {
    const struct {
        const char* input;
        Overstrike mode;
        const char* output;
        std::size_t overstruck;
    } table[] = {
        {"N\bNA\bAME\n", Overstrike::colour, "~1F~1ENA~1FME\n", 2},
        {"_\bf_\bile x\b_", Overstrike::colour, "~1F~1Bfi~1Fle ~1Bx~1F", 3},  // underlined both ways
        {"_\bB\bB!", Overstrike::colour, "~1F~1EB~1F!", 1},                   // bold and underlined
        {"N\bNA\bAME", Overstrike::strip, "NAME", 2},
        {"a\bb \bc\b", Overstrike::colour, "a\bb \bc\b", 0},    // joining nothing: the glyphs stay
        {"\b_\b", Overstrike::colour, "\b_\b", 0},              // cut short at both ends
        {"a\b\ba\n\bb", Overstrike::colour, "a\b\ba\n\bb", 0},  // two backspaces, a line start
        {"x\bx\ny", Overstrike::colour, "~1F~1Ex~1F\ny", 1},    // the colour ends before the line end
        {"x\bx\r\n_\by", Overstrike::colour, "~1F~1Ex~1F\r\n~1By~1F", 2},
        {"~1E ~\b~", Overstrike::colour, "~~1E ~1E~~~1F", 1},           // the text's tildes stay tildes
        {"~1E x", Overstrike::colour, "~~1E x", 0},                     // a colour code alone: a text as it is
        {"B\bBa\tb\n", Overstrike::colour, "~1F~1EB~1Fa      b\n", 1},  // the colour codes take no column
        {"\xD0\x96\b\xD0\x96\xD1\x83\b\xD1\x83", Overstrike::colour, "~1F~1EZhu~1F", 2},  // bold Жу, transliterated
    };
    for (const auto& row : table) {
        TextOptions options = with(true, 8);
        options.overstrike = row.mode;
        const auto result = convertText(bytesOf(row.input), options);
        EXPECT_EQ(result.bytes, bytesOf(row.output)) << row.input;
        EXPECT_EQ(result.overstruck, row.overstruck) << row.input;
    }
    // A code page 437 text has overstrike too.
    EXPECT_EQ(convertText(bytesOf("\x82\b\x82"), with(false, 8, TextInput::cp437)).bytes, bytesOf("~1F~1E\x82~1F"));
}

TEST(TextEncoding, ExpandsTabsToTheNextStop) {
    const struct {
        const char* input;
        // The distance between tab stops; 0 leaves tabs as they are. With 8, "abc" is followed by
        // 5 spaces, and "12345678", already at a stop, by 8 more. The column starts again after a
        // line end.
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
    // In order: two overlong forms, a surrogate, a value above U+10FFFF, a sequence cut short, a
    // lone continuation byte, another cut sequence and a byte UTF-8 never uses.
    for (const char* invalid :
         {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\x80", "\xE2\x82", "\xFF"}) {
        EXPECT_FALSE(decodeUtf8(bytesOf(invalid)).has_value()) << ::testing::PrintToString(invalid);
    }
    // One character of each length, from one byte to four.
    EXPECT_EQ(decodeUtf8(bytesOf("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")), std::u32string(U"a\u00E9\u20AC\U0001F600"));
}

TEST(TextEncoding, EveryByteGoesToUtf8AndBack) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    const std::string utf8 = cp437ToUtf8(all);
    TextOptions options = with(false, 0);
    options.tildes = TildeReading::markup;  // the tilde a byte like any other
    EXPECT_EQ(converted(utf8, options), all);
    EXPECT_EQ(cp437ToUtf8(bytesOf("\t\r\n\f\x01\x7F\xB0")), "\t\r\n\f\u263A\u2302\u2591");
}

TEST(TextEncoding, TitleTextIsTheBarsGlyphsTrimmed) {
    // The bar is 80 zero bytes with the title set in the middle. Zeros and spaces are trimmed at
    // both ends, but the space inside the title stays.
    Bytes bar(80, 0);
    const Bytes title = bytesOf("  Men\x81 \xB0 ");
    std::copy(title.begin(), title.end(), bar.begin() + 30);
    EXPECT_EQ(titleText(bar), "Men\xC3\xBC \xE2\x96\x91");
    EXPECT_EQ(titleText(Bytes(80, 0)), "");
}

TEST(TextEncoding, AFileNameMakesATitle) {
    EXPECT_EQ(titleForName("notes.txt"), bytesOf("notes.txt"));
    // Names follow the rules for text: the dash becomes two hyphens, Cyrillic is transliterated
    // and the emoji becomes "?".
    EXPECT_EQ(titleForName("caf\xC3\xA9 \xE2\x80\x94 \xD0\x96\xD1\x83\xD0\xBA \xF0\x9F\x98\x80~.txt"),
              bytesOf("caf\x82 -- Zhuk ?~.txt"));                    // a title's tilde is no markup
    EXPECT_EQ(titleForName("caf\xE9.txt"), bytesOf("caf\xE9.txt"));  // not UTF-8: code page 437
    // A longer name is cut to 80 bytes, the width of the bar.
    EXPECT_EQ(titleForName(std::string(100, 'n')).size(), 80u);
}

}  // namespace
}  // namespace selfdoc
