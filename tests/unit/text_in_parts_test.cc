// A text longer than one document reads as one in `play` on both engines: End, PgDn, Down,
// Up, PgUp and Home go across its parts, a find goes through every part and round, the
// go-to-line prompt takes the whole text's numbers, the title and the status bar say where
// in the whole text the view stands; `text` gives the whole text. A 752 KB text and a 10 MB
// one, made here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Numbered lines of words, as a changelog has them, with "zanzibar" only near the end.
std::string wordsText(std::size_t size) {
    static const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta"};
    std::string text;
    std::vector<std::string> lines;
    for (std::size_t n = 1, seed = 7; text.size() < size; ++n) {
        std::string line = "line " + std::to_string(n) + ":";
        seed = seed * 1103515245 + 12345;
        for (std::size_t w = 0; w < 3 + (seed >> 16) % 10; ++w) line += " " + words[(seed >> (w + 3)) % words.size()];
        text += line + "\n";
    }
    const auto last = text.rfind('\n', text.size() - 2);
    const auto third = text.rfind('\n', text.rfind('\n', last - 1) - 1);
    text.insert(text.find('\n', third + 1), " zanzibar");
    return text;
}

std::vector<std::string> rowsOf(const std::string& screen) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < screen.size();) {
        const auto end = screen.find('\n', at);
        rows.push_back(screen.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

std::string lineCount(const std::string& text) { return std::to_string(std::count(text.begin(), text.end(), '\n')); }

class TextInParts : public SelfdocBinaryTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        SelfdocBinaryTest::SetUp();
        text_ = wordsText(GetParam());
        write("long.txt", text_);
    }
    // The screen after the keys, the same on both engines.
    std::vector<std::string> play(const std::string& keys) {
        const Outcome native = run({"play", "--keys", keys, path("long.txt")});
        const Outcome image = run({"play", "--engine", "image", "--keys", keys, path("long.txt")});
        EXPECT_EQ(native.exitCode, 0) << native.err;
        EXPECT_EQ(native.out, image.out) << keys;
        return rowsOf(native.out);
    }
    std::string text_;
};

TEST_P(TextInParts, EndFindAndGoToLineReachEveryPart) {
    const std::string lines = lineCount(text_);
    // End: the last line on row 23, the title with the whole text's lines.
    auto rows = play("End");
    EXPECT_THAT(rows[23], StartsWith("line " + lines + ":"));
    EXPECT_THAT(rows[0], HasSubstr(" of " + lines));
    EXPECT_THAT(rows[24], HasSubstr(lines.size() <= 4 ? "Row=" : "R="));
    // F from the top finds the word only the last part holds; C goes round to it again.
    rows = play("F \"zanzibar\" Enter");
    EXPECT_THAT(rows[1], HasSubstr(" zanzibar"));
    EXPECT_THAT(rows[1], StartsWith("line " + std::to_string(std::stoul(lines) - 2) + ":"));
    EXPECT_EQ(play("F \"zanzibar\" Enter Home C")[1], rows[1]);
    EXPECT_EQ(play("F \"zanzibar\" Enter C")[1], rows[1]);
    // The search goes on from the view: "line 2500:" is found from line 2400, in a later part.
    rows = play("N \"2400\" Enter F \"line 2500:\" Enter");
    EXPECT_THAT(rows[1], StartsWith("line 2500:"));
    // A word nowhere leaves the view where it was.
    EXPECT_EQ(play("N \"2400\" Enter F \"nowhere\" Enter")[1].substr(0, 10), "line 2400:");
    // The go-to-line prompt takes the whole text's numbers: line 2500 stands in the third part.
    rows = play("N \"2500\" Enter");
    EXPECT_THAT(rows[1], StartsWith("line 2500:"));
    // Parts of some 1000 lines: the title's first line is the third part's.
    ASSERT_THAT(rows[0], HasSubstr("lines "));
    EXPECT_GT(std::stoul(rows[0].substr(rows[0].find("lines ") + 6)), 1500u) << rows[0];
    EXPECT_THAT(rows[24], HasSubstr("Row=2500,Col=001"));
    // Any of its numbers, however many digits: the line that holds the word in the last part.
    const std::string nearEnd = std::to_string(std::stoul(lines) - 2);
    rows = play("N \"" + nearEnd + "\" Enter");
    EXPECT_THAT(rows[1], StartsWith("line " + nearEnd + ":"));
    EXPECT_THAT(rows[1], HasSubstr(" zanzibar"));
    // A number past the end is refused: the view stays.
    if (std::stoul(lines) < 9998) {
        EXPECT_THAT(play("N \"2500\" Enter N \"9999\" Enter")[1], StartsWith("line 2500:"));
    }
}

