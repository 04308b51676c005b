#include <gtest/gtest.h>

#include <string>

#include "virtual_pc_fixture.hh"

namespace selfdoc {
namespace {

class VirtualPcVideo : public VirtualPcTest {
protected:
    // The characters of a row, from a column on.
    std::string text(int row, int from = 0, int to = 79) const {
        std::string s;
        for (int c = from; c <= to; ++c) s += static_cast<char>(pc->cell(row, c).character);
        return s;
    }
    // Writes a row's number as its character in every cell, with attribute 0x10 + row.
    void numberRows() {
        for (int row = 0; row < 25; ++row) {
            pc->setCursorPosition({static_cast<std::uint8_t>(row), 0});
            pc->writeCharAttribute(static_cast<std::uint8_t>('A' + row), static_cast<std::uint8_t>(0x10 + row), 80);
        }
    }
    void put(int row, int column, std::string_view s) {
        pc->setCursorPosition({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
        for (const char c : s) pc->teletype(static_cast<std::uint8_t>(c));
    }
};

TEST_F(VirtualPcVideo, StartsBlankInLightGreyWithTheCursorAtTheTopLeft) {
    EXPECT_EQ(pc->cell(0, 0), (TextCell{0x20, 0x07}));
    EXPECT_EQ(pc->cell(24, 79), (TextCell{0x20, 0x07}));
    EXPECT_EQ(pc->cursor(), (CursorPosition{0, 0}));
    EXPECT_EQ(pc->readVideoMode(), 3);
}

TEST_F(VirtualPcVideo, ScrollMovesTheWindowAndFillsWithTheAttribute) {
    const struct {
        bool up;
        std::uint8_t lines;
        // The first character of rows 1 to 5 inside the window (columns 10 to 20) afterwards;
        // ' ' is a fill cell.
        const char* rows;
    } table[] = {
        {true, 1, "CDEF "}, {true, 2, "DEF  "},  {true, 0, "     "},  {true, 5, "     "},
        {true, 9, "     "}, {false, 1, " BCDE"}, {false, 4, "    B"}, {false, 0, "     "},
    };
    for (const auto& [up, lines, rows] : table) {
        numberRows();
        const ScreenWindow window{1, 10, 5, 20};
        if (up) {
            pc->scrollWindowUp(window, lines, 0x4E);
        } else {
            pc->scrollWindowDown(window, lines, 0x4E);
        }
        for (int row = 1; row <= 5; ++row) {
            const char expected = rows[row - 1];
            const std::uint8_t attribute = expected == ' ' ? 0x4E : static_cast<std::uint8_t>(0x10 + expected - 'A');
            for (const int column : {10, 15, 20}) {
                EXPECT_EQ(pc->cell(row, column), (TextCell{static_cast<std::uint8_t>(expected), attribute}))
                    << (up ? "up " : "down ") << int(lines) << " row " << row << " column " << column;
            }
            // Outside the window nothing moves.
            EXPECT_EQ(pc->cell(row, 9).character, 'A' + row);
            EXPECT_EQ(pc->cell(row, 21).character, 'A' + row);
        }
        EXPECT_EQ(text(0, 10, 20), std::string(11, 'A'));
        EXPECT_EQ(text(6, 10, 20), std::string(11, 'G'));
    }
}

TEST_F(VirtualPcVideo, ScrollOfAWindowPastTheScreenIsCutAtItsEdge) {
    numberRows();
    pc->scrollWindowUp({24, 70, 30, 99}, 1, 0x17);
    EXPECT_EQ(text(24), std::string(70, 'Y') + std::string(10, ' '));
    EXPECT_EQ(pc->cell(24, 79).attribute, 0x17);
    pc->scrollWindowUp({5, 50, 4, 60}, 1, 0x17);  // top below bottom: nothing
    EXPECT_EQ(text(4), std::string(80, 'E'));
}

TEST_F(VirtualPcVideo, WriteCharAttributeRepeatsAlongTheRowsAndLeavesTheCursor) {
    pc->setCursorPosition({3, 78});
    pc->writeCharAttribute(0x0D, 0x71, 5);
    EXPECT_EQ(pc->cursor(), (CursorPosition{3, 78}));
    EXPECT_EQ(pc->cell(3, 78), (TextCell{0x0D, 0x71}));  // a CR is a glyph here
    EXPECT_EQ(pc->cell(3, 79), (TextCell{0x0D, 0x71}));
    EXPECT_EQ(pc->cell(4, 2), (TextCell{0x0D, 0x71}));
    EXPECT_EQ(pc->cell(4, 3), (TextCell{0x20, 0x07}));

    pc->setCursorPosition({24, 77});
    pc->writeCharAttribute('x', 0x70, 1000);  // stops at the end of the screen
    EXPECT_EQ(text(24, 76), " xxx");
    EXPECT_EQ(pc->cell(0, 0), (TextCell{0x20, 0x07}));
    EXPECT_EQ(pc->readCursorPosition(), (CursorPosition{24, 77}));
}

TEST_F(VirtualPcVideo, TeletypeKeepsAttributesAndActsOnControlCodes) {
    pc->setCursorPosition({2, 0});
    pc->writeCharAttribute(' ', 0x70, 80);
    put(2, 0, "ab\bc\rZ\a");
    EXPECT_EQ(text(2, 0, 2), "Zc ");
    EXPECT_EQ(pc->cell(2, 0).attribute, 0x70);
    EXPECT_EQ(pc->cursor(), (CursorPosition{2, 1}));
    EXPECT_EQ(pc->bells(), 1u);
    put(2, 0, "\b\n");  // backspace stops at column 0; LF keeps the column
    EXPECT_EQ(pc->cursor(), (CursorPosition{3, 0}));
    put(5, 79, "xy");  // past column 79 onto the next row
    EXPECT_EQ(pc->cell(5, 79).character, 'x');
    EXPECT_EQ(pc->cell(6, 0).character, 'y');
    EXPECT_EQ(pc->cursor(), (CursorPosition{6, 1}));
}

TEST_F(VirtualPcVideo, TeletypePastTheBottomRightScrollsWithTheAttributeOfRow24) {
    numberRows();
    pc->setCursorPosition({24, 0});
    pc->writeCharAttribute('Y', 0x5A, 1);  // the cell the cursor lands on after the wrap
    put(24, 79, "!");
    EXPECT_EQ(pc->cursor(), (CursorPosition{24, 0}));
    EXPECT_EQ(text(0), std::string(80, 'B'));
    EXPECT_EQ(text(23, 0, 2), "Y" + std::string(2, 'Y'));
    EXPECT_EQ(pc->cell(23, 79).character, '!');
    EXPECT_EQ(text(24), std::string(80, ' '));
    EXPECT_EQ(pc->cell(24, 40).attribute, 0x5A);

    // A LF on row 24 scrolls too, filling with the attribute at the cursor's column.
    pc->setCursorPosition({24, 30});
    pc->writeCharAttribute('*', 0x3C, 1);
    put(24, 30, "\n");
    EXPECT_EQ(pc->cursor(), (CursorPosition{24, 30}));
    EXPECT_EQ(pc->cell(23, 30), (TextCell{'*', 0x3C}));
    EXPECT_EQ(pc->cell(24, 0), (TextCell{' ', 0x3C}));
}

TEST_F(VirtualPcVideo, DirectStoreAndBiosWritePutTheSameCellInMemory) {
    pc->setCursorPosition({7, 9});
    pc->writeCharAttribute(0xB2, 0x1E, 1);
    const TextCell viaBios = pc->cell(7, 9);
    const auto biosBytes = std::vector<std::uint8_t>(pc->video().memory().begin(), pc->video().memory().end());

    VirtualPc other(directory);
    other.storeVideoWord(0xB800, (7 * 80 + 9) * 2, 0x1EB2);
    EXPECT_EQ(other.cell(7, 9), viaBios);
    EXPECT_TRUE(std::equal(biosBytes.begin(), biosBytes.end(), other.video().memory().begin()));
    EXPECT_EQ(other.cursor(), (CursorPosition{0, 0}));  // the direct path never moves the cursor

    other.storeVideoWord(0xB000, 0, 0x4F41);       // not the memory of mode 3
    other.storeVideoWord(0xB700, 0x1002, 0x4F42);  // the same address as B800:0002
    other.storeVideoWord(0xB800, 4000, 0x4F43);    // past the shown cells
    EXPECT_EQ(other.cell(0, 0), (TextCell{0x20, 0x07}));
    EXPECT_EQ(other.cell(0, 1), (TextCell{0x42, 0x4F}));
}

TEST_F(VirtualPcVideo, ModeSevenShowsTheMemoryAtB000) {
    pc->setVideoMode(7);
    EXPECT_EQ(pc->readVideoMode(), 7);
    pc->storeVideoWord(0xB800, 0, 0x7041);
    EXPECT_EQ(pc->cell(0, 0).character, 0x20);
    pc->storeVideoWord(0xB000, 0, 0x7041);
    EXPECT_EQ(pc->cell(0, 0), (TextCell{0x41, 0x70}));
}

TEST_F(VirtualPcVideo, CrtStatusBitAlternatesSoThatARetraceWaitEnds) {
    for (const std::uint8_t mode : {3, 7}) {
        pc->setVideoMode(mode);
        const std::uint16_t port = mode == 7 ? 0x03BA : 0x03DA;
        const std::uint64_t before = pc->calls();
        // The direct path's wait: until bit 0 reads 0, then with interrupts off until it reads 1.
        while ((pc->readPort(port) & 1) != 0) {
        }
        pc->disableInterrupts();
        EXPECT_FALSE(pc->interruptsEnabled());
        while ((pc->readPort(port) & 1) == 0) {
        }
        pc->enableInterrupts();
        EXPECT_TRUE(pc->interruptsEnabled());
        EXPECT_LE(pc->calls() - before, 5u);
    }
    EXPECT_EQ(pc->readPort(0x03DA), 0xFF);  // mode 7 has no colour adapter to answer
}

}  // namespace
}  // namespace selfdoc
