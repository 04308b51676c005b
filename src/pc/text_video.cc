/*
 * Keeps an 80 x 25 text screen as character and attribute byte pairs and changes it as the BIOS
 * video calls do. Scrolls are built from row copies and blank fills, and teletype output reaches
 * them through lineFeed when it runs off the last row. The cursor may hold a position off the
 * screen, so the writers that start from it check the byte offset against the memory size first.
 */
#include "pc/text_video.hh"

#include <algorithm>
#include <cstring>

namespace selfdoc {

TextVideo::TextVideo() {
    for (std::size_t i = 0; i < memorySize; i += 2) {
        memory_[i] = 0x20;
        memory_[i + 1] = 0x07;
    }
}

TextCell TextVideo::cell(int row, int column) const {
    const std::size_t at = cellOffset(row, column);
    return {memory_[at], memory_[at + 1]};
}

void TextVideo::fill(int row, int left, int right, std::uint8_t attribute) {
    for (int column = left; column <= right; ++column) {
        memory_[cellOffset(row, column)] = 0x20;
        memory_[cellOffset(row, column) + 1] = attribute;
    }
}

void TextVideo::copyRow(int from, int to, int left, int right) {
    // Source and target are different rows, because scroll copies only with a shift of at least 1,
    // so the ranges do not overlap.
    std::memcpy(&memory_[cellOffset(to, left)], &memory_[cellOffset(from, left)],
                static_cast<std::size_t>(right - left + 1) * 2);
}

void TextVideo::scrollUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    scroll(window, lines, fillAttribute, +1);
}

void TextVideo::scrollDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    scroll(window, lines, fillAttribute, -1);
}

// The window is cut at the screen's edge; a count of 0, or one at least the window's height,
// blanks it. Rows move towards the edge the scroll goes to, and the rows left behind are filled.
void TextVideo::scroll(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute, int direction) {
    const int top = window.top;
    const int left = window.left;
    const int bottom = std::min<int>(window.bottom, rows - 1);
    const int right = std::min<int>(window.right, columns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // With the shift equal to the height the copy loops below do not run and the fill covers the
    // whole window.
    const int shift = lines == 0 || lines >= height ? height : lines;
    if (direction > 0) {
        // Going down from the top reads each row before it is overwritten. Rows 0 to 4 with a
        // shift of 2: rows 2, 3, 4 go to 0, 1, 2, then 3 and 4 are filled.
        for (int row = top; row + shift <= bottom; ++row) copyRow(row + shift, row, left, right);
        for (int row = bottom - shift + 1; row <= bottom; ++row) fill(row, left, right, fillAttribute);
    } else {
        // The opposite order for the same reason: the bottom row is written first, from a row not
        // yet changed.
        for (int row = bottom; row - shift >= top; --row) copyRow(row - shift, row, left, right);
        for (int row = top; row < top + shift; ++row) fill(row, left, right, fillAttribute);
    }
}

void TextVideo::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    std::size_t at = static_cast<std::size_t>(cursor_.row * columns + cursor_.column) * 2;
    for (std::uint16_t i = 0; i < count && at < memorySize; ++i, at += 2) {
        memory_[at] = character;
        memory_[at + 1] = attribute;
    }
}

void TextVideo::lineFeed() {
    if (cursor_.row < rows - 1) {
        ++cursor_.row;
        return;
    }
    cursor_.row = rows - 1;
    // The column can be off the screen after setCursor; cell would then read outside the row, so
    // light grey on black is used.
    const std::uint8_t fillAttribute = cursor_.column < columns ? cell(cursor_.row, cursor_.column).attribute : 0x07;
    scrollUp({0, 0, rows - 1, columns - 1}, 1, fillAttribute);
}

bool TextVideo::teletype(std::uint8_t character) {
    switch (character) {
        case 0x07:
            return true;
        case 0x08:
            if (cursor_.column > 0) --cursor_.column;
            return false;
        case 0x0D:
            cursor_.column = 0;
            return false;
        case 0x0A:
            lineFeed();
            return false;
        default:
            break;
    }
    const std::size_t at = static_cast<std::size_t>(cursor_.row * columns + cursor_.column) * 2;
    // Only the character byte changes; the cell keeps its attribute.
    if (at < memorySize) memory_[at] = character;
    if (cursor_.column + 1 >= columns) {
        // Set before lineFeed, which takes the fill attribute from the cursor's column.
        cursor_.column = 0;
        lineFeed();
    } else {
        ++cursor_.column;
    }
    return false;
}

void TextVideo::storeByte(std::uint16_t offset, std::uint8_t value) {
    if (offset < memorySize) memory_[offset] = value;
}

}  // namespace selfdoc
