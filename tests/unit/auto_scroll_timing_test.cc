// Automatic scrolling measured on the virtual clock: the tick of every one-line scroll of the
// text window and of every drawing of the status bar. The first key is typed when the viewer
// first waits for one, within tick 0; the timed keys count from it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer_run_fixture.hh"

namespace selfdoc {
namespace {

using Ticks = std::vector<std::uint64_t>;
using AutoScrollTiming = ViewerRunTest;

Ticks gapsBetween(const Ticks& ticks, std::size_t from) {
    Ticks gaps;
    for (std::size_t i = from + 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
    return gaps;
}

TEST_F(AutoScrollTiming, AForwardRunStepsAtEachEighthTick) {
    EXPECT_EQ(play(numberedLines(200), "C-s wait:100 Esc"), RunEnd::quit);
    // Esc comes at tick 100; the key test after the step at 96 misses it, the one after 104 ends the run.
    EXPECT_EQ(watched->scrollTicks(), (Ticks{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104}));
    EXPECT_EQ(pc->exitCode(), 0);
}

struct SpeedCase {
    const char* keys;  // typed one tick apart, from tick 1 on: all wait for the key test after the step at 8
    std::uint64_t period;
    friend void PrintTo(const SpeedCase& c, std::ostream* out) { *out << "\"" << c.keys << "\" -> " << c.period; }
};

class AutoScrollSpeed : public ViewerRunTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AutoScrollSpeed, InsHalvesAndDelDoublesThePeriodWithinOneToTwoHundredFiftySixTicks) {
    const SpeedCase& c = GetParam();
    std::string keys = "C-s";
    const std::string speedKeys = c.keys;
    for (std::size_t at = 0; at < speedKeys.size();) {
        const std::size_t end = std::min(speedKeys.find(' ', at), speedKeys.size());
        keys += " wait:1 " + speedKeys.substr(at, end - at);
        at = end + 1;
    }
    keys += " wait:" + std::to_string(4 * c.period + 20) + " x";
    EXPECT_EQ(play(numberedLines(1200), keys), RunEnd::waiting);
    const Ticks& steps = watched->scrollTicks();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], 8u);
    // The new period counts from the step at 8: the next step enters the next block of P ticks.
    EXPECT_EQ(steps[1], 8 + c.period - 8 % c.period);
    for (const std::uint64_t gap : gapsBetween(steps, 1)) EXPECT_EQ(gap, c.period);
}

INSTANTIATE_TEST_SUITE_P(, AutoScrollSpeed,
                         ::testing::Values(SpeedCase{"", 8}, SpeedCase{"Ins", 4}, SpeedCase{"Ins Ins Ins", 1},
                                           SpeedCase{"Ins Ins Ins Ins", 1}, SpeedCase{"Del", 16},
                                           SpeedCase{"Del Del Del Del Del", 256},
                                           SpeedCase{"Del Del Del Del Del Del", 256}, SpeedCase{"Ins Del", 8},
                                           SpeedCase{"Ins Ins Ins Ins Del", 2}));

TEST_F(AutoScrollTiming, SpacePausesAndSpaceGoesOnAtTheSamePeriod) {
    EXPECT_EQ(play(numberedLines(200), "C-s wait:20 Space wait:50 Space wait:30 x"), RunEnd::waiting);
    // The space is seen after the step at 24; the second space at 70 lets the next block, 72, step.
    EXPECT_EQ(watched->scrollTicks(), (Ticks{8, 16, 24, 72, 80, 88, 96, 104}));
}

TEST_F(AutoScrollTiming, InsDuringThePauseEndsTheRunAndTheMainLoopReadsIt) {
    EXPECT_EQ(play(numberedLines(200), "C-s wait:20 Space wait:50 Ins"), RunEnd::waiting);
    EXPECT_EQ(watched->scrollTicks(), (Ticks{8, 16, 24}));
    // The run ended at 70 and the status bar shows where it stopped; Ins, no key of the main
    // loop, was read and dropped.
    EXPECT_EQ(watched->statusBarTicks().back(), 70u);
    EXPECT_EQ(pc->keysWaiting(), 0u);
    EXPECT_EQ(row(1), "line 03");
    EXPECT_NE(row(24).find("Row=0004"), std::string::npos) << row(24);
}

TEST_F(AutoScrollTiming, ABackwardCommandScrollingInEndsAForwardRunAndStartsAtEightTicks) {
    const std::string text = numberedLines(100, [](int i) { return i == 40 ? " ~/B" : ""; });
    EXPECT_EQ(play(text, "C-s wait:1 Ins wait:1 Ins wait:100 x"), RunEnd::waiting);
    const Ticks& steps = watched->scrollTicks();
    // Forward every 2 ticks from 8 until line 40 comes in on row 23 (top line 18, at tick 42);
    // then backward from the next block of 8.
    Ticks expected;
    for (std::uint64_t t = 8; t <= 42; t += 2) expected.push_back(t);
    for (std::uint64_t t = 48; t <= 104; t += 8) expected.push_back(t);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(watched->statusBarTicks(), (Ticks{0, 42, 104}));
    EXPECT_EQ(row(1), "line 10");
}

TEST_F(AutoScrollTiming, AForwardCommandScrollingInDoesNotEndAKeyedForwardRun) {
    const std::string text = numberedLines(100, [](int i) { return i == 30 ? " ~/S" : ""; });
    EXPECT_EQ(play(text, "C-s wait:150 x"), RunEnd::waiting);
    Ticks expected;
    for (std::uint64_t t = 8; t <= 152; t += 8) expected.push_back(t);
    EXPECT_EQ(watched->scrollTicks(), expected);
    // One status bar at the start and one when x ends the run; x set the pending motion to
    // none, so no run starts again and the main loop reads x.
    EXPECT_EQ(watched->statusBarTicks(), (Ticks{0, 152}));
}

TEST_F(AutoScrollTiming, ABackwardCommandAtTheTopRunsAgainAfterEachWaitUntilAKey) {
    EXPECT_EQ(play("~/B at the top\nsecond line\n", "wait:30 Del wait:30 x"), RunEnd::waiting);
    EXPECT_TRUE(watched->scrollTicks().empty());
    // Each run ends when its first step is due; Del (at 30) slows only the run it reaches, the
    // next starts at 8 ticks again; x (at 60) ends the run that starts at 64.
    EXPECT_EQ(watched->statusBarTicks(), (Ticks{0, 8, 16, 24, 32, 48, 56, 64, 64}));
}

}  // namespace
}  // namespace selfdoc
