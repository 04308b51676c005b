// The search's edges: a match that ends at its line's CR, the first byte a search from the
// view starts at, and the case folding, which changes only the letters a to z.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "control/viewer.hh"
#include "tools/search.hh"
#include "viewer_fixture.hh"

namespace selfdoc {
namespace {

struct SearchCase {
    const char* name;
    std::string text;
    std::string typed;  // the search field as the reader left it
    int offsetBefore;   // columnOffset when the search starts at the top line, line 0
    int topAfter;       // 0 also when nothing is found: the view stays
    int offsetAfter;
};
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class StartSearch : public ViewerTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(StartSearch, LandsOnTheLineOfTheFirstMatch) {
    const SearchCase& c = GetParam();
    Viewer& v = open(c.text);
    v.state.columnOffset = static_cast<std::int16_t>(c.offsetBefore);
    for (std::size_t i = 0; i < c.typed.size(); ++i) v.searchField[i] = static_cast<std::uint8_t>(c.typed[i]);
    EXPECT_EQ(startSearch(v), Next::fullRedisplay);
    EXPECT_EQ(v.state.topLine, c.topAfter);
    EXPECT_EQ(v.state.columnOffset, c.offsetAfter);
}

const std::string twenty = "01234567890123456789";

INSTANTIATE_TEST_SUITE_P(
    Edges, StartSearch,
    ::testing::Values(SearchCase{"MatchEndingAtTheCr", "-\nends in zebra\nzebra\n", "zebra", 0, 1, 0},
                      SearchCase{"CandidateOneByteIntoTheCr", "-\nends in zebr\nzebra\n", "zebra", 0, 2, 0},
                      SearchCase{"WholeLineIsTheMatch", "-\nzebra\nzebra\n", "zebra", 0, 1, 0},
                      SearchCase{"FirstByteAfterTheViewStart", twenty + "xzebra\nzebra\n", "zebra", 20, 0, 0},
                      SearchCase{"ByteAtTheViewStartPassedOver", twenty + "zebra\n-\nzebra\n", "zebra", 20, 2, 0},
                      SearchCase{"ByteOneWithTheViewAtTheLeft", "xzebra\nzebra\n", "zebra", 0, 0, 0},
                      SearchCase{"NotFoundKeepsTheView", twenty + "zebr\n-\n", "zebra", 20, 0, 20}),
    [](const auto& info) { return std::string(info.param.name); });

struct FoldCase {
    const char* name;
    std::uint8_t typed;
    std::uint8_t inText;
    bool found;
    std::uint8_t fieldAfter;  // what the search leaves in the field
};
void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }

class CaseFolding : public ViewerTest, public ::testing::WithParamInterface<FoldCase> {};

// Line 1 holds the byte alone; a search for the byte typed from line 0 finds it there or not
// at all.
TEST_P(CaseFolding, ChangesOnlyTheLettersAToZ) {
    const FoldCase& c = GetParam();
    Viewer& v = open(std::string("-\n") + static_cast<char>(c.inText) + "\n");
    v.searchField[0] = c.typed;
    (void)startSearch(v);
    EXPECT_EQ(v.state.topLine, c.found ? 1 : 0);
    EXPECT_EQ(v.searchField[0], c.fieldAfter);
}

INSTANTIATE_TEST_SUITE_P(Bytes, CaseFolding,
                         ::testing::Values(FoldCase{"SmallA", 'a', 'A', true, 'A'},
                                           FoldCase{"SmallZ", 'z', 'Z', true, 'Z'},
                                           FoldCase{"CapitalAFindsSmall", 'A', 'a', true, 'A'},
                                           FoldCase{"CapitalZFindsSmall", 'Z', 'z', true, 'Z'},
                                           FoldCase{"BackquoteIsNoAt", '`', '@', false, '`'},
                                           FoldCase{"AtIsNoBackquote", '@', '`', false, '@'},
                                           FoldCase{"BraceIsNoBracket", '{', '[', false, '{'},
                                           FoldCase{"BracketIsNoBrace", '[', '{', false, '['},
                                           FoldCase{"CodePageUmlautStays", 0x84, 0x8E, false, 0x84},
                                           FoldCase{"CodePageCapitalUmlautStays", 0x8E, 0x84, false, 0x8E},
                                           FoldCase{"HighBytesFoldNoLatinWay", 0xE1, 0xC1, false, 0xE1},
                                           FoldCase{"HighByteFindsItself", 0xE1, 0xE1, true, 0xE1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selfdoc
