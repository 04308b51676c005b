/*
 * Checks that the bytes TerminalPainter sends make a terminal show a given 80 x 25 text image, and
 * that it sends few of them. A test changes an image, tells the painter about scrolls, lets
 * paint() append its output to a string and feeds that string to MiniTerminal, a small emulator
 * whose cells are then compared with the image by expectShows. Painter and emulator both carry
 * state from one paint to the next (cursor, colours, scroll region), so the output must be fed
 * completely and in order. Other tests look at the bytes themselves, for their number or for
 * certain sequences.
 */
#include "terminal/terminal_painter.hh"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

// A terminal as far as the painter drives it: cursor moves, SGR colours, erases, scroll
// regions, LF and RI scrolling, deferred wrap at the right margin, UTF-8 text.
class MiniTerminal {
public:
    // The 0x1000000 bit keeps direct colours apart from the indexes: direct black is 0x1000000,
    // while ANSI black is 0.
    struct Cell {
        char32_t glyph = U' ';
        int foreground = -1;  // -1 default; 0-15 ANSI index; 0x1000000 | rgb
        int background = -1;
        bool blink = false;
        bool bold = false;  // with the 16-colour SGR, bold shows as the bright foreground instead
        bool underline = false;
        bool reverse = false;
    };

    // `wideNonAscii` draws every glyph outside ASCII two cells wide, as some terminals draw
    // the ambiguous-width ones.
    MiniTerminal(int width, int height, bool wideNonAscii = false)
        : width_(width),
          height_(height),
          cells_(static_cast<std::size_t>(width * height)),
          wideNonAscii_(wideNonAscii) {
        // The scroll margins are zero-based and inclusive, so the region starts as the whole
        // screen.
        bottom_ = height - 1;
    }

    // Escape sequences and UTF-8 characters must be complete within one call, since no partial
    // sequence is kept. Cursor, colours, margins and a deferred wrap do carry over to the next
    // call.
    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = escape(bytes, i);
            } else if (b == '\n') {
                // A line feed keeps the column, as on a terminal in raw mode; going to the start
                // of the line takes a carriage return.
                lineFeed();
                ++i;
            } else if (b == '\r') {
                column_ = 0;
                pendingWrap_ = false;
                ++i;
            } else if (b == '\b') {
                column_ = std::max(column_ - 1, 0);
                pendingWrap_ = false;
                ++i;
            } else if (b < 0x20) {
                // Any other control byte fails the test, so characters of the image below 0x20
                // have to arrive as their Unicode glyphs.
                ADD_FAILURE() << "control byte " << int(b);
                ++i;
            } else {
                std::size_t at = i;
                char32_t c = decode(bytes, at);
                i = at;
                put(c);
            }
        }
    }

    const Cell& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * width_ + column)]; }
    int row() const { return row_; }
    int column() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }

