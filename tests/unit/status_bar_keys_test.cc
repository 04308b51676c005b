/*
 * Clicks a status bar by column and expects either the key word of the name under that column or
 * nothing. Each case finds a piece of text in a bar, adds an offset and passes the column with the
 * bar as an 80-cell row. Labels after the equals sign, separators, position fields and prose must
 * give no key.
 */
#include "terminal/status_bar_keys.hh"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc {
namespace {

std::array<std::uint8_t, 80> rowOf(const std::string& text) {
    // Cells past the text stay blank, and text past column 80 is cut.
    std::array<std::uint8_t, 80> row{};
    row.fill(' ');
    for (std::size_t k = 0; k < text.size() && k < row.size(); ++k) row[k] = static_cast<std::uint8_t>(text[k]);
    return row;
}

TEST(StatusBarKeys, AClickOnAKeysNameIsThatKey) {
    // The viewer's own bar (arrows as code page 437 bytes) and bars that documents write.
    const std::string own =
        "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0001,Col=001 ";
    const std::string chapters = "F1-F10 or a letter=Chapter  PgDn=Next page  F=Find  Esc=Quit";
    struct Case {
        const std::string& bar;
        std::string under;  // the text the click lands on, found in the bar
        int offset;         // columns into it
        // The BIOS form: scan code in the high byte, ASCII in the low, so 0x1454 is T; keys
        // without a character have 0 there.
        std::optional<KeyWord> key;
    };
    const Case cases[] = {
        {own, "Esc=", 1, 0x011B},
        {own, "Quit", 0, std::nullopt},
        {own, "T=W", 0, 0x1454},
        {own, "F=F", 0, 0x2146},
        {own, "Find", 1, std::nullopt},
        {own, "\x19", 0, 0x5000},
        {own, "\x1B", 0, 0x4B00},
        {own, "PgUp", 3, 0x4900},
        {own, "End", 0, 0x4F00},
        {own, "Row", 1, std::nullopt},
        {own, "0001", 2, std::nullopt},
        {own, ",Col", 0, std::nullopt},
        {chapters, "F10", 2, 0x4400},
        {chapters, "F1-", 0, 0x3B00},
        {chapters, "a let", 0, std::nullopt},
        {chapters, "PgDn=", 0, 0x5100},
        {chapters, "Next", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The first occurrence counts: "PgUp" is at 44, so offset 3 clicks column 47.
        const std::size_t at = c.bar.find(c.under);
        ASSERT_NE(at, std::string::npos) << c.under;
        EXPECT_EQ(statusBarKeyAt(rowOf(c.bar), static_cast<int>(at) + c.offset), c.key) << c.under << " +" << c.offset;
    }
    // The bar fills all 80 columns and ends in a blank, at 79.
    EXPECT_EQ(statusBarKeyAt(rowOf(own), 79), std::nullopt) << "a blank";
    EXPECT_EQ(statusBarKeyAt(rowOf(own), 80), std::nullopt) << "past the bar";
}

}  // namespace
}  // namespace selfdoc
