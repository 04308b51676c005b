// The status update: row and column digits modulo 10000 and 1000, and the bar drawn always.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "viewer_fixture.hh"

namespace selfdoc {
namespace {

// Puts chosen offsets straight into the state of a viewer that has not been started, calls
// updateStatus and reads row 24 back from the virtual screen. The table feeds the parameterised
// test one case at a time. The two plain tests share its fixture, and also check the attribute and
// where the cursor ends up.
struct DigitsCase {
    int topLine;
    int columnOffset;
    std::string fields;  // columns 63 to 79 of row 24
};
void PrintTo(const DigitsCase& c, std::ostream* out) { *out << c.topLine << "/" << c.columnOffset; }

class StatusDigits : public ViewerTest, public ::testing::WithParamInterface<DigitsCase> {};

TEST_P(StatusDigits, ShowTheLineAndColumnModuloTheirWidth) {
    const DigitsCase& c = GetParam();
    Viewer& v = open("one line\n");
    v.state.topLine = static_cast<std::int16_t>(c.topLine);
    v.state.columnOffset = static_cast<std::int16_t>(c.columnOffset);
    v.screen.updateStatus();
    EXPECT_EQ(row(24).substr(63), c.fields);
    EXPECT_EQ(row(24).substr(0, 36), "Esc=Quit,T=Write,F=Find,C=Cont,Keys=");
}

// Offsets count from 0 and the fields from 1, with the sum taken as an unsigned 16-bit number:
// 32767 gives 32768 and shows 2768, 40000 - 65536 gives 40001 and shows 001, and -1 wraps to 0.
INSTANTIATE_TEST_SUITE_P(
    Status, StatusDigits,
    ::testing::Values(DigitsCase{0, 0, "Row=0001,Col=001 "}, DigitsCase{9998, 0, "Row=9999,Col=001 "},
                      DigitsCase{9999, 0, "Row=0000,Col=001 "}, DigitsCase{10000, 0, "Row=0001,Col=001 "},
                      DigitsCase{32767, 0, "Row=2768,Col=001 "}, DigitsCase{-1, 0, "Row=0000,Col=001 "},
                      DigitsCase{0, 980, "Row=0001,Col=981 "}, DigitsCase{0, 999, "Row=0001,Col=000 "},
                      DigitsCase{0, 1000, "Row=0001,Col=001 "}, DigitsCase{0, 1020, "Row=0001,Col=021 "},
                      DigitsCase{0, 40000 - 65536, "Row=0001,Col=001 "}, DigitsCase{0, -1, "Row=0001,Col=000 "}));

// Runs without a parameter, so GetParam must not be called here.
TEST_F(StatusDigits, StayWhileShowPositionIsOffButTheBarIsDrawn) {
    Viewer& v = open("one line\n");
    v.state.topLine = 41;
    v.screen.updateStatus();
    v.state.showPosition = 0;
    v.state.topLine = 99;
    v.state.columnOffset = 20;
    // Zero lines blanks the whole window, so the text and the 0x70 found below can only come from
    // the second update. The digits stay at 41 + 1, not 100.
    pc->scrollWindowDown({24, 0, 24, 79}, 0, 0x17);
    v.screen.updateStatus();
    EXPECT_EQ(row(24).substr(63), "Row=0042,Col=001 ");
    EXPECT_EQ(pc->cell(24, 0).attribute, 0x70);
    EXPECT_EQ(pc->cursor(), (CursorPosition{24, 79}));
}

TEST_F(StatusDigits, TheDirectPathLeavesTheCursorOnRow23) {
    Viewer& v = open("one line\n");
    v.state.outputPath = OutputPath::direct;
    v.state.videoSegment = 0xB800;
    v.state.crtStatusPort = 0x03DA;
    v.screen.updateStatus();
    EXPECT_EQ(row(24).substr(63), "Row=0001,Col=001 ");
    EXPECT_EQ(pc->cell(24, 79).attribute, 0x70);
    EXPECT_EQ(pc->cursor(), (CursorPosition{23, 0}));
}

}  // namespace
}  // namespace selfdoc
