// The cut of a long text into documents: whole lines, each part within what one document
// holds, ended at a page break or a blank line near its end when there is one.

#include "text/text_parts.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selfdoc {
namespace {

std::vector<std::string> cut(const std::string& text, std::uint32_t capacity) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const auto parts = std::get<std::vector<std::span<const std::uint8_t>>>(cutIntoParts(bytes, capacity));
    std::vector<std::string> out;
    for (const auto& part : parts) out.emplace_back(part.begin(), part.end());
    return out;
}

// Lines of ten bytes stored, "Lnn" and padding, each 12 with its table entry.
std::string lines(int first, int count) {
    std::string out;
    for (int n = first; n < first + count; ++n) out += "L" + std::to_string(n + 10) + "-----\r\n";
    return out;
}

TEST(TextParts, FillsEachPartAndPrefersAPageBreakThenABlankLineNearItsEnd) {
    // 24 lines of 12 bytes and the end entry: 290; a capacity of 146 takes 12 lines.
    const std::string plain = lines(0, 24);
    EXPECT_EQ(cut(plain, 146), (std::vector{lines(0, 12), lines(12, 12)}));
    // Within the last eighth (18 bytes, a line) a blank line ends the part.
    const std::string blank = lines(0, 10) + "\r\n" + lines(11, 13);
    EXPECT_EQ(cut(blank, 146)[0], lines(0, 10) + "\r\n");
    // A page break wins over a blank line after it: of the 191 bytes the part could hold,
    // the blank line ends at 179 and the page break at 175, within the last 25.
    const std::string both = lines(0, 14) + "\f\r\n" + "\r\n" + lines(16, 10);
    EXPECT_EQ(cut(both, 200)[0], lines(0, 14) + "\f\r\n");
    // Too far from the end, a blank line is passed over.
    const std::string early = lines(0, 3) + "\r\n" + lines(4, 20);
    EXPECT_EQ(cut(early, 146)[0], lines(0, 3) + "\r\n" + lines(4, 8));
    // "Near its end" is the last eighth, its bound included: six lines and a blank line,
    // then one more line of 12 bytes: of the 90 a part holds, the blank line ends 12 before its
    // end, within a capacity of 96 (an eighth: 12), not of 95 (11).
    const std::string edge = lines(0, 6) + "\r\n" + lines(7, 10);
    EXPECT_EQ(cut(edge, 96)[0], lines(0, 6) + "\r\n");
    EXPECT_EQ(cut(edge, 95)[0], lines(0, 6) + "\r\n" + lines(7, 1));
    // Every part fits, and together they are the text.
    for (const std::string& text : {plain, blank, both, early, edge}) {
        std::string joined;
        for (const std::string& part : cut(text, 146)) {
            EXPECT_LE(storedSize(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size())), 146u);
            joined += part;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST(TextParts, EndsAPartBeforeAHeadingRatherThanAfterTheLastBlankLine) {
    // A changelog: each entry's first line in column one after a blank line, its body and its
    // trailer indented, a blank line between them. Of the 442 bytes a part could hold (an
    // eighth: 55), both blank lines stand near its end; the part ends before the heading, which
    // so opens the next part with its entry.
    const std::string entry = "pkg (2)---\r\n  * fix---\r\n\r\n -- maint-\r\n";
    const std::string text = lines(0, 32) + "\r\n" + entry + lines(40, 10);
    const auto parts = cut(text, 442);
    EXPECT_EQ(parts[0], lines(0, 32) + "\r\n");
    EXPECT_TRUE(parts[1].starts_with("pkg (2)")) << parts[1];
    // A line that starts with a blank is no heading: the last blank line ends the part.
    const std::string indented = lines(0, 32) + "\r\n " + entry.substr(1) + lines(40, 10);
    EXPECT_EQ(cut(indented, 442)[0], lines(0, 32) + "\r\n " + entry.substr(1, 25));
}

TEST(TextParts, ATextThatFitsIsOnePartAndALineThatFitsNoneIsNamed) {
    EXPECT_EQ(cut(lines(0, 3), 146), std::vector{lines(0, 3)});
    EXPECT_EQ(cut("", 146), std::vector<std::string>{""});
    const std::string text = lines(0, 2) + std::string(200, 'x') + "\r\n";
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const auto result = cutIntoParts(bytes, 146);
    ASSERT_TRUE(std::holds_alternative<LineTooLong>(result));
    EXPECT_EQ(std::get<LineTooLong>(result).line, 3u);
    EXPECT_EQ(std::get<LineTooLong>(result).size, 206u);
}

TEST(TextParts, APartTitleCarriesItsNumberAndLeavesRoomForIt) {
    auto title = [](const std::string& t, std::size_t k, std::size_t n) {
        const auto out = partTitle(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), k, n);
        return std::string(out.begin(), out.end());
    };
    EXPECT_EQ(title("Guide", 2, 4), "Guide (2/4)");
    EXPECT_EQ(title("Guide", 1, 1), "Guide");
    EXPECT_EQ(title("", 3, 12), "(3/12)");
    EXPECT_EQ(title(std::string(80, 'T'), 10, 12), std::string(72, 'T') + " (10/12)");
}

}  // namespace
}  // namespace selfdoc
