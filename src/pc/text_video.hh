#pragma once
// Display page 0 of an 80 x 25 text mode as the BIOS keeps it: the video memory of
// character and attribute bytes, and the cursor. Both output paths of a program meet here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/screen_geometry.hh"
#include "pc/pc.hh"

namespace selfdoc {

struct TextCell {
    std::uint8_t character = 0x20;
    std::uint8_t attribute = 0x07;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

class TextVideo {
public:
    static constexpr int rows = ScreenSize::rows;
    static constexpr int columns = ScreenSize::columns;
    static constexpr std::size_t memorySize = rows * columns * 2;

    // Blank cells in light grey on black, as a mode set leaves them; cursor at the top left.
    TextVideo();

    TextCell cell(int row, int column) const;
    CursorPosition cursor() const { return cursor_; }
    std::span<const std::uint8_t, memorySize> memory() const { return memory_; }

    // INT 10h 02h. The BIOS keeps any position; cells off the screen are never written.
    void setCursor(CursorPosition position) { cursor_ = position; }
    // INT 10h 06h and 07h. A window reaching past the screen is cut at its edge; a count of
    // 0, or one not smaller than the window's height, blanks the window.
    void scrollUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute);
    void scrollDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute);
    // INT 10h 09h: `count` cells from the cursor on along the rows, stopping at the end of
    // the screen; the cursor stays.
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count);
    // INT 10h 0Eh in a text mode. Returns true for BEL, which only sounds. When the output
    // passes the bottom right corner or a LF is written on row 24, the screen scrolls up one
    // line filled with the attribute of the cell where the cursor then stands on row 24
    // (column 0 after a wrap, the current column after a LF), as the IBM BIOS reads it
    // before scrolling.
    bool teletype(std::uint8_t character);
    // A byte store into video memory at an offset of the display's segment; offsets past
    // the 80 x 25 cells are not shown and are dropped.
    void storeByte(std::uint16_t offset, std::uint8_t value);

private:
    std::size_t cellOffset(int row, int column) const { return static_cast<std::size_t>(row * columns + column) * 2; }
    void fill(int row, int left, int right, std::uint8_t attribute);
    void copyRow(int from, int to, int left, int right);
    // direction +1 moves the rows up (06h), -1 down (07h).
    void scroll(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute, int direction);
    void lineFeed();

    std::array<std::uint8_t, memorySize> memory_{};
    CursorPosition cursor_{};
};

}  // namespace selfdoc
