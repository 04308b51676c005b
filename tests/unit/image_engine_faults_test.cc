// The image engine stops a program that does anything but call the PC's services with a
// message naming what and where; a machine's own stop passes through it unchanged; and
// setting the program up makes no call into the PC.

#include <gtest/gtest.h>

#include <filesystem>

#include "image_engine_test_support.hh"
#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"
#include "temp_directory.hh"

namespace selfdoc {
namespace {

// Each program gets a RecordingPc of its own, so no state carries over between cases. A program
// that ends without an ImageFault gives "" from faultOf and fails the comparison.
TEST(ImageEngineFaults, MessagesNameWhatTheProgramDidAndWhere) {
    struct Case {
        std::string program;
        std::string message;
    };
    // The addresses rest on RecordingPc's default segment 0F00h and on the program's start at
    // offset 0100h: 0F00:0105 is the sixth byte of the program.
    const Case cases[] = {
        {"unknown_interrupt", "INT 13h at 0F00:0102 is not a service of this PC"},
        {"unknown_function", "INT 21h function 2Ah at 0F00:0102 is not a service of this PC"},
        {"invalid_opcode", "an invalid opcode (0F 0B) at 0F00:0101"},
        {"self_jump", "the image hangs: a jump to itself at 0F00:0104"},
        {"halt", "the image halted the processor (HLT) at 0F00:0100"},
        {"port_out", "OUT to port 03D4h at 0F00:0105 is not a service of this PC"},
        {"port_in", "IN from port 0060h at 0F00:0103 is not a service of this PC"},
        {"past_segment_end", "an offset past the end of a segment (general protection fault) at 0F00:0103"},
    };
    for (const Case& c : cases) {
        RecordingPc pc;
        EXPECT_EQ(faultOf(c.program, pc), c.message) << c.program;
    }
}

TEST(ImageEngineFaults, ARunWithoutCallsIntoThePcIsAHang) {
    RecordingPc pc;
    const std::string message = faultOf("busy_loop", pc, ImageRunLimits{10000});
    // Only the start is compared, since the last two digits of the offset depend on where in the
    // loop the 10000th instruction falls.
    EXPECT_TRUE(
        message.starts_with("the image hangs: 10000 instructions without a call to the PC, the last at 0F00:01"))
        << message;
    EXPECT_EQ(pc.calls, std::vector<std::string>{"readVideoMode"});
}

TEST(ImageEngineFaults, AProgramSegmentWithoutRoomBelow640KIsRefused) {
    RecordingPc pc;
    // Segment 9000h begins at 576 KB and its 64 KB end exactly at 640 KB, which leaves nothing for
    // the environment.
    pc.segment = 0x9000;
    EXPECT_EQ(faultOf("halt", pc),
              "the program segment 9000h leaves no room below 640 KB for the program and its environment");
    EXPECT_TRUE(pc.calls.empty());
}

// The third waitKey finds the key queue empty and throws MachineHalted, which must come out of
// runImage as that type and not as an ImageFault.
TEST(ImageEngineMachineStop, AStopFromTheMachinePassesThroughTheEmulatorUnchanged) {
    RecordingPc pc;
    pc.keys = {0x1E61, 0x3062};
    DocumentPackage package = packageWithProgram("wait_key");
    ImageRunCounts counts;
    EXPECT_THROW((void)runImage(pc, package, ImageRunLimits{}, counts), MachineHalted);
    EXPECT_EQ(pc.calls, (std::vector<std::string>{"waitKey", "teletype 61", "waitKey", "teletype 62", "waitKey"}));
    // The counts are filled in through the reference even when the run ends by an exception.
    EXPECT_GT(counts.instructions, 0u);
}

class ImageEngineOnVirtualPc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        directory = temp_.path();
    }
    TempDirectory temp_{"selfdoc-image"};
    std::filesystem::path directory;
};

// Esc ends the program without being echoed, so two characters reach the screen. A call made while
// setting the program up would raise the total above 6.
TEST_F(ImageEngineOnVirtualPc, OnlyTheProgramsOwnCallsCount) {
    VirtualPc pc(directory);
    auto parsed = parseKeyScript("a b Esc");
    pc.setKeyScript(std::get<std::vector<ScriptedKey>>(parsed));
    DocumentPackage package = packageWithProgram("wait_key");
    EXPECT_EQ(pc.run([&](Pc& machine) { return runImage(machine, package); }), RunEnd::quit);
    // Three key waits, two teletypes and the terminate.
    EXPECT_EQ(pc.calls(), 6u);
    EXPECT_EQ(pc.exitCode(), 0);
    EXPECT_EQ(pc.callsAfterExit(), 0u);
    EXPECT_EQ(pc.cell(0, 0).character, 'a');
    EXPECT_EQ(pc.cell(0, 1).character, 'b');
}

// The second wait finds no key left; VirtualPc::run turns that into an end state, so no exception
// reaches the test.
TEST_F(ImageEngineOnVirtualPc, TheKeyScriptUsedUpEndsTheRunAsWaiting) {
    VirtualPc pc(directory);
    auto parsed = parseKeyScript("a");
    pc.setKeyScript(std::get<std::vector<ScriptedKey>>(parsed));
    DocumentPackage package = packageWithProgram("wait_key");
    EXPECT_EQ(pc.run([&](Pc& machine) { return runImage(machine, package); }), RunEnd::waiting);
}

}  // namespace
}  // namespace selfdoc
