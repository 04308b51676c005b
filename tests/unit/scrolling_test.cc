// Moving the view: where each navigation key leaves topLine and columnOffset and where the
// main loop goes on, and what a one-line move costs on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "control/viewer.hh"
#include "navigation/scrolling.hh"
#include "viewer_fixture.hh"

namespace selfdoc {
namespace {

using Move = Next (*)(Viewer&);

// One row of the navigation table: the view before a move, the view after it and the main loop's
// next step. The last-page top is the line count minus the 23 text rows, never below 0, so 100
// lines give 77 and 5 lines give 0.
struct MoveCase {
    // Also becomes part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    int lineCount;
    Move move;
    int topBefore;
    // Kept as int but stored in the viewer as a signed 16-bit value, so an offset above 32767 is
    // written here in its negative form, as in 40000 - 65536 = -25536.
    int offsetBefore;
    int topAfter;
    int offsetAfter;
    // Tells how much is redrawn. A key that finds nothing to do at the top returns flagsCheck,
    // while lineForward on the last page still returns statusUpdate although the top line stays
    // put.
    Next next;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in
// failure messages instead of dumping the struct's bytes.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Moves : public ViewerTest, public ::testing::WithParamInterface<MoveCase> {};

// Calls the navigation function directly, without keys or the main loop. For example, pageBack
// from 40 gives 40 - 23 = 17 and from 10 stops at 0; pageForward from 72 stops at 77, and from 90
// it goes back to 77. columnsRight from 1015 stops at 1020.
TEST_P(Moves, LeaveTheViewWhereTheyShould) {
    const MoveCase& c = GetParam();
    Viewer& v = open(lines(c.lineCount));
    v.state.topLine = static_cast<std::int16_t>(c.topBefore);
    v.state.columnOffset = static_cast<std::int16_t>(c.offsetBefore);
    EXPECT_EQ(c.move(v), c.next);
    EXPECT_EQ(v.state.topLine, c.topAfter);
    EXPECT_EQ(v.state.columnOffset, c.offsetAfter);
}

// 100 lines: entries 101, last-page top 77.
INSTANTIATE_TEST_SUITE_P(Navigation, Moves,
                         ::testing::Values(
                             // 23 lines or fewer: the top line stays 0.
                             MoveCase{"PgDnIn23Lines", 23, pageForward, 0, 0, 0, 0, Next::fullRedisplay},
                             MoveCase{"EndIn23Lines", 23, goToEnd, 0, 0, 0, 0, Next::fullRedisplay},
                             MoveCase{"DownIn23Lines", 23, lineForward, 0, 0, 0, 0, Next::statusUpdate},
                             MoveCase{"UpIn23Lines", 23, lineBack, 0, 0, 0, 0, Next::flagsCheck},
                             MoveCase{"EndIn5Lines", 5, goToEnd, 0, 0, 0, 0, Next::fullRedisplay},
                             MoveCase{"PgDnIn22Lines", 22, pageForward, 0, 0, 0, 0, Next::fullRedisplay},
                             MoveCase{"DownIn24Lines", 24, lineForward, 0, 0, 1, 0, Next::statusUpdate},
                             // Paging.
                             MoveCase{"PgUpFrom10", 100, pageBack, 10, 0, 0, 0, Next::fullRedisplay},
                             MoveCase{"PgUpFrom40", 100, pageBack, 40, 60, 17, 60, Next::fullRedisplay},
                             MoveCase{"PgUpAtTop", 100, pageBack, 0, 20, 0, 20, Next::flagsCheck},
                             MoveCase{"PgDnFiveBeforeTheEnd", 100, pageForward, 72, 0, 77, 0, Next::fullRedisplay},
                             MoveCase{"PgDnOnTheLastPage", 100, pageForward, 77, 40, 77, 40, Next::fullRedisplay},
                             MoveCase{"EndFromTheTop", 100, goToEnd, 0, 40, 77, 0, Next::fullRedisplay},
                             // Beyond the last-page top, as a label jump or a find leaves it.
                             MoveCase{"DownBeyondTheLastPage", 100, lineForward, 90, 0, 90, 0, Next::statusUpdate},
                             MoveCase{"PgDnBeyondTheLastPage", 100, pageForward, 90, 0, 77, 0, Next::fullRedisplay},
                             MoveCase{"EndBeyondTheLastPage", 100, goToEnd, 90, 0, 77, 0, Next::fullRedisplay},
                             MoveCase{"UpBeyondTheLastPage", 100, lineBack, 90, 0, 89, 0, Next::statusUpdate},
                             MoveCase{"PgUpBeyondTheLastPage", 100, pageBack, 90, 0, 67, 0, Next::fullRedisplay},
                             MoveCase{"DownAtTheEnd", 100, lineForward, 77, 0, 77, 0, Next::statusUpdate},
                             MoveCase{"DownBeforeTheEnd", 100, lineForward, 76, 0, 77, 0, Next::statusUpdate},
                             MoveCase{"UpAtTop", 100, lineBack, 0, 0, 0, 0, Next::flagsCheck},
                             // Sideways, in steps of 20 up to 1020.
                             MoveCase{"RightFrom1000", 100, columnsRight, 5, 1000, 5, 1020, Next::fullRedisplay},
                             MoveCase{"RightFrom1015", 100, columnsRight, 5, 1015, 5, 1020, Next::fullRedisplay},
                             MoveCase{"RightFrom1020", 100, columnsRight, 5, 1020, 5, 1020, Next::fullRedisplay},
                             MoveCase{"RightFrom980", 100, columnsRight, 0, 980, 0, 1000, Next::fullRedisplay},
                             MoveCase{"RightFrom5000", 100, columnsRight, 0, 5000, 0, 1020, Next::fullRedisplay},
                             // A label jump may leave any byte position of a long line; 40000 is stored as -25536.
                             MoveCase{"RightFrom32760", 100, columnsRight, 0, 32760, 0, 1020, Next::fullRedisplay},
                             MoveCase{"RightFrom40000", 100, columnsRight, 0, 40000 - 65536, 0, 1020,
                                      Next::fullRedisplay},
                             MoveCase{"LeftFrom10", 100, columnsLeft, 0, 10, 0, 0, Next::fullRedisplay},
                             MoveCase{"LeftFrom0", 100, columnsLeft, 0, 0, 0, 0, Next::fullRedisplay},
                             MoveCase{"LeftFrom1015", 100, columnsLeft, 0, 1015, 0, 995, Next::fullRedisplay},
                             // Home: the top line and the first column, from the restart.
                             MoveCase{"Home", 100, goToTop, 50, 40, 0, 0, Next::restart}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Runs the viewer on the text with the keys and logs its screen calls.
class ScreenCalls : public ViewerTest {
protected:
    // The viewer is handed the logging wrapper instead of the machine itself, so its screen calls
    // are recorded on their way to pc. The lambda ignores the Pc it receives for that reason:
    // using it would bypass the log. The keys have to be scripted before the run starts.
    void run(std::string_view text, std::string_view keys) {
        open(text);
        script(keys);
        logging = std::make_unique<LoggingPc>(*pc);
        pc->run([&](Pc&) { return startViewer(*logging, *package); });
    }
    // Counts exact matches of the whole entry, not prefixes, so a scroll has to be given with its
    // rows and its amount.
    static long count(const std::vector<std::string>& calls, std::string_view call) {
        return std::count(calls.begin(), calls.end(), call);
    }
    // Created anew by run and kept as a member so that the log can be read after the viewer has
    // stopped; it is null until then.
    std::unique_ptr<LoggingPc> logging;
};

TEST_F(ScreenCalls, DownScrollsOnceAndDrawsTheIncomingLineAndTheStatusBar) {
    run(lines(40), "Down");
    const auto calls = logging->afterKey(1);
    EXPECT_EQ(count(calls, "scroll up 1-23 by 1"), 1);
    // The scroll has to come first: the incoming line is drawn on row 23, and a later scroll would
    // carry it up to row 22.
    EXPECT_EQ(calls.front(), "scroll up 1-23 by 1");
    EXPECT_EQ(count(calls, "scroll down 1-23 by 0"), 0) << "no clearing";
    EXPECT_EQ(count(calls, "cell"), 7 + 80) << "\"line 23\" and the status bar";
    EXPECT_EQ(row(23).substr(0, 8), "line 23 ");
}

TEST_F(ScreenCalls, UpScrollsOnceAndDrawsTheIncomingLineAndTheStatusBar) {
    run(lines(40), "PgDn Up");
    // Starts from the second key, so the full redisplay that PgDn causes is not counted.
    const auto calls = logging->afterKey(2);
    EXPECT_EQ(calls.front(), "scroll down 1-23 by 1");
    // The total is 177 calls: 1 scroll, 15 for the incoming line and 161 for the status bar. An
    // exact total also catches extra cursor moves, which the cell count below would miss.
    EXPECT_EQ(calls.size(), 1 + 8 + 7 + 1 + 2 * 80) << "scroll, \"line 16\" placed and written, bar";
    EXPECT_EQ(count(calls, "cell"), 7 + 80);
    EXPECT_EQ(row(1).substr(0, 8), "line 16 ");
}

// Both keys return flagsCheck when the top line is already 0, so not even the status bar is
// redrawn, unlike Down at the end in the next test.
TEST_F(ScreenCalls, UpAndPgUpAtTheTopTouchNothing) {
    run(lines(40), "Up PgUp");
    EXPECT_TRUE(logging->afterKey(1).empty());
    EXPECT_TRUE(logging->afterKey(2).empty());
}

TEST_F(ScreenCalls, DownAtTheEndDrawsOnlyTheStatusBar) {
    // End puts the top line at 17, the last-page top, so Down has nowhere to go but still asks for
    // a status update.
    run(lines(40), "End Down");
    const auto calls = logging->afterKey(2);
    // With no scroll and no incoming line, what remains is the bar's own cost of 161 calls, the
    // same share it has in the total for Up.
    EXPECT_EQ(calls.size(), 1 + 2 * 80) << "the hardware cursor, then 80 cells placed and written";
    EXPECT_EQ(calls.front(), "cursor 23 0");
    EXPECT_EQ(count(calls, "cell"), 80);
}

}  // namespace
}  // namespace selfdoc
