#pragma once
// The 80 x 25 screen of the viewer: title bar on row 0, text window on rows 1 to 23, status bar
// on row 24. Cells are drawn one at a time through the BIOS or straight into video memory.

#include <array>
#include <cstdint>

#include "base/attributes.hh"
#include "control/viewer_state.hh"
#include "pc/pc.hh"

namespace selfdoc {

namespace StatusColumns {
constexpr int helpAreaEnd = 62;   // columns 0 to 62 hold the key help or the document's text
constexpr int rowDigits = 67;     // four digits, 67 to 70
constexpr int columnDigits = 76;  // three digits, 76 to 78
}  // namespace StatusColumns

constexpr ScreenWindow textWindow{1, 0, 23, 79};

class TextScreen {
public:
    TextScreen(Pc& pc, ViewerState& state, const Segment& image);

    // Through the current output path.
    void setCursor(int row, int column);
    void writeCell(std::uint8_t character, std::uint8_t attribute);

    // Always through the BIOS.
    void placeHardwareCursor(int row, int column);
    void clearTextWindow();
    void scrollTextWindowUp();
    void scrollTextWindowDown();

    void drawTitleBar();
    void drawStatusBar();
    void updateStatus();

    // 80 shown bytes and one more, as the document's command fills all 81.
    std::array<std::uint8_t, 81> titleBar{};
    std::array<std::uint8_t, 80> statusBar{};

private:
    void writeDirect(std::uint8_t character, std::uint8_t attribute);

    Pc& pc_;
    ViewerState& state_;
};

}  // namespace selfdoc
