#pragma once
// Presents the 80 x 25 text memory on a terminal through a shadow of what the terminal
// shows: only changed cells are sent, the cursor moves only where needed, SGR only when the
// look changes, and a scroll of the text memory becomes a scroll of the terminal.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.hh"
#include "pc/text_video.hh"

namespace selfdoc {

struct PainterOptions {
    bool trueColour = false;          // 24-bit SGR with the VGA palette, else the 16 SGR colours
    bool utf8 = true;                 // glyphs as UTF-8, else ASCII stand-ins
    bool brightByBold = false;        // the Linux console: bright foregrounds through SGR 1
    bool softwareBlink = false;       // the terminal will not blink SGR 5: hide blinking text by phase
    bool synchronizedOutput = false;  // wrap each paint in mode 2026
    bool scrollByIndex = false;       // scroll with LF and RI at the margins (the Linux console), not SU and SD
    bool monochrome = false;          // the look of a mode 7 screen: bright, underline, reverse, no colours
};

class TerminalPainter {
public:
    static constexpr int rows = TextVideo::rows;
    static constexpr int columns = TextVideo::columns;
    using Image = std::array<TextCell, rows * columns>;

    explicit TerminalPainter(PainterOptions options = {}) : options_(options) {}

    const PainterOptions& options() const { return options_; }
    // Mode 2026 found late: only later paints are wrapped, nothing is redrawn.
    void setSynchronizedOutput(bool on) { options_.synchronizedOutput = on; }
    // The terminal's size; the next paint redraws everything.
    void resize(int width, int height);
    // A terminal of 24 rows shows rows 1 to 24: the title bar goes to the window title.
    bool fits() const { return width_ >= columns && height_ >= rows - 1; }
    bool titleInWindow() const { return fits() && height_ == rows - 1; }
    // The terminal row and column (from 0) that show a text memory row and column; on a
    // larger terminal the screen stands centred, the title bar in the window title on 24 rows.
    int terminalRow(int row) const { return row - firstRow() + topMargin(); }
    int terminalColumn(int column) const { return column + leftMargin(); }
    // The text memory cell a terminal cell shows, if it shows one.
    std::optional<CursorPosition> cellAt(int terminalColumn, int terminalRow) const;
    // The terminal shows something else now: the next paint clears it and redraws.
    void invalidate();
    // The terminal state (SGR, cursor, scroll region) is unknown, though the cells still show.
    void forgetModes();

    // Rows top to bottom, the full width, moved `lines` up or down in the text memory with
    // the new rows filled blank in `fillAttribute`. The next paint scrolls the terminal.
    void scrolled(int top, int bottom, int lines, bool up, std::uint8_t fillAttribute);

    // Appends the bytes that make the terminal show `image` with the visible cursor at
    // `cursor` (hidden when it lies off the screen). `blinkPhase` false hides blinking text
    // when the blinking is done here.
    void paint(const Image& image, CursorPosition cursor, bool blinkPhase, std::string& out);

    // Whether the image holds blinking text that the paint must redraw as the phase turns.
    bool blinks(const Image& image) const;

    // The SGR that sets the colours of an attribute, as a command's output should start in.
    std::string attributeSgr(std::uint8_t attribute);

    // Appends a code page 437 glyph as this terminal shows it: UTF-8 or its ASCII stand-in.
    void appendGlyph(std::uint8_t glyph, std::string& out) const;

private:
    // What a cell looks like: blanks differ only by their background.
    struct Look {
        std::uint8_t glyph = 0x20;
        std::uint8_t foreground = 0;
        std::uint8_t background = 0;
        bool blink = false;
        bool blank() const { return glyph == 0x20 || glyph == 0x00 || glyph == 0xFF; }
        bool sameAs(const Look& other) const;
    };
    struct Shown {
        Look look;
        bool known = false;
    };
    struct Scroll {
        int top, bottom, lines;
        bool up;
        std::uint8_t fillAttribute;
    };
    struct Sgr {
        int foreground = -1;  // -1: unknown
        int background = -1;
        bool blink = false;
        bool bold = false;
        bool underline = false;
        bool reverse = false;
    };

