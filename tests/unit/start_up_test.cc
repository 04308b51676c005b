// Start-up by video mode: the 80-column text modes run, every other mode ends with the message.

#include <gtest/gtest.h>

#include <string>

#include "viewer_fixture.hh"

namespace selfdoc {
namespace {

// The LoggingPc around the machine is kept here, not in start(), so a test can still read its log
// once the run has ended.
class StartUp : public ViewerTest, public ::testing::WithParamInterface<int> {
protected:
    RunEnd start(int mode, std::string_view keys) {
        open("The document.\n");
        script(keys);
        // The mode must be set before the run, since start-up goes by the mode it finds.
        pc->setVideoMode(static_cast<std::uint8_t>(mode));
        logging = std::make_unique<LoggingPc>(*pc);
        return pc->run([&](Pc&) { return startViewer(*logging, *package); });
    }
    std::unique_ptr<LoggingPc> logging;
};

class WrongVideoMode : public StartUp {};

TEST_P(WrongVideoMode, PrintsTheMessageAndEndsBeforeDrawing) {
    // Esc is scripted so that a key is there to be read; the empty log below shows that it was
    // left alone.
    EXPECT_EQ(start(GetParam(), "Esc"), RunEnd::quit);
    EXPECT_EQ(pc->exitCode(), 0);
    const auto printed = pc->consoleOutput();
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "\aWrong video mode, cannot display text\r\n");
    EXPECT_EQ(pc->bells(), 1u);
    EXPECT_TRUE(logging->log().empty()) << "no key read, no cell drawn, no cursor placed";
    EXPECT_EQ(pc->trace().back(), "20h end program");
}

INSTANTIATE_TEST_SUITE_P(Modes, WrongVideoMode, ::testing::Values(0, 1, 4, 5, 6, 8, 0x13, 0xFF));

class TextVideoMode : public StartUp {};

TEST_P(TextVideoMode, Runs) {
    EXPECT_EQ(start(GetParam(), ""), RunEnd::waiting);
    EXPECT_TRUE(pc->consoleOutput().empty());
    EXPECT_EQ(row(1).substr(0, 13), "The document.");
    // Columns 63 to 79 are the last 17 of the 80-column row, the length of this text with its
    // closing blank.
    EXPECT_EQ(row(24).substr(63), "Row=0001,Col=001 ");
}

INSTANTIATE_TEST_SUITE_P(Modes, TextVideoMode, ::testing::Values(2, 3, 7));

}  // namespace
}  // namespace selfdoc