private:
    // Takes the length from the lead byte and six bits from each byte that follows, and moves `at`
    // past the character. E2 94 80 gives 2, then 0x94 after masking, then 0x2500. The input must
    // be well-formed UTF-8.
    static char32_t decode(std::string_view s, std::size_t& at) {
        const auto b = static_cast<unsigned char>(s[at]);
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(s[at + k]) & 0x3F);
        at += static_cast<std::size_t>(length);
        return c;
    }

    // An erased or scrolled-in cell takes the colours in effect, not the default ones. The painter
    // therefore has to set the background before it erases or scrolls.
    Cell blank() const { return Cell{U' ', foreground_, background_, false, false, false, reverse_}; }

    // Writes one glyph with the current attributes. After the last column the cursor stays there
    // and only the next glyph wraps, so filling the bottom right cell does not scroll the screen.
    void put(char32_t c) {
        const int cellWidth = wideNonAscii_ && c > 0x7F ? 2 : 1;
        if (pendingWrap_ || column_ + cellWidth > width_) {
            column_ = 0;
            lineFeed();
            pendingWrap_ = false;
        }
        // A wide glyph is stored in its left cell only; the right one keeps what it held before.
        cells_[static_cast<std::size_t>(row_ * width_ + column_)] = {c,     foreground_, background_, blink_,
                                                                     bold_, underline_,  reverse_};
        if (column_ + cellWidth >= width_) {
            column_ = width_ - 1;
            pendingWrap_ = true;
        } else {
            column_ += cellWidth;
        }
    }

    // Copies from the top down, so that each row is read before it is overwritten; scrollDown has
    // to go the other way for the same reason. Both bounds are inclusive.
    void scrollUp(int top, int bottom) {
        for (int r = top; r < bottom; ++r) {
            for (int c = 0; c < width_; ++c) cells_[static_cast<std::size_t>(r * width_ + c)] = at(r + 1, c);
        }
        for (int c = 0; c < width_; ++c) cells_[static_cast<std::size_t>(bottom * width_ + c)] = blank();
    }

    void scrollDown(int top, int bottom) {
        for (int r = bottom; r > top; --r) {
            for (int c = 0; c < width_; ++c) cells_[static_cast<std::size_t>(r * width_ + c)] = at(r - 1, c);
        }
        for (int c = 0; c < width_; ++c) cells_[static_cast<std::size_t>(top * width_ + c)] = blank();
    }

    // Only on the bottom margin does a line feed scroll, and then just the region. With margins 1
    // to 23 on 25 rows, a line feed on row 24 does nothing.
    void lineFeed() {
        if (row_ == bottom_) {
            scrollUp(top_, bottom_);
        } else if (row_ < height_ - 1) {
            ++row_;
        }
    }

    // Handles the sequence that starts at `i` and returns the index of the first byte after it.
    // Anything unknown or cut off fails the test, so a sequence new to the painter must be added
    // here as well.
    std::size_t escape(std::string_view s, std::size_t i) {
        if (i + 1 >= s.size()) {
            ADD_FAILURE() << "cut escape";
            return s.size();
        }
        // Reverse index mirrors lineFeed: on the top margin it scrolls the region down, elsewhere
        // it moves the cursor up one row.
        if (s[i + 1] == 'M') {
            pendingWrap_ = false;
            if (row_ == top_) {
                scrollDown(top_, bottom_);
            } else if (row_ > 0) {
                --row_;
            }
            return i + 2;
        }
        if (s[i + 1] != '[') {
            ADD_FAILURE() << "unknown escape " << s[i + 1];
            return i + 2;
        }
        std::size_t j = i + 2;
        bool privateMode = false;
        if (j < s.size() && s[j] == '?') {
            privateMode = true;
            ++j;
        }
        std::vector<int> params;
        // -1 marks a parameter left empty, so that `p` can tell it from a written 0.
        int value = -1;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
            if (s[j] == ';') {
                params.push_back(value);
                value = -1;
            } else {
                value = (value < 0 ? 0 : value * 10) + (s[j] - '0');
            }
            ++j;
        }
        // The last parameter has no semicolon after it. This also gives a sequence without
        // parameters one empty entry, which makes a bare "m" reset the attributes.
        params.push_back(value);
        if (j >= s.size()) {
            ADD_FAILURE() << "cut CSI";
            return s.size();
        }
        const char final = s[j];
        auto p = [&](std::size_t k, int fallback) {
            return k < params.size() && params[k] >= 0 ? params[k] : fallback;
        };
        // Only mode 25, the visibility of the cursor, has an effect; other private modes are
        // accepted and ignored.
        if (privateMode) {
            if (p(0, 0) == 25) cursorVisible_ = final == 'h';
            return j + 1;
        }
        // Every sequence that gets here cancels a deferred wrap, even a colour change. A glyph
        // after it lands in the last column again instead of on the next row, so a painter that
        // counts on the wrap would fail.
        pendingWrap_ = false;
        switch (final) {
            case 'H':
                // Positions on the wire are one-based and clamped to the screen: "6;11" moves to
                // row 5, column 10.
                row_ = std::min(p(0, 1), height_) - 1;
                column_ = std::min(p(1, 1), width_) - 1;
                break;
            case 'C':
                column_ = std::min(column_ + p(0, 1), width_ - 1);
                break;
            case 'A':
                // The cursor stops at the top margin if it starts on or below it, and otherwise at
                // the top of the screen. Moving down treats the bottom margin the same way.
                row_ = std::max(row_ - p(0, 1), row_ >= top_ ? top_ : 0);
                break;
            case 'B':
                row_ = std::min(row_ + p(0, 1), row_ <= bottom_ ? bottom_ : height_ - 1);
                break;
            case 'D':
                column_ = std::max(column_ - p(0, 1), 0);
                break;
            case 'G':
                column_ = std::min(p(0, 1), width_) - 1;
                break;
            case 'd':
                row_ = std::min(p(0, 1), height_) - 1;
                break;
            case 'X':
                // Erases without moving the cursor and stops at the right edge.
                for (int k = 0; k < p(0, 1) && column_ + k < width_; ++k) {
                    cells_[static_cast<std::size_t>(row_ * width_ + column_ + k)] = blank();
                }
                break;
            case 'K':
                for (int c = column_; c < width_; ++c) cells_[static_cast<std::size_t>(row_ * width_ + c)] = blank();
                break;
            case 'J':
                EXPECT_EQ(p(0, 0), 2);
                for (auto& cell : cells_) cell = blank();
                break;
            case 'S':
                for (int k = 0; k < p(0, 1); ++k) scrollUp(top_, bottom_);
                break;
            case 'T':
                for (int k = 0; k < p(0, 1); ++k) scrollDown(top_, bottom_);
                break;
            case 'r':
                // "2;24" sets the margins to 1 and 23, and without parameters the region is the
                // whole screen. Setting it also moves the cursor home, so the painter must place
                // the cursor anew afterwards.
                top_ = p(0, 1) - 1;
                bottom_ = p(1, height_) - 1;
                row_ = column_ = 0;
                break;
            case 'm':
                sgr(params);
                break;
            default:
                ADD_FAILURE() << "unknown CSI final " << final;
        }
        return j + 1;
    }

    // Applies the parameters from left to right on top of the attributes already in effect; only 0
    // or an empty parameter clears them.
    void sgr(const std::vector<int>& params) {
        for (std::size_t k = 0; k < params.size(); ++k) {
            const int v = params[k] < 0 ? 0 : params[k];
            if (v == 0) {
                foreground_ = background_ = -1;
                blink_ = bold_ = underline_ = reverse_ = false;
            } else if (v == 1) {
                bold_ = true;
            } else if (v == 4) {
                underline_ = true;
            } else if (v == 7) {
                reverse_ = true;
            } else if (v == 5) {
                blink_ = true;
            } else if (v >= 30 && v <= 37) {
                foreground_ = v - 30;
            } else if (v >= 90 && v <= 97) {
                foreground_ = v - 90 + 8;
            } else if (v >= 40 && v <= 47) {
                // Bright backgrounds (100 to 107) end up as failures below, since the tests expect
                // a background from three attribute bits only.
                background_ = v - 40;
            } else if ((v == 38 || v == 48) && k + 4 < params.size() && params[k + 1] == 2) {
                // "48;2;170;85;0" is stored as 0x1AA5500. The four parameters after the 48 belong
                // to it and are skipped, or they would be read as attributes of their own.
                const int rgb = 0x1000000 | params[k + 2] << 16 | params[k + 3] << 8 | params[k + 4];
                (v == 38 ? foreground_ : background_) = rgb;
                k += 4;
            } else {
                ADD_FAILURE() << "unknown SGR " << v;
            }
        }
        // Done after the whole list, so the order of bold and colour does not matter: "1;31" and
        // "31;1" both give 9. A foreground that is already bright or default stays as it is.
        if (bold_ && foreground_ >= 0 && foreground_ < 8) foreground_ += 8;
    }

    int width_, height_;
    std::vector<Cell> cells_;
    bool wideNonAscii_;
    int row_ = 0, column_ = 0, top_ = 0, bottom_ = 0;
    int foreground_ = -1, background_ = -1;
    bool blink_ = false, bold_ = false, underline_ = false, reverse_ = false, pendingWrap_ = false,
         cursorVisible_ = true;
};