    Look lookOf(TextCell cell, bool blinkPhase) const;
    void emitScroll(const Scroll& scroll, const Look& fill, std::string& out);
    // The look a scroll fills its new rows with: their text's colours where they share the
    // fill's background, so that the text after it needs no colour switch.
    Look scrollFill(const Scroll& scroll, const std::array<Look, columns>& incoming) const;
    // Rows that no pending scroll moves may be drawn before the scrolls: when the colours in
    // effect are the ones such a row's changes start in and not the fill's, drawing it first
    // needs one colour switch where the other order needs two (a Down: the status digits,
    // then the line that comes in; the next Down the other way round).
    bool outsideScrolls(int row) const;
    std::optional<int> firstChange(int row, const std::array<Look, columns>& looks) const;
    // True when setting `look` would send nothing.
    bool inEffect(const Look& look);
    void paintRow(int row, const std::array<Look, columns>& looks, std::string& out);
    // Whether rewriting the unchanged cells before `first` costs no more than placing the
    // cursor at `first` does.
    bool rowStartRewriteIsCheaper(int row, int first, const std::array<Look, columns>& looks) const;
    // Whether rewriting the unchanged cells from `column` up to `next`, where the cursor
    // stands, costs no more than moving over them.
    bool stretchRewriteIsCheaper(int row, int column, int next, const std::array<Look, columns>& looks) const;
    // Paints the cells from `column` on: a long enough run of blanks as one erase, else the
    // one cell. Returns the column after them.
    int paintCells(int row, int column, int last, const std::array<Look, columns>& looks, bool rowStart,
                   std::string& out);
    // The shortest bytes that take the cursor to a cell from where it stands, and whether
    // its column is then known exactly; a row's first write (`rowStart`) is placed from an
    // exact column.
    struct Motion {
        std::string bytes;
        bool exact = true;
    };
    Motion motion(int row, int column, bool rowStart) const;
    // The ways to reach a column from the cursor's, each with whether it leaves the column
    // known; `columnTrusted` false when the terminal waits to wrap.
    std::vector<Motion> columnMotions(int column, bool columnTrusted) const;
    // The ways to reach a row from the cursor's that the scroll region allows; on the
    // cursor's own row, the empty one.
    std::vector<std::string> rowMotions(int row) const;
    void moveTo(int row, int column, bool rowStart, std::string& out);
    void setLook(const Look& look, std::string& out);
    void setMonochromeLook(const Look& look, std::string& out);
    // The first text memory row that the terminal shows.
    int firstRow() const { return titleInWindow() ? 1 : 0; }
    // The blank rows above the screen and columns left of it on a larger terminal.
    int topMargin() const { return fits() && height_ > rows ? (height_ - rows) / 2 : 0; }
    int leftMargin() const { return fits() ? (width_ - columns) / 2 : 0; }
    bool centred() const { return topMargin() > 0 || leftMargin() > 0; }
    // The terminal's top and bottom rows, in text memory rows.
    int topTerminalRow() const { return firstRow() - topMargin(); }
    int lastTerminalRow() const { return height_ - 1 + topTerminalRow(); }
    // Appends CUP to a text memory cell.
    void appendPosition(int row, int column, std::string& out) const;
    std::size_t glyphBytes(std::uint8_t glyph) const;
    void appendForeground(int colour, std::string& params) const;
    void appendBackground(int colour, std::string& params) const;
    void clearAll(std::string& out);

    PainterOptions options_;
    int width_ = columns;
    int height_ = rows;
    bool cleared_ = false;      // the terminal was cleared for the present size
    bool sizeMessage_ = false;  // the too-small message is showing
    std::array<Shown, rows * columns> shown_{};
    std::vector<Scroll> scrolls_;
    Sgr sgr_;
    int cursorRow_ = -1;  // where the terminal's cursor stands; -1 unknown; column 80 after the last
    int cursorColumn_ = -1;
    bool cursorExact_ = false;  // known without trusting the widths of non-ASCII glyphs
    int regionTop_ = -1;        // the scroll region set; -1 unknown
    int regionBottom_ = -1;
    int cursorVisible_ = -1;
};

// What a terminal that is not UTF-8 shows for a code page 437 glyph: its letter without
// accents, or an ASCII character of its shape.
char asciiStandIn(std::uint8_t glyph);

// The too-small notice: "needs 80×24, have 70×20".
std::string sizeNotice(int width, int height, bool utf8);

}  // namespace selfdoc
