/*
 * Checks the virtual clock, the timing of scripted keys and the ways a run ends. Time comes from
 * the program's calls, 1000 to a tick, and a wait for a timed key jumps ahead, so the results do
 * not depend on the host's speed. The lambdas given to run() play the program. Outside a run the
 * PC can also be called directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "virtual_pc_fixture.hh"

namespace selfdoc {
namespace {

using VirtualPcTime = VirtualPcTest;

TEST_F(VirtualPcTime, TimedKeyReachesAPollTheGivenTicksAfterThePreviousKey) {
    script("C-s wait:40 Esc");
    std::uint64_t pollsUntilEsc = 0;
    const RunEnd end = pc->run([&](Pc& machine) -> std::uint8_t {
        // A key word holds the scan code in its high byte and the character in its low one: 1Fh
        // and 13h for Ctrl-S.
        EXPECT_EQ(machine.waitKey(), 0x1F13);
        const std::uint64_t typedAt = pc->calls();
        while (!machine.peekKey()) {
        }
        pollsUntilEsc = pc->calls() - typedAt;
        EXPECT_EQ(machine.waitKey(), 0x011B);
        machine.terminate(3);
        return 3;
    });
    EXPECT_EQ(end, RunEnd::quit);
    // Each poll is one call, and 40 ticks of 1000 calls make 40,000.
    EXPECT_EQ(pollsUntilEsc, 40'000u);
    EXPECT_EQ(pc->ticksUsed(), 40u);
    EXPECT_EQ(pc->exitCode(), 3);
}

TEST_F(VirtualPcTime, AProgramThatOnlyPollsStillReachesTheTickLimit) {
    script("Esc");  // unmarked: typed only when the program waits for it
    pc->setMaxTicks(50);
    const RunEnd end = pc->run([](Pc& machine) -> std::uint8_t {
        while (!machine.peekKey()) {
        }
        return 0;
    });
    EXPECT_EQ(end, RunEnd::tickLimit);
    EXPECT_EQ(pc->ticksUsed(), 50u);
    // The limit of 50 ticks falls at 50 times 1000 calls, and the run ends from within a poll, so
    // the loop needs no exit of its own.
    EXPECT_EQ(pc->calls(), 50'000u);
    EXPECT_EQ(pc->exitCode(), std::nullopt);
    EXPECT_EQ(pc->keysTyped(), 0u);
}

TEST_F(VirtualPcTime, WaitingJumpsToTheNextTimedKeyAndEndsWhenTheScriptIsUsedUp) {
    script("wait:100 a b");
    pc->setStartTick(1000);
    std::vector<std::uint32_t> ticks;
    const RunEnd end = pc->run([&](Pc& machine) -> std::uint8_t {
        EXPECT_EQ(machine.waitKey(), 0x1E61);
        // The start tick of 1000 plus the wait of 100 gives 1100.
        ticks.push_back(machine.readTickCount());
        EXPECT_EQ(machine.waitKey(), 0x3062);  // unmarked: typed at once, no time passes
        ticks.push_back(machine.readTickCount());
        // With no key left this call does not return; the run ends inside it as waiting.
        machine.waitKey();
        ADD_FAILURE() << "the run goes on after the script is used up";
        return 0;
    });
    EXPECT_EQ(end, RunEnd::waiting);
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1100, 1100}));
    EXPECT_EQ(pc->ended(), RunEnd::waiting);
}

TEST_F(VirtualPcTime, ATimedKeyBeyondTheTickLimitEndsTheWaitAtTheLimit) {
    script("wait:500 Esc");
    pc->setMaxTicks(200);
    EXPECT_EQ(pc->run([](Pc& machine) -> std::uint8_t { return static_cast<std::uint8_t>(machine.waitKey()); }),
              RunEnd::tickLimit);
    // The clock stops at the limit of 200 and does not jump on to 500, where the key was due.
    EXPECT_EQ(pc->ticksUsed(), 200u);
}

TEST_F(VirtualPcTime, KeysTypedAheadWaitInABufferOfFifteen) {
    script(
        "a wait:0 b wait:0 c wait:0 d wait:0 e wait:0 f wait:0 g wait:0 h wait:0 i wait:0 j "
        "wait:0 k wait:0 l wait:0 m wait:0 n wait:0 o wait:0 p wait:0 q");
    std::vector<KeyWord> read;
    pc->run([&](Pc& machine) -> std::uint8_t {
        const KeyWord first = machine.waitKey();  // 'a' typed, and with it every key of wait:0
        read.push_back(first);
        // The buffer took "a" to "o", fifteen keys, and reading "a" left fourteen.
        EXPECT_EQ(pc->keysWaiting(), 14u);
        while (machine.peekKey()) read.push_back(machine.waitKey());
        machine.endProgram();
        return 0;
    });
    ASSERT_EQ(read.size(), 15u);
    EXPECT_EQ(charCode(read[1]), 'b');
    EXPECT_EQ(charCode(read[14]), 'o');
    EXPECT_EQ(pc->keysLost(), 2u);  // 'p' and 'q' found the buffer full
}

TEST_F(VirtualPcTime, PollLeavesTheKeyAndWaitRemovesIt) {
    script("wait:0 x");
    // A key marked wait:0 is due at once, so even the first poll finds it.
    EXPECT_EQ(pc->peekKey(), KeyWord{0x2D78});
    EXPECT_EQ(pc->peekKey(), KeyWord{0x2D78});
    EXPECT_EQ(pc->waitKey(), KeyWord{0x2D78});
    EXPECT_EQ(pc->peekKey(), std::nullopt);
}

TEST_F(VirtualPcTime, TickCountRunsOnCallsAndWrapsAtMidnight) {
    pc->setStartTick(VirtualPc::ticksPerDay - 1);
    EXPECT_EQ(pc->readTickCount(), VirtualPc::ticksPerDay - 1);
    // The read above was call 1 and these bring the count to 999, so the next read is the one that
    // completes a tick.
    for (int i = 0; i < 998; ++i) pc->readVideoMode();
    EXPECT_EQ(pc->readTickCount(), 0u);  // the 1000th call
    // The ticks used do not wrap with the time of day.
    EXPECT_EQ(pc->ticksUsed(), 1u);
}

TEST_F(VirtualPcTime, CallsAfterTheEndAreRecordedAndIgnored) {
    script("q");
    pc->run([](Pc& machine) -> std::uint8_t {
        // Control comes back to the program after this, but the first exit code stands and the
        // three calls below have no effect beyond being recorded.
        machine.terminate(0);
        machine.teletype('x');
        machine.terminate(5);
        // After the end a wait returns 0 at once and leaves the scripted "q" untyped.
        EXPECT_EQ(machine.waitKey(), 0);
        return 0;
    });
    EXPECT_EQ(pc->ended(), RunEnd::quit);
    EXPECT_EQ(pc->exitCode(), 0);
    EXPECT_EQ(pc->callsAfterExit(), 3u);
    EXPECT_EQ(pc->cell(0, 0).character, ' ');
    EXPECT_EQ(pc->keysTyped(), 0u);
    EXPECT_EQ(pc->trace(), (std::vector<std::string>{"4Ch terminate 0", "ignored after exit: 10h 0Eh teletype",
                                                     "ignored after exit: 21h 4Ch terminate 5",
                                                     "ignored after exit: 16h 00h wait for key"}));
}

TEST_F(VirtualPcTime, AProgramReturningWithoutEndingEndsWithItsCode) {
    // The returned value serves as the exit code, and the trace tells this case from a terminate
    // call.
    EXPECT_EQ(pc->run([](Pc&) -> std::uint8_t { return 4; }), RunEnd::quit);
    EXPECT_EQ(pc->exitCode(), 4);
    EXPECT_EQ(pc->trace(), std::vector<std::string>{"program returned 4 without ending"});
}

}  // namespace
}  // namespace selfdoc