// PC attributes hold blue in bit 0 and red in bit 2, ANSI the reverse, so the two bits are
// swapped: 3 (cyan) becomes 6, and 9 (bright blue) becomes 12.
constexpr int pcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// 0xRRGGBB values in the order of the PC attribute. Colour 6 is brown, with half the green that
// the pattern of the others would give.
constexpr int vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                         0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Uses the same encoding as MiniTerminal::Cell, so the results compare directly: blue (1) is 4 as
// an index and 0x10000AA as a direct colour.
int expectedColour(int pc, bool trueColour) { return trueColour ? 0x1000000 | vga[pc] : pcToAnsi[pc]; }

// These bytes have no visible glyph. 0xFF is the no-break space of code page 437, which is why
// expectShows accepts U+00A0 for a blank.
bool blankByte(std::uint8_t c) { return c == 0 || c == 0x20 || c == 0xFF; }

// What a monochrome adapter makes of an attribute.
struct MonochromeLook {
    bool hidden, reverse, underline, bright;
};
// 0x70 gives reverse, 0x00 and 0x10 give hidden text, 0x01 gives underline and 0x09 bright
// underline. Other colours such as 0x1F only keep their brightness, as the background counts just
// in the reverse case.
MonochromeLook monochromeLook(std::uint8_t attribute) {
    const int foreground = attribute & 7;
    const int background = attribute >> 4 & 7;
    const bool reverse = foreground == 0 && background == 7;
    return {foreground == 0 && !reverse, reverse, foreground == 1, (attribute & 8) != 0};
}

