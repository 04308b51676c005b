/*
 * Puts characters on the screen by one of two paths, chosen by outputPath in the shared viewer
 * state: BIOS calls, or stores into video memory at directCellOffset. setCursor and writeCell work
 * as a pair on whichever path is current, while scrolling and the hardware cursor use the BIOS on
 * both. The bars are kept as byte arrays, which can be changed first and drawn afterwards.
 */
#include "screen/text_screen.hh"

#include "base/invariant.hh"
#include "base/screen_geometry.hh"

namespace selfdoc {
namespace {

CursorPosition at(int row, int column) { return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)}; }

// Writes the last `width` decimal digits of n, units in the last column.
template <std::size_t N>
void writeDigits(std::array<std::uint8_t, N>& bar, int firstColumn, int width, unsigned n) {
    // Filled from the right, so short numbers get leading zeros: 42 in width 4 becomes 0042.
    for (int c = firstColumn + width - 1; c >= firstColumn; --c) {
        bar[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>('0' + n % 10);
        n /= 10;
    }
}

}  // namespace

TextScreen::TextScreen(Pc& pc, ViewerState& state, const Segment& image) : pc_(pc), state_(state) {
    for (std::size_t c = 0; c < titleBar.size(); ++c)
        titleBar[c] = image.byte(static_cast<layout::Address>(layout::titleBar + c));
    for (std::size_t c = 0; c < statusBar.size(); ++c)
        statusBar[c] = image.byte(static_cast<layout::Address>(layout::statusBar + c));
}

void TextScreen::setCursor(int row, int column) {
    // Every caller places the cursor on the screen; the direct path's offset relies on it.
    SELFDOC_INVARIANT(row >= 0 && row < ScreenSize::rows && column >= 0 && column <= ScreenSize::columns);
    if (state_.outputPath == OutputPath::bios) {
        pc_.setCursorPosition(at(row, column));
    } else {
        // Each cell is two bytes, character then attribute, so row 1, column 0 is at offset 160.
        state_.directCellOffset = static_cast<std::uint16_t>((row * ScreenSize::columns + column) * 2);
    }
}

void TextScreen::writeCell(std::uint8_t character, std::uint8_t attribute) {
    if (state_.outputPath == OutputPath::bios) {
        pc_.writeCharAttribute(character, attribute, 1);
    } else {
        writeDirect(character, attribute);
    }
}

// The store waits for the start of a retrace, so that the adapter's snow stays off the screen.
void TextScreen::writeDirect(std::uint8_t character, std::uint8_t attribute) {
    // Waits out a retrace already under way, so that the second loop catches the start of a fresh
    // one and not the tail of this one.
    while (pc_.readPort(state_.crtStatusPort) & 1) {
    }
    // An interrupt served between the retrace's start and the store could push the store past the
    // retrace.
    pc_.disableInterrupts();
    while (!(pc_.readPort(state_.crtStatusPort) & 1)) {
    }
    // The offset is not advanced, so setCursor must come before each cell.
    pc_.storeVideoWord(state_.videoSegment, state_.directCellOffset,
                       static_cast<std::uint16_t>(attribute << 8 | character));
    pc_.enableInterrupts();
}

void TextScreen::placeHardwareCursor(int row, int column) { pc_.setCursorPosition(at(row, column)); }

void TextScreen::clearTextWindow() {
    // A count of 0 makes the BIOS blank the whole window in the current text colour.
    pc_.scrollWindowDown(textWindow, 0, state_.textAttribute);
    drawTitleBar();
}

void TextScreen::scrollTextWindowUp() { pc_.scrollWindowUp(textWindow, 1, state_.textAttribute); }

void TextScreen::scrollTextWindowDown() { pc_.scrollWindowDown(textWindow, 1, state_.textAttribute); }

void TextScreen::drawTitleBar() {
    for (int c = 0; c < ScreenSize::columns; ++c) {
        setCursor(0, c);
        writeCell(titleBar[static_cast<std::size_t>(c)], Attribute::bar);
    }
}

void TextScreen::drawStatusBar() {
    // Direct drawing does not move the hardware cursor, so there it stays on this cell; on the
    // BIOS path the loop below moves it on.
    placeHardwareCursor(ScreenSize::lastTextRow, 0);
    for (int c = 0; c < ScreenSize::columns; ++c) {
        setCursor(ScreenSize::statusRow, c);
        writeCell(statusBar[static_cast<std::size_t>(c)], Attribute::bar);
    }
}

void TextScreen::updateStatus() {
    if (state_.showPosition) {
        // Shown counting from 1 and cut to the field: topLine 10233 shows as 0234. The digits stay
        // in statusBar when showPosition is turned off.
        writeDigits(statusBar, StatusColumns::rowDigits, 4, static_cast<std::uint16_t>(state_.topLine + 1) % 10000u);
        writeDigits(statusBar, StatusColumns::columnDigits, 3,
                    static_cast<std::uint16_t>(state_.columnOffset + 1) % 1000u);
    }
    drawStatusBar();
}

}  // namespace selfdoc
