// The image engine makes the rounds of a wait itself, without the emulator: the PC must see
// the very calls, and the program end in the very state, that running every round gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "control/viewer.hh"
#include "image_engine_test_support.hh"
#include "pc/forwarding_pc.hh"
#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"
#include "temp_directory.hh"

namespace selfdoc {
namespace {

// Every answer of a key test and of a clock read, in order, beside the calls themselves.
class PollLog final : public ForwardingPc {
public:
    using ForwardingPc::ForwardingPc;
    std::vector<std::uint32_t> answers;
    std::optional<KeyWord> peekKey() override {
        const auto key = ForwardingPc::peekKey();
        answers.push_back(key ? 0x10000u | *key : 0u);
        return key;
    }
    std::uint32_t readTickCount() override {
        answers.push_back(ForwardingPc::readTickCount());
        return answers.back();
    }
};

struct WaitRun {
    std::uint8_t exitCode = 0;
    ImageRunCounts counts;
    std::vector<std::uint32_t> answers;
    std::uint64_t calls = 0;
};

WaitRun runWaits(bool recognise, const TempDirectory& dir) {
    VirtualPc machine(dir.path());
    machine.setKeyScript(std::get<std::vector<ScriptedKey>>(parseKeyScript("wait:3 a")));
    PollLog pc(machine);
    DocumentPackage package = packageWithProgram("wait_rounds");
    WaitRun run;
    ImageRunLimits limits;
    limits.recogniseWaits = recognise;
    (void)machine.run([&](Pc&) { return run.exitCode = runImage(pc, package, limits, run.counts); });
    run.answers = pc.answers;
    run.calls = machine.calls();
    return run;
}

TEST(ImageEngineWaits, RoundsMadeWithoutTheEmulatorGiveWhatRunningThemGives) {
    const TempDirectory dir("selfdoc-waits");
    const WaitRun emulated = runWaits(false, dir);
    const WaitRun recognised = runWaits(true, dir);
    EXPECT_EQ(recognised.answers, emulated.answers);
    EXPECT_EQ(recognised.calls, emulated.calls);
    EXPECT_EQ(recognised.exitCode, emulated.exitCode);
    EXPECT_EQ(recognised.counts.registersAtEnd, emulated.counts.registersAtEnd);
    const Registers& end = recognised.counts.registersAtEnd;
    EXPECT_EQ(end.ax, 0x1E61);           // the key the second wait saw
    EXPECT_GT(end.bx, 900);              // the third wait's rounds, each counted in memory
    EXPECT_GT(recognised.calls, 4000u);  // the second wait's rounds, three polls each, for three ticks
    // The first two waits cost their first rounds alone; the third, whose count no round
    // repeats, runs on the emulator throughout.
    EXPECT_LT(recognised.counts.instructions * 2, emulated.counts.instructions);
}

std::vector<std::uint8_t> packed(const std::string& text) {
    const std::string title = "wait";
    return std::get<std::vector<std::uint8_t>>(packDocument(std::vector<std::uint8_t>(text.begin(), text.end()),
                                                            std::vector<std::uint8_t>(title.begin(), title.end())));
}

// A document that scrolls on by itself at its end, and one whose first page goes to the top
// for ever: on the image engine the waits cost a few instructions a tick, not a run of the
// wait loop for each of the virtual PC's 1000 calls a tick (7000 and 8000 instructions a
// tick when the emulator runs them); the calls are the C++ engine's.
TEST(ImageEngineWaits, ALoopingDocumentWaitsWithoutRunningItsWaitLoop) {
    const TempDirectory dir("selfdoc-waits");
    const struct {
        std::string text;
        std::uint64_t instructionsPerTick;
    } documents[] = {
        {"Line 0.\r\nLine 1.\r\nLine 2 scrolls on ~/S\r\nLine 3.\r\n", 200},
        {"Line 0.\r\nLine 1 goes to the top ~/T\r\nLine 2.\r\n", 5000},
    };
    constexpr std::uint64_t ticks = 2000;
    for (const auto& document : documents) {
        auto read = DocumentPackage::read(packed(document.text));
        auto& package = std::get<DocumentPackage>(read);
        VirtualPc native(dir.path()), image(dir.path());
        native.setMaxTicks(ticks);
        image.setMaxTicks(ticks);
        (void)native.run([&](Pc& pc) { return startViewer(pc, package); });
        ImageRunCounts counts;
        (void)image.run([&](Pc& pc) { return runImage(pc, package, ImageRunLimits{}, counts); });
        EXPECT_EQ(image.calls(), native.calls()) << document.text;
        EXPECT_TRUE(std::ranges::equal(image.video().memory(), native.video().memory())) << document.text;
        EXPECT_LT(counts.instructions, ticks * document.instructionsPerTick) << document.text;
    }
}

}  // namespace
}  // namespace selfdoc