// The terminal shows the image: every glyph in its colours, every blank in its background;
// a terminal of 24 rows shows rows 1 to 24 of it.
// A terminal larger than 80 x 25 shows it centred, `top` rows and `left` columns in.
void expectShows(const MiniTerminal& terminal, const TerminalPainter::Image& image, const PainterOptions& options,
                 bool blinkPhase, const std::string& context, int firstRow = 0, int top = 0, int left = 0) {
    // An ASSERT that fails in here ends this function only, not the test that called it.
    for (int row = firstRow; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const TextCell cell = image[static_cast<std::size_t>(row * 80 + column)];
            // With firstRow 1 on a terminal of 24 rows, image row 1 is looked for on terminal row
            // 0; on 120 x 40, image row 0 is on row 7 from column 20.
            const MiniTerminal::Cell& shown = terminal.at(row - firstRow + top, column + left);
            // With software blink the painter itself has to leave out the glyph in the off phase;
            // otherwise the terminal's blink attribute is expected, whatever the phase.
            const bool hidden = (cell.attribute & 0x80) && options.softwareBlink && !blinkPhase;
            const std::string where = context + " at " + std::to_string(row) + "," + std::to_string(column);
            if (options.monochrome) {
                const MonochromeLook look = monochromeLook(cell.attribute);
                // Monochrome output must not set any colour; the look comes from reverse,
                // underline, bold and blink alone.
                ASSERT_EQ(shown.foreground, -1) << where;
                ASSERT_EQ(shown.background, -1) << where;
                ASSERT_EQ(shown.reverse, look.reverse) << where;
                if (blankByte(cell.character) || hidden || look.hidden) {
                    ASSERT_TRUE(shown.glyph == U' ' || shown.glyph == U'\u00A0') << where;
                    ASSERT_FALSE(shown.underline) << where;
                    continue;
                }
                ASSERT_EQ(shown.glyph, cp437ToUnicode(cell.character)) << where;
                ASSERT_EQ(shown.underline, look.underline) << where;
                ASSERT_EQ(shown.bold, look.bright) << where;
                ASSERT_EQ(shown.blink, (cell.attribute & 0x80) && !options.softwareBlink) << where;
                continue;
            }
            // The background is checked before blanks are skipped, because it is visible there
            // too. The foreground of a blank is not compared, which leaves the painter free to
            // save a colour change.
            ASSERT_EQ(shown.background, expectedColour((cell.attribute >> 4) & 7, options.trueColour)) << where;
            if (blankByte(cell.character) || hidden) {
                ASSERT_TRUE(shown.glyph == U' ' || shown.glyph == U'\u00A0') << where;
                continue;
            }
            if (options.utf8) {
                ASSERT_EQ(shown.glyph, cp437ToUnicode(cell.character)) << where;
            } else {
                ASSERT_LT(shown.glyph, 0x7Fu) << where;
            }
            ASSERT_EQ(shown.foreground, expectedColour(cell.attribute & 0x0F, options.trueColour)) << where;
            ASSERT_EQ(shown.blink, (cell.attribute & 0x80) && !options.softwareBlink) << where;
        }
    }
}

