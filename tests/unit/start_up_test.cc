// Start-up by video mode: the 80-column text modes run, every other mode ends with the message.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image_engine/run_image.hh"
#include "package/packer.hh"
#include "pc/forwarding_pc.hh"
#include "pc/key_script.hh"
#include "temp_directory.hh"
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

// The modes the viewer sets, in order, and its calls to the mouse driver.
class ModeSets final : public ForwardingPc {
public:
    using ForwardingPc::ForwardingPc;
    std::vector<int> set;
    std::string mouse;
    void selectVideoMode(std::uint8_t mode) override {
        set.push_back(mode);
        ForwardingPc::selectVideoMode(mode);
    }
    void hideMouseCursor() override {
        mouse += "hide ";
        ForwardingPc::hideMouseCursor();
    }
    void showMouseCursor() override {
        mouse += "show ";
        ForwardingPc::showMouseCursor();
    }
};

// A screen of 43 or 50 lines (EGA, VGA) is set back to 25 rows in the same mode before
// anything is drawn, by both engines alike; 25 rows, and a BIOS that keeps no rows field (0),
// are left alone.
TEST(StartUpRows, AScreenOfMoreThan25RowsIsSetBackTo25InTheSameMode) {
    const TempDirectory dir("selfdoc-rows");
    const std::string text = "The document.\r\n", title = "Rows";
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packDocument(
        std::vector<std::uint8_t>(text.begin(), text.end()), std::vector<std::uint8_t>(title.begin(), title.end()))));
    auto& package = std::get<DocumentPackage>(read);
    const struct {
        int mode;
        int rowsLessOne;
        std::vector<int> set;
    } table[] = {
        {3, 49, {3}}, {3, 42, {3}}, {2, 49, {2}}, {7, 42, {7}}, {3, 24, {}}, {3, 0, {}}, {7, 0, {}},
    };
    for (const auto& row : table) {
        std::uint64_t calls[2] = {};
        for (const bool image : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(row.mode) + ", rows field " + std::to_string(row.rowsLessOne) +
                         (image ? ", image engine" : ", C++ engine"));
            VirtualPc pc(dir.path());
            pc.setVideoMode(static_cast<std::uint8_t>(row.mode));
            pc.setScreenRows(static_cast<std::uint8_t>(row.rowsLessOne));
            ModeSets watched(pc);
            (void)pc.run([&](Pc&) { return image ? runImage(watched, package) : startViewer(watched, package); });
            EXPECT_EQ(watched.set, row.set);
            EXPECT_EQ(pc.videoMode(), row.mode);
            EXPECT_EQ(pc.screenRows(), row.set.empty() ? row.rowsLessOne : 24);
            EXPECT_EQ(pc.cell(1, 0).character, 'T') << "drawn after the mode set";
            calls[image] = pc.calls();
        }
        EXPECT_EQ(calls[0], calls[1]);
    }
}

// A mouse cursor that an earlier program left shown is hidden while the viewer runs and shown
// again as it quits; one left hidden stays hidden; without a driver the viewer calls none.
TEST(StartUpMouse, AShownCursorIsHiddenWhileTheViewerRunsAndShownAgainAfter) {
    const TempDirectory dir("selfdoc-mouse");
    const std::string text = "The document.\r\n", title = "Mouse";
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packDocument(
        std::vector<std::uint8_t>(text.begin(), text.end()), std::vector<std::uint8_t>(title.begin(), title.end()))));
    auto& package = std::get<DocumentPackage>(read);
    const struct {
        std::optional<bool> shown;  // the driver's cursor at the start; none without a driver
        std::string keys;
        std::string calls;
        int cursorAtEnd;
    } table[] = {
        {true, "PgDn", "hide ", -1},      {true, "Esc", "hide show ", 0}, {false, "PgDn", "hide ", -2},
        {false, "Esc", "hide show ", -1}, {std::nullopt, "Esc", "", -1},
    };
    for (const auto& row : table) {
        for (const bool image : {false, true}) {
            SCOPED_TRACE(std::string(row.shown ? (*row.shown ? "shown" : "hidden") : "no driver") + ", " + row.keys +
                         (image ? ", image engine" : ", C++ engine"));
            VirtualPc pc(dir.path());
            if (row.shown) pc.setMouseDriver(*row.shown);
            pc.setKeyScript(std::get<std::vector<ScriptedKey>>(parseKeyScript(row.keys)));
            ModeSets watched(pc);
            (void)pc.run([&](Pc&) { return image ? runImage(watched, package) : startViewer(watched, package); });
            EXPECT_EQ(watched.mouse, row.calls);
            EXPECT_EQ(pc.mouseCursor(), row.cursorAtEnd);
        }
    }
}

}  // namespace
}  // namespace selfdoc
