/*
 * Tests the calls that draw on the screen against its limits, then forwards them unchanged to the
 * virtual PC. A broken limit aborts in checkFailed, so the forwarding after it is not reached. The
 * tests come first because a cell write is judged by the cursor the machine holds before the call.
 * checkScreen_ switches off the tests, not the forwarding.
 */
#include "checked_pc.hh"

#include <string>

#include "fuzz_targets.hh"

namespace selfdoc::fuzz {
namespace {

constexpr int rows = TextVideo::rows;
constexpr int columns = TextVideo::columns;

std::string position(int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

void checkWindow(ScreenWindow window, const char* call, bool wanted) {
    if (!wanted) return;
    // The window's edges are inclusive and count from zero, so row 24 and column 79 are the last
    // that pass. With top no greater than bottom, testing bottom against the limit covers top too,
    // and likewise left and right.
    const bool inside =
        window.top <= window.bottom && window.bottom < rows && window.left <= window.right && window.right < columns;
    if (!inside) {
        checkFailed(std::string(call) + " of a window off the screen: " + position(window.top, window.left) + " to " +
                    position(window.bottom, window.right));
    }
}

}  // namespace

void CheckedPc::scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    checkWindow(window, "scroll up", checkScreen_);
    machine_.scrollWindowUp(window, lines, fillAttribute);
}

void CheckedPc::scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    checkWindow(window, "scroll down", checkScreen_);
    machine_.scrollWindowDown(window, lines, fillAttribute);
}

void CheckedPc::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    // The cursor the BIOS writes at is the machine's; once the program has ended the call
    // is ignored and writes nothing.
    if (checkScreen_ && machine_.ended() == RunEnd::running) {
        const CursorPosition at = machine_.cursor();
        const int first = at.row * columns + at.column;
        if (at.row >= rows || at.column >= columns) {
            checkFailed("a cell written off the screen at " + position(at.row, at.column));
        }
        // A run may go on into the following rows but not past the last cell. From row 24, column
        // 70, first is 1990: 10 cells end exactly at 2000 and pass, 11 fail.
        if (first + count > rows * columns) {
            checkFailed(std::to_string(count) + " cells written from " + position(at.row, at.column) +
                        " run past the screen");
        }
    }
    machine_.writeCharAttribute(character, attribute, count);
}

void CheckedPc::storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
    if (checkScreen_ && machine_.ended() == RunEnd::running) {
        if (segment != machine_.displaySegment()) {
            checkFailed("a cell stored into segment " + std::to_string(segment) + ", not the display's");
        }
        // Each cell takes two bytes, so a cell starts at an even offset; the last one, row 24,
        // column 79, is at 3998.
        if (offset % 2 != 0 || offset >= rows * columns * 2) {
            checkFailed("a cell stored at offset " + std::to_string(offset) + ", off the screen");
        }
    }
    machine_.storeVideoWord(segment, offset, word);
}

}  // namespace selfdoc::fuzz