TerminalPainter::Image blankImage(std::uint8_t attribute) {
    TerminalPainter::Image image;
    image.fill({0x20, attribute});
    return image;
}

// Scrolls the image the way the text memory would change; the painter learns of it only through
// its own scrolled() call with the same arguments. For rows 1 to 23 and one line up, 22 rows are
// copied, 2 to 1 first and 23 to 22 last, and row 23 is filled. `lines` must not exceed the height
// of the window.
void scrollImage(TerminalPainter::Image& image, int top, int bottom, int lines, bool up, std::uint8_t fill) {
    for (int step = 0; step < bottom - top + 1 - lines; ++step) {
        const int to = up ? top + step : bottom - step;
        const int from = up ? to + lines : to - lines;
        for (int c = 0; c < 80; ++c)
            image[static_cast<std::size_t>(to * 80 + c)] = image[static_cast<std::size_t>(from * 80 + c)];
    }
    for (int k = 0; k < lines; ++k) {
        const int row = up ? bottom - k : top + k;
        for (int c = 0; c < 80; ++c) image[static_cast<std::size_t>(row * 80 + c)] = {0x20, fill};
    }
}

struct PainterSetup {
    PainterOptions options;
    int width, height;
};

TEST(TerminalPainter, KeepsTheTerminalEqualToTextMemoryThroughWritesAndScrolls) {
    const std::vector<PainterSetup> setups = {
        {{}, 80, 25},
        {{.trueColour = true}, 80, 25},
        {{.utf8 = false, .brightByBold = true}, 100, 30},
        {{.softwareBlink = true, .synchronizedOutput = true}, 81, 26},
        {{.scrollByIndex = true}, 80, 25},
        {{}, 80, 24},
        {{.scrollByIndex = true}, 90, 24},
        {{}, 120, 40},
        {{.trueColour = true, .synchronizedOutput = true}, 101, 27},
        {{.monochrome = true}, 80, 25},
        {{.softwareBlink = true, .monochrome = true}, 80, 24},
    };
    for (const PainterSetup& setup : setups) {
        // A fixed seed, set anew for each setup, makes a failing round repeatable.
        std::mt19937 random(2026);
        TerminalPainter painter(setup.options);
        painter.resize(setup.width, setup.height);
        // On 24 rows the first image row is not shown, so the rest moves up by one.
        const int firstRow = setup.height == 24 ? 1 : 0;
        const int top = setup.height > 25 ? (setup.height - 25) / 2 : 0;
        const int left = (setup.width - 80) / 2;
        MiniTerminal terminal(setup.width, setup.height);
        TerminalPainter::Image image = blankImage(0x07);
        for (int round = 0; round < 150; ++round) {
            // The bound is drawn again at each check, which gives between one and six operations.
            // Several scrolls and writes may thus pile up before one paint.
            for (int op = 0; op < 1 + static_cast<int>(random() % 6); ++op) {
                const unsigned kind = random() % 10;
                if (kind < 2) {
                    // Now and then the whole screen, as teletype output past the bottom scrolls it.
                    const bool whole = random() % 8 == 0;
                    const int top = whole ? 0 : 1 + static_cast<int>(random() % 3);
                    const int bottom = whole ? 24 : 20 + static_cast<int>(random() % 4);
                    const int lines = 1 + static_cast<int>(random() % 2);
                    const bool up = random() % 2;
                    // Below 0x80, so that scrolled-in rows do not carry the blink bit.
                    const auto fill = static_cast<std::uint8_t>(random() % 0x80);
                    scrollImage(image, top, bottom, lines, up, fill);
                    painter.scrolled(top, bottom, lines, up, fill);
                } else {
                    const int row = static_cast<int>(random() % 25);
                    const int column = static_cast<int>(random() % 80);
                    const int count = 1 + static_cast<int>(random() % 30);
                    // Three writes in four share one attribute, so the painter also meets long
                    // runs of one colour.
                    const auto attribute = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x1F);
                    for (int k = 0; k < count && column + k < 80; ++k) {
                        const auto character = static_cast<std::uint8_t>(random() % 3 == 0 ? 0x20 : random());
                        image[static_cast<std::size_t>(row * 80 + column + k)] = {character, attribute};
                    }
                }
            }
            const bool phase = random() % 2;
            // Row 25 lies just below the image and stands for a cursor that must be hidden. On a
            // terminal of 24 rows the same holds for row 0.
            const CursorPosition cursor{static_cast<std::uint8_t>(random() % 26),
                                        static_cast<std::uint8_t>(random() % 80)};
            std::string out;
            painter.paint(image, cursor, phase, out);
            terminal.feed(out);
            const std::string context =
                std::to_string(setup.width) + "x" + std::to_string(setup.height) + " round " + std::to_string(round);
            expectShows(terminal, image, setup.options, phase, context, firstRow, top, left);
            if (cursor.row < 25 && cursor.row >= firstRow) {
                ASSERT_TRUE(terminal.cursorVisible());
                ASSERT_EQ(terminal.row(), cursor.row - firstRow + top);
                ASSERT_EQ(terminal.column(), cursor.column + left);
            } else {
                ASSERT_FALSE(terminal.cursorVisible());
            }
            for (int row = 0; row < setup.height; ++row) {
                for (int column = 0; column < setup.width; ++column) {
                    // Outside the centred image the background must stay the default, so an erase
                    // to the end of the line or a scroll in colour must not spill over.
                    if (row >= top && row < top + 25 - firstRow && column >= left && column < left + 80) continue;
                    ASSERT_EQ(terminal.at(row, column).background, -1) << "outside at " << row << "," << column;
                }
            }
        }
    }
}

