// Lines longer than the viewer reaches, folded into rows that open with the fold mark, and
// joined again for the text out.

#include "text/long_lines.hh"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc {
namespace {

std::string folded(std::string text, std::size_t limit, std::size_t* lines = nullptr) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const std::size_t count = foldLongLines(bytes, limit);
    if (lines) *lines = count;
    return {bytes.begin(), bytes.end()};
}

std::string unfolded(const std::string& stored) {
    const auto out = unfoldedText(std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
    return {out.begin(), out.end()};
}

const std::string mark = "~70\xAF~1F";  // », then the line's own colour again

TEST(LongLines, FoldsAfterTheLastBlankWithinTheLimitOrAtIt) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string folded;
    } table[] = {
        {"short\r\n", 10, "short\r\n"},
        {"aaaa bbbb cccc\r\n", 10, "aaaa bbbb \n" + mark + "ccc\n" + mark + "c\r\n"},
        {"0123456789ABCDEFGHIJ", 15, "0123456789ABCDE\n" + mark + "FGHIJ"},
        // A "~~" is never cut, nor a colour code, and the colour goes on after the mark.
        {"abcdefghi~~x\n", 10, "abcdefghi\n" + mark + "~~x\n"},
        {"abcdefg~4Exyz\n", 10, "abcdefg~4E\n~70\xAF~4Exyz\n"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(folded(row.text, row.limit), row.folded) << row.text;
    }
    std::size_t lines = 0;
    EXPECT_EQ(folded("x\n", 10, &lines), "x\n");
    EXPECT_EQ(lines, 0u);
    folded(std::string(30, 'a') + "\n" + std::string(30, 'b') + "\n", 10, &lines);
    EXPECT_EQ(lines, 2u);
}

TEST(LongLines, TheTextOutJoinsTheRowsAgain) {
    std::string line;
    for (int n = 0; line.size() < 5000; ++n) line += "word" + std::to_string(n) + (n % 7 ? " " : "~~");
    std::string stored = folded(line + "\nnext\n", reachableLineBytes);
    std::string crlf;
    for (const char c : stored) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::size_t longest = 0;
    for (std::size_t at = 0, end; at < crlf.size(); at = end + 2) {
        end = crlf.find("\r\n", at);
        longest = std::max(longest, end - at);
    }
    EXPECT_LE(longest, reachableLineBytes);
    std::string expected;
    for (const char c : line + "\nnext\n") expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The rows are joined; what is left of the folding is the colour codes that move a "~~"
    // off a sideways step, which draw nothing.
    std::string joined = unfolded(crlf);
    for (std::size_t at = 0; (at = joined.find("~1F", at)) != std::string::npos;) joined.erase(at, 3);
    EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace selfdoc