TEST_P(TextInParts, LineAndPageKeysGoOnIntoTheNextPartAndBack) {
    // The title of the first part says where it ends: its last page, then one more Down.
    const auto first = play("");
    const auto dash = first[0].find('-');
    ASSERT_NE(dash, std::string::npos) << first[0];
    const unsigned lastOfFirst = std::stoul(first[0].substr(dash + 1));
    const std::string lastPage = "N \"" + std::to_string(lastOfFirst - 22) + "\" Enter";
    auto rows = play(lastPage);
    EXPECT_THAT(rows[23], StartsWith("line " + std::to_string(lastOfFirst) + ":"));
    for (const std::string key : {"Down", "PgDn"}) {
        rows = play(lastPage + " " + key);
        EXPECT_THAT(rows[1], StartsWith("line " + std::to_string(lastOfFirst + 1) + ":")) << key;
        EXPECT_THAT(rows[0], HasSubstr("lines " + std::to_string(lastOfFirst + 1) + "-")) << key;
        // Up and PgUp from the first line of the second part go back to the last page of the first.
        for (const std::string back : {"Up", "PgUp"}) {
            EXPECT_THAT(play(lastPage + " " + key + " " + back)[23],
                        StartsWith("line " + std::to_string(lastOfFirst) + ":"))
                << key << " " << back;
        }
        EXPECT_EQ(play(lastPage + " " + key + " Home"), first);
    }
    // Within a part the keys do what they always do.
    EXPECT_THAT(play("Down")[1], StartsWith("line 2:"));
    EXPECT_THAT(play("PgDn")[1], StartsWith("line 24:"));
}

TEST_P(TextInParts, TextAndWritingOutGiveTheWholeText) {
    const Outcome r = run({"text", path("long.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == text_) << r.out.size() << " bytes, not " << text_.size();
    // T writes the whole text as stored, from any part, on both engines.
    std::string stored;
    for (const char c : text_) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string engine : {"native", "image"}) {
        const Outcome written = run({"play", "--engine", engine, "--dir", dir_.string(), "--keys",
                                     "N \"2500\" Enter T \"OUT.TXT\" Enter", path("long.txt")});
        EXPECT_EQ(written.exitCode, 0) << written.err;
        EXPECT_TRUE(readText(path("OUT.TXT")) == stored) << engine << ": " << readText(path("OUT.TXT")).size();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextInParts, ::testing::Values(752 * 1024, 10 * 1024 * 1024));

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

// A text that ICU transliterates, in parts: its lines come out once each and in order, as
// its halves do on their own, and End reaches its last line.
TEST_F(SelfdocBinaryTest, ATransliteratedTextInPartsKeepsEveryLine) {
    std::string first;
    std::string second;
    for (int n = 1; n <= 6000; ++n) {
        (n <= 3000 ? first : second) += std::to_string(n) +
                                        " \xD0\xB4\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82 "
                                        "\xD1\x8D\xD0\xBA\xD1\x80\xD0\xB0\xD0\xBD \xE6\x96\x87\xE6\xA1\xA3\n";
    }
    write("whole.txt", first + second);
    write("first.txt", first);
    write("second.txt", second);
    const Outcome whole = run({"text", path("whole.txt")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_TRUE(whole.out == run({"text", path("first.txt")}).out + run({"text", path("second.txt")}).out);
    EXPECT_THAT(run({"play", "--keys", "End", path("whole.txt")}).out, HasSubstr("\n6000 dokument ekran"));
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

// A one-line file longer than a part (minified code): its folded rows go on across the parts,
// the last part ends with its last bytes, and `text` gives it back whole.
TEST_F(SelfdocBinaryTest, AOneLineFileLongerThanAPartGoesOnAcrossItsParts) {
    std::string line;
    for (std::size_t n = 0; line.size() < 92160; ++n) line += "f" + std::to_string(n) + "();";
    write("min.js", line);
    const Outcome text = run({"text", path("min.js")});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_TRUE(text.out == line + "\n") << text.out.size();
    std::string last;
    for (const std::string engine : {"native", "image"}) {
        const Outcome end = run({"play", "--engine", engine, "--keys", "End", path("min.js")});
        EXPECT_EQ(end.exitCode, 0) << end.err;
        const auto rows = rowsOf(end.out);
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_THAT(rows[0], HasSubstr("min.js: lines ")) << engine;
        // The last row is the line's last fold: its bytes stand in the line's last 1100.
        ASSERT_THAT(rows[23], ::testing::StartsWith("\xC2\xBB")) << engine;
        EXPECT_THAT(line.substr(line.size() - 1100), HasSubstr(rows[23].substr(2, 40))) << engine;
        // From the first part's last page, Down goes on into the next part's first row.
        const Outcome down =
            run({"play", "--engine", engine, "--keys", "End Home PgDn PgDn PgDn Down", path("min.js")});
        const auto next = rowsOf(down.out);
        EXPECT_THAT(next[0], ::testing::MatchesRegex(" *min.js: lines [0-9]+-[0-9]+ of [0-9]+ *")) << engine;
        EXPECT_THAT(next[0], ::testing::Not(HasSubstr("lines 1-"))) << engine;
        if (!last.empty()) {
            EXPECT_EQ(down.out, last);
        }
        last = down.out;
    }
}

}  // namespace
}  // namespace selfdoc