TEST(TerminalPainter, SendsOnlyWhatChanged) {
    TerminalPainter painter;
    TerminalPainter::Image image = blankImage(0x1F);
    std::string out;
    painter.paint(image, {24, 79}, true, out);
    out.clear();
    painter.paint(image, {24, 79}, true, out);
    EXPECT_EQ(out, "");

    image[5 * 80 + 10] = {'x', 0x1F};
    painter.paint(image, {24, 79}, true, out);
    // Row 5, column 10 is 6;11 on the wire. The blue background is still in effect from the first
    // paint, so only the bright white foreground is sent, and the cursor then returns to its
    // place.
    EXPECT_EQ(out, "\x1B[6;11H\x1B[97mx\x1B[25;80H");

    // Blanks differ only by their background: a space over a blank of another colour
    // that has the same background sends nothing.
    out.clear();
    image[7 * 80 + 3] = {0x00, 0x1E};
    painter.paint(image, {24, 79}, true, out);
    EXPECT_EQ(out, "");
}

TEST(TerminalPainter, TurnsAScrollOfTheTextWindowIntoATerminalScroll) {
    TerminalPainter painter;
    TerminalPainter::Image image = blankImage(0x1F);
    // Each row gets a letter of its own, so a row moved by the wrong distance shows up in the
    // comparison.
    for (int row = 1; row <= 23; ++row) {
        for (int column = 0; column < 60; ++column)
            image[static_cast<std::size_t>(row * 80 + column)] = {static_cast<std::uint8_t>('A' + row), 0x1F};
    }
    MiniTerminal terminal(80, 25);
    std::string out;
    painter.paint(image, {23, 0}, true, out);
    terminal.feed(out);

    scrollImage(image, 1, 23, 1, true, 0x1F);
    painter.scrolled(1, 23, 1, true, 0x1F);
    for (int column = 0; column < 60; ++column) image[23 * 80 + column] = {'z', 0x1F};
    out.clear();
    painter.paint(image, {23, 0}, true, out);
    terminal.feed(out);
    expectShows(terminal, image, {}, true, "after the scroll");
    EXPECT_NE(out.find("\x1B[2;24r"), std::string::npos);
    // Either way of scrolling up is accepted: the scroll sequence, or a line feed on the bottom
    // margin.
    EXPECT_TRUE(out.find("\x1B[S") != std::string::npos || out.find("\x1B[24H\n") != std::string::npos) << out;
    // Writing the 23 rows of 60 letters again would take at least 1380 bytes.
    EXPECT_LT(out.size(), 100u) << "one scroll and one line, not a repaint";

    // The region stays set: the next scroll costs a few bytes more than the line.
    scrollImage(image, 1, 23, 1, true, 0x1F);
    painter.scrolled(1, 23, 1, true, 0x1F);
    out.clear();
    painter.paint(image, {23, 0}, true, out);
    terminal.feed(out);
    expectShows(terminal, image, {}, true, "after a second scroll");
    // The line that comes in is blank this time, so there is no text to send.
    EXPECT_LT(out.size(), 20u);
}

// A Down: a line comes in at the window's bottom and the status bar's row digit changes, in
// two colours. Written in the order that starts in the colours in effect, each Down switches
// colours once (the digit first, then the line; the next Down the line first), not twice.
TEST(TerminalPainter, ADownSwitchesColoursOnce) {
    TerminalPainter painter;
    TerminalPainter::Image image = blankImage(0x1F);
    for (int column = 0; column < 80; ++column) image[static_cast<std::size_t>(24 * 80 + column)] = {'=', 0x70};
    MiniTerminal terminal(80, 25);
    std::string out;
    painter.paint(image, {24, 79}, true, out);
    terminal.feed(out);
    // Several rounds are needed because each one starts in the colours the one before ended in.
    for (int down = 0; down < 4; ++down) {
        SCOPED_TRACE("Down " + std::to_string(down + 1));
        scrollImage(image, 1, 23, 1, true, 0x1F);
        painter.scrolled(1, 23, 1, true, 0x1F);
        for (int column = 0; column < 40; ++column) {
            image[static_cast<std::size_t>(23 * 80 + column)] = {static_cast<std::uint8_t>('a' + down), 0x1F};
        }
        image[24 * 80 + 70] = {static_cast<std::uint8_t>('1' + down), 0x70};
        out.clear();
        painter.paint(image, {24, 79}, true, out);
        terminal.feed(out);
        expectShows(terminal, image, {}, true, "after the Down");
        std::size_t switches = 0;
        for (std::size_t at = out.find("\x1B["); at != std::string::npos; at = out.find("\x1B[", at + 1)) {
            // Parameters are digits and semicolons, so the first of these letters is the final
            // byte; "m" marks a change of attributes.
            const std::size_t end = out.find_first_of("ABCDGHKSXdmr", at + 2);
            if (end != std::string::npos && out[end] == 'm') ++switches;
        }
        EXPECT_EQ(switches, 1u) << out;
    }
}

TEST(TerminalPainter, StartsEveryRowInPlaceWhenGlyphsAreDrawnWide) {
    TerminalPainter painter;
    TerminalPainter::Image image = blankImage(0x1F);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            // 0xC4 is a horizontal line, U+2500, drawn two cells wide here. Eighty of them in one
            // run would spill over the next row, so that row is right only if the painter moves to
            // its start. The last row is plain letters.
            image[static_cast<std::size_t>(row * 80 + column)] = {
                static_cast<std::uint8_t>(row % 2 ? 0xC4 : 'a' + row % 26), 0x1F};
        }
    }
    MiniTerminal terminal(80, 25, true);
    std::string out;
    painter.paint(image, {0, 0}, true, out);
    terminal.feed(out);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(terminal.at(row, 0).glyph, row % 2 ? U'\u2500' : static_cast<char32_t>('a' + row % 26))
            << "row " << row;
    }
}

TEST(TerminalPainter, ShowsTheSizeItNeedsOnATerminalTooSmall) {
    TerminalPainter painter;
    painter.resize(70, 20);
    std::string out;
    painter.paint(blankImage(0x1F), {0, 0}, true, out);
    // The literal is split because the digits after \x97 would otherwise be read as part of the
    // hexadecimal escape. C3 97 is the multiplication sign.
    EXPECT_NE(out.find("needs 80\xC3\x97"
                       "24, have 70\xC3\x97"
                       "20"),
              std::string::npos);
    out.clear();
    painter.paint(blankImage(0x1F), {0, 0}, true, out);
    EXPECT_EQ(out, "") << "the notice is written once";
    painter.resize(80, 25);
    painter.paint(blankImage(0x1F), {0, 0}, true, out);
    EXPECT_NE(out.find("\x1B[2J"), std::string::npos) << "a full repaint once it fits";
    // 24 rows are enough (the title goes to the window title); 23 rows or 79 columns are not.
    for (const auto& [width, height, fits] :
         {std::tuple{80, 24, true}, {200, 24, true}, {80, 23, false}, {79, 24, false}}) {
        painter.resize(width, height);
        EXPECT_EQ(painter.fits(), fits) << width << "x" << height;
        EXPECT_EQ(painter.titleInWindow(), fits && height == 24) << width << "x" << height;
    }
}

TEST(TerminalPainter, BlinksBySgrOrByPhase) {
    TerminalPainter::Image image = blankImage(0x1F);
    // 0x9F is 0x1F with the blink bit set.
    image[0] = {'B', 0x9F};
    TerminalPainter bySgr;
    // blinks() tells whether the image must be painted again when the phase changes. It is false
    // here despite the blinking cell, since the terminal does the blinking.
    EXPECT_FALSE(bySgr.blinks(image));
    std::string out;
    bySgr.paint(image, {0, 0}, false, out);
    EXPECT_NE(out.find(";5m"), std::string::npos);

    TerminalPainter byPhase({.softwareBlink = true});
    EXPECT_TRUE(byPhase.blinks(image));
    MiniTerminal terminal(80, 25);
    out.clear();
    byPhase.paint(image, {0, 0}, true, out);
    terminal.feed(out);
    EXPECT_EQ(terminal.at(0, 0).glyph, U'B');
    out.clear();
    byPhase.paint(image, {0, 0}, false, out);
    terminal.feed(out);
    EXPECT_EQ(terminal.at(0, 0).glyph, U' ');
    // A change of phase may cost only the one cell, not a repaint.
    EXPECT_LT(out.size(), 20u);
}

}  // namespace
}  // namespace selfdoc
