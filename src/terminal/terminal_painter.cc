/*
 * Turns an image of character and attribute cells into terminal escape sequences, sending only
 * what differs from `shown_`, its model of what the terminal displays. scrolled() shifts that
 * model at once and queues the scroll; the next paint() sends the queued scrolls and then repairs
 * the rows that still differ. Colours, cursor and scrolling region are tracked as well, so that
 * setLook() and moveTo() send few or no bytes. This holds only while nobody else writes to the
 * terminal; after that, forgetModes() or invalidate() must drop the stale state.
 */
#include "terminal/terminal_painter.hh"

#include <algorithm>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

// The VGA palette by PC colour number.
constexpr std::array<std::uint32_t, 16> vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// ASCII stand-ins for a terminal that is not UTF-8, one per byte.
constexpr char asciiStandIns[257] =
    " oo****.#o#oodd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--?\?!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(sizeof asciiStandIns == 257);

// Smallest stretch of blanks worth an erase (ECH) inside a row, and at the end of one.
constexpr int eraseInside = 10;
constexpr int eraseAtEnd = 5;

// The PC has blue in bit 0 and red in bit 2, ANSI the reverse, so the two bits change places. PC 1
// (blue) becomes 4, and PC 12 (light red) becomes 9.
int ansiColour(int pc) { return (pc & 8) | (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

void appendParameter(std::string& params, const std::string& item) {
    if (!params.empty()) params += ';';
    params += item;
}

}  // namespace

char asciiStandIn(std::uint8_t glyph) { return asciiStandIns[glyph]; }

std::string sizeNotice(int width, int height, bool utf8) {
    const std::string times = utf8 ? "\xC3\x97" : "x";
    return "needs 80" + times + "24, have " + std::to_string(width) + times + std::to_string(height);
}

// Between two blanks only the background can be seen, so a difference in colour or blinking causes
// no redraw.
bool TerminalPainter::Look::sameAs(const Look& other) const {
    if (background != other.background) return false;
    if (blank() && other.blank()) return true;
    return glyph == other.glyph && foreground == other.foreground && blink == other.blink;
}

// New dimensions move the margins and the first visible row, so no known cell can be trusted to be
// where it was.
void TerminalPainter::resize(int width, int height) {
    width_ = width;
    height_ = height;
    invalidate();
}

void TerminalPainter::invalidate() {
    // Cleared before forgetModes(), which keeps the known cells as long as `cleared_` is set. With
    // it false they are all forgotten, and the next paint clears the terminal.
    cleared_ = false;
    sizeMessage_ = false;
    forgetModes();
}

// Drops what is known of the terminal's modes but keeps the cells when the screen has been
// cleared. A position of -1 matches no row, so the next move is absolute and the next scroll sets
// its region again.
void TerminalPainter::forgetModes() {
    for (Shown& cell : shown_) cell.known = cleared_ && cell.known;
    scrolls_.clear();
    sgr_ = Sgr{};
    cursorRow_ = cursorColumn_ = -1;
    cursorExact_ = false;
    regionTop_ = regionBottom_ = -1;
    cursorVisible_ = -1;
}

TerminalPainter::Look TerminalPainter::lookOf(TextCell cell, bool blinkPhase) const {
    Look look;
    look.glyph = cell.character == 0 ? 0x20 : cell.character;
    look.foreground = cell.attribute & 0x0F;
    // Only three bits are background, since bit 7 is blinking: 0x1F gives foreground 15 on
    // background 1, and 0x9F the same with blinking.
    look.background = (cell.attribute >> 4) & 0x07;
    if (options_.monochrome) {
        // As the monochrome adapter decodes an attribute: black on light grey is reverse,
        // other black foregrounds hide the text, blue ones underline it, bit 3 brightens.
        const int low = cell.attribute & 0x07;
        // 0x70 is reverse and 0x00 hides its text. 0x01 gives foreground 1 (underlined), 0x09
        // gives 9 (underlined and bright), and 0x07 gives 0 (plain).
        const bool reverse = low == 0 && look.background == 7;
        if (low == 0 && !reverse) look.glyph = 0x20;
        look.background = reverse ? 1 : 0;
        look.foreground = (cell.attribute & 0x08) | (low == 1 ? 1 : 0);
    }
    if ((cell.attribute & 0x80) && !look.blank()) {
        if (!options_.softwareBlink) {
            // The terminal does the blinking itself; with software blinking the glyph is blanked
            // in the off phase instead, and the caller has to paint again at each phase.
            look.blink = true;
        } else if (!blinkPhase) {
            look.glyph = 0x20;
        }
    }
    // One foreground for all blanks, tested after the steps above that may have blanked the glyph.
    if (look.blank()) look.foreground = 0;
    return look;
}

bool TerminalPainter::blinks(const Image& image) const {
    if (!options_.softwareBlink) return false;
    // The on phase is asked for because in the off phase a blinking glyph is already blank and
    // would not be counted.
    return std::any_of(image.begin(), image.end(),
                       [this](TextCell cell) { return (cell.attribute & 0x80) && !lookOf(cell, true).blank(); });
}

void TerminalPainter::scrolled(int top, int bottom, int lines, bool up, std::uint8_t fillAttribute) {
    if (!cleared_ || !fits() || lines <= 0 || top > bottom) return;
    const int height = bottom - top + 1;
    // Nothing of the old text would survive such a scroll, so none is queued; the model stays as
    // it was and the next paint redraws what differs.
    if (lines >= height) return;
    // Rows are copied in the direction that reads each one before it is overwritten. Rows 5 to 10
    // scrolled up by 2 copy 7 to 5, 8 to 6, 9 to 7 and 10 to 8, and rows 10 and 9 are then filled.
    for (int step = 0; step < height - lines; ++step) {
        const int to = up ? top + step : bottom - step;
        const int from = up ? to + lines : to - lines;
        std::copy_n(&shown_[static_cast<std::size_t>(from * columns)], columns,
                    &shown_[static_cast<std::size_t>(to * columns)]);
    }
    const Look fill = lookOf({0x20, fillAttribute}, true);
    for (int k = 0; k < lines; ++k) {
        const int row = up ? bottom - k : top + k;
        for (int column = 0; column < columns; ++column)
            shown_[static_cast<std::size_t>(row * columns + column)] = {fill, true};
    }
    // Rows above the terminal's top never show: what scrolls out of them is drawn anew.
    for (int k = 0; k < firstRow() * columns; ++k) shown_[static_cast<std::size_t>(k)].known = false;
    // The model is now ahead of the terminal, so paint() has to send this before it compares and
    // writes the rows inside the region.
    scrolls_.push_back({top, bottom, lines, up, fillAttribute});
}

void TerminalPainter::clearAll(std::string& out) {
    // The colours are reset before the erase, because many terminals erase with the current
    // background. Resetting the region also homes the cursor; the explicit home makes its place
    // certain.
    out += "\x1B[0m\x1B[r\x1B[H\x1B[2J";
    sgr_ = Sgr{-2, -2, false, false};  // the terminal's default colours
    regionTop_ = topTerminalRow();
    regionBottom_ = lastTerminalRow();
    // The cursor stands at the terminal's top left: the screen's, unless it is centred.
    cursorRow_ = centred() ? -1 : firstRow();
    cursorColumn_ = centred() ? -1 : 0;
    cursorExact_ = !centred();
    // Every cell is drawn anew, blanks too: the terminal's default background need not be the
    // palette's black.
    for (Shown& cell : shown_) cell.known = false;
    scrolls_.clear();
    cleared_ = true;
}

void TerminalPainter::paint(const Image& image, CursorPosition cursor, bool blinkPhase, std::string& out) {
    const std::size_t start = out.size();
    if (options_.synchronizedOutput) out += "\x1B[?2026h";
    // Where the output starts after the opening mark; if nothing is added beyond it, the mark is
    // taken back and an unchanged screen costs no bytes.
    const std::size_t body = out.size();
    if (!fits()) {
        if (!sizeMessage_) {
            clearAll(out);
            out += sizeNotice(width_, height_, options_.utf8);
            sizeMessage_ = true;
            // clearAll() has just set this. Taking it back makes the first paint at a sufficient
            // size clear the notice away.
            cleared_ = false;
            cursorRow_ = cursorColumn_ = -1;
            cursorExact_ = false;
        }
    } else {
        if (!cleared_) clearAll(out);
        std::array<std::array<Look, columns>, rows> looks;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                looks[row][column] = lookOf(image[static_cast<std::size_t>(row * columns + column)], blinkPhase);
            }
        }
        // The look to set for each scroll, chosen from the image row that ends up where its first
        // new line comes in: the bottom row when scrolling up, the top row when scrolling down.
        std::vector<Look> fills;
        for (const Scroll& scroll : scrolls_)
            fills.push_back(scrollFill(scroll, looks[scroll.up ? scroll.bottom : scroll.top]));
        std::array<bool, rows> painted{};
        // A scroll that needs other colours would replace the current ones. Rows that begin with
        // the current colours are therefore painted first, which can save switching back. Only
        // rows outside every queued scroll qualify, since the others are still to be moved.
        if (!fills.empty() && !inEffect(fills.front())) {
            for (int row = firstRow(); row < rows; ++row) {
                if (!outsideScrolls(row)) continue;
                const auto first = firstChange(row, looks[row]);
                if (first && inEffect(looks[row][*first])) {
                    paintRow(row, looks[row], out);
                    painted[row] = true;
                }
            }
        }
        // In the order they were recorded, as the model was shifted in that order.
        for (std::size_t k = 0; k < scrolls_.size(); ++k) emitScroll(scrolls_[k], fills[k], out);
        scrolls_.clear();
        for (int row = firstRow(); row < rows; ++row) {
            if (!painted[row]) paintRow(row, looks[row], out);
        }
        // A cursor in a row cut off at the top, or beyond the screen, is hidden and not moved.
        const bool onScreen = cursor.row >= firstRow() && cursor.row < rows && cursor.column < columns;
        if (onScreen && (cursorRow_ != cursor.row || cursorColumn_ != cursor.column)) {
            moveTo(cursor.row, cursor.column, false, out);
        }
        if (cursorVisible_ != static_cast<int>(onScreen)) {
            out += onScreen ? "\x1B[?25h" : "\x1B[?25l";
            cursorVisible_ = onScreen;
        }
    }
    // Nothing changed, so the opening mark goes too.
    if (out.size() == body) {
        out.resize(start);
    } else if (options_.synchronizedOutput) {
        out += "\x1B[?2026l";
    }
}

// The colours of the text that comes in go with the fill, when they share its background.
TerminalPainter::Look TerminalPainter::scrollFill(const Scroll& scroll,
                                                  const std::array<Look, columns>& incoming) const {
    Look fill = lookOf({0x20, scroll.fillAttribute}, true);
    for (const Look& look : incoming) {
        if (look.blank()) continue;
        if (look.background == fill.background && !look.blink) {
            // The glyph itself is not written. It makes the fill count as text, so that setLook()
            // sets the foreground as well and the incoming text can follow without a colour
            // change.
            fill.glyph = look.glyph;
            fill.foreground = look.foreground;
        }
        // Only the first visible cell decides, as it is the first one to be written in the new
        // row.
        break;
    }
    return fill;
}

bool TerminalPainter::outsideScrolls(int row) const {
    return std::none_of(scrolls_.begin(), scrolls_.end(),
                        [row](const Scroll& s) { return row >= s.top && row <= s.bottom; });
}

std::optional<int> TerminalPainter::firstChange(int row, const std::array<Look, columns>& looks) const {
    const Shown* shown = &shown_[static_cast<std::size_t>(row * columns)];
    for (int column = 0; column < columns; ++column) {
        if (!shown[column].known || !shown[column].look.sameAs(looks[column])) return column;
    }
    return std::nullopt;
}

// A trial run: setLook() writes to a scratch string and `sgr_` is restored, so neither the
// terminal nor the state changes. No bytes means the look is already set.
bool TerminalPainter::inEffect(const Look& look) {
    const Sgr before = sgr_;
    std::string bytes;
    setLook(look, bytes);
    sgr_ = before;
    return bytes.empty();
}

void TerminalPainter::emitScroll(const Scroll& whole, const Look& fill, std::string& out) {
    // The rows above the terminal's top are not on it: the region starts at its top.
    Scroll scroll = whole;
    scroll.top = std::max(scroll.top, firstRow());
    if (scroll.top > scroll.bottom) return;
    // Consecutive scrolls of one region set it only once; it stays in force after the paint, and
    // rowMotions() has to respect it.
    if (regionTop_ != scroll.top || regionBottom_ != scroll.bottom) {
        out += "\x1B[";
        appendNumber(out, terminalRow(scroll.top) + 1);
        out += ';';
        appendNumber(out, terminalRow(scroll.bottom) + 1);
        out += 'r';
        regionTop_ = scroll.top;
        regionBottom_ = scroll.bottom;
        // Setting a region moves the cursor to the home position, so the tracked one no longer
        // holds.
        cursorRow_ = cursorColumn_ = -1;
        cursorExact_ = false;
    }
    // The terminal fills the new rows with the background set at the moment of the scroll.
    setLook(fill, out);
    // A line or two come in where the cursor goes next anyway: LF or RI at the margin scroll
    // for fewer bytes than SU or SD and a move.
    if (options_.scrollByIndex || scroll.lines <= 2) {
        const int edge = scroll.up ? scroll.bottom : scroll.top;
        // LF and RI scroll only on the margin itself, so an uncertain position is replaced by a
        // sure one even when the row seems right.
        if (cursorRow_ != edge || !cursorExact_) moveTo(edge, 0, true, out);
        // The cursor stays on the margin while the text moves, so its tracked position needs no
        // update.
        for (int k = 0; k < scroll.lines; ++k) out += scroll.up ? "\n" : "\x1BM";
    } else {
        out += "\x1B[";
        if (scroll.lines > 1) appendNumber(out, scroll.lines);
        out += scroll.up ? 'S' : 'T';
    }
    if (width_ > columns) {
        // The new rows reach past the screen's columns, where the terminal keeps its own
        // background: the margins are cleared again.
        for (int line = 0; line < scroll.lines; ++line) {
            const int row = scroll.up ? scroll.bottom - line : scroll.top + line;
            // The erase to the end of the line starts just past the screen's last column, with
            // default colours so that the margin does not take the fill's background.
            if (leftMargin() + columns < width_) {
                moveTo(row, columns, true, out);
                out += "\x1B[0m\x1B[K";
                sgr_ = Sgr{-2, -2, false, false};
            }
            if (leftMargin() > 0) {
                // The left margin lies outside the screen's own columns, so the position is
                // written directly instead of through moveTo(), and the tracked cursor is given up
                // afterwards.
                out += "\x1B[";
                appendNumber(out, terminalRow(row) + 1);
                out += "H\x1B[0m\x1B[";
                appendNumber(out, leftMargin());
                out += 'X';
                sgr_ = Sgr{-2, -2, false, false};
                cursorRow_ = cursorColumn_ = -1;
                cursorExact_ = false;
            }
        }
    }
}

void TerminalPainter::paintRow(int row, const std::array<Look, columns>& looks, std::string& out) {
    const Shown* shown = &shown_[static_cast<std::size_t>(row * columns)];
    int forced = 0;
    // Columns below `forced` count as changed although the model matches, which makes the loop
    // below write them again.
    auto changed = [&](int column) {
        return column < forced || !shown[column].known || !shown[column].look.sameAs(looks[column]);
    };
    int first = 0;
    while (first < columns && !changed(first)) ++first;
    if (first == columns) return;
    // Needs no lower bound: `first` is a changed column, so the search stops there at the latest.
    // The search for `next` below is bounded by `last` in the same way.
    int last = columns - 1;
    while (!changed(last)) --last;

    // The row may be cheaper to write from its start than to enter in the middle.
    if (first > 0 && cursorRow_ >= 0 && rowStartRewriteIsCheaper(row, first, looks)) {
        forced = first;
        first = 0;
    }
    bool rowStarted = false;
    int column = first;
    while (column <= last) {
        if (!changed(column)) {
            int next = column;
            while (!changed(next)) ++next;
            // An unchanged gap is either skipped, and the next write moves over it, or written
            // again as if it had changed.
            if (!stretchRewriteIsCheaper(row, column, next, looks)) {
                column = next;
                continue;
            }
        }
        column = paintCells(row, column, last, looks, !rowStarted, out);
        rowStarted = true;
    }
}

// Compares entering at `first` with going to column 0 and writing the cells before it. With the
// cursor one row above and no margin, CR and LF plus two cells are 4 bytes, while ESC [ 3 G and LF
// are 5, so a change in column 2 is written from column 0. The cells must be single bytes in
// colours that suit the first changed cell, or colour changes would eat up the gain.
bool TerminalPainter::rowStartRewriteIsCheaper(int row, int first, const std::array<Look, columns>& looks) const {
    const std::size_t place = motion(row, first, true).bytes.size();
    bool cheap = motion(row, 0, true).bytes.size() + static_cast<std::size_t>(first) <= place;
    const Look& target = looks[first];
    for (int k = 0; cheap && k < first; ++k) {
        const Look& look = looks[k];
        cheap =
            glyphBytes(look.glyph) == 1 && look.background == target.background &&
            (look.blank() || (!target.blank() && look.foreground == target.foreground && !look.blink && !target.blink));
    }
    return cheap;
}

// Writing a gap again pays only if the cursor is surely at its start and the colours now set fit
// every cell. Four ASCII cells cost as much as ESC [ 4 C and are rewritten; five are jumped over.
bool TerminalPainter::stretchRewriteIsCheaper(int row, int column, int next,
                                              const std::array<Look, columns>& looks) const {
    std::size_t rewrite = 0;
    bool sameLook = true;
    for (int k = column; k < next; ++k) {
        rewrite += glyphBytes(looks[k].glyph);
        sameLook =
            sameLook && (looks[k].blank() ? looks[k].background == sgr_.background
                                          : looks[k].foreground == sgr_.foreground &&
                                                looks[k].background == sgr_.background && looks[k].blink == sgr_.blink);
    }
    const std::size_t move = motion(row, next, false).bytes.size();
    return sameLook && rewrite <= move && cursorRow_ == row && cursorColumn_ == column && cursorExact_;
}

// Writes either one cell or a whole run of blanks as an erase, and returns the column after it.
// The run may go on past `last` over blanks that are already right, which changes nothing on the
// screen.
int TerminalPainter::paintCells(int row, int column, int last, const std::array<Look, columns>& looks, bool rowStart,
                                std::string& out) {
    Shown* shown = &shown_[static_cast<std::size_t>(row * columns)];
    const Look& look = looks[column];
    if (look.blank()) {
        int end = column;
        while (end + 1 < columns && looks[end + 1].blank() && looks[end + 1].background == look.background) ++end;
        const int length = end - column + 1;
        // Short runs are cheaper as plain spaces; at the end of the row an erase pays sooner
        // because no move back into the row has to follow.
        if ((end == columns - 1 && length >= eraseAtEnd && end >= last) || length >= eraseInside) {
            moveTo(row, column, rowStart, out);
            setLook(look, out);
            // Erasing to the end of the line would also colour a right margin, so a wider terminal
            // gets a counted erase.
            if (end == columns - 1 && width_ == columns) {
                out += "\x1B[K";
            } else {
                out += "\x1B[";
                appendNumber(out, length);
                out += 'X';
            }
            // An erase does not move the cursor, so `cursorColumn_` stays at `column` and the next
            // write moves from there.
            for (int k = column; k <= end; ++k) shown[k] = {looks[k], true};
            return end + 1;
        }
    }
    moveTo(row, column, rowStart, out);
    setLook(look, out);
    appendGlyph(look.glyph, out);
    if (glyphBytes(look.glyph) > 1) cursorExact_ = false;  // its width is the terminal's to choose
    shown[column] = {look, true};
    // Past the last column the terminal waits to wrap: only CR or an absolute move go on.
    cursorColumn_ = column + 1;
    return column + 1;
}

// The inverse of the placement on the terminal, for positions counted from 0. Nothing is returned
// for the margins, or while the terminal is too small to show the screen.
std::optional<CursorPosition> TerminalPainter::cellAt(int terminalColumn, int terminalRow) const {
    if (!fits()) return std::nullopt;
    const int row = terminalRow - topMargin() + firstRow();
    const int column = terminalColumn - leftMargin();
    if (row < firstRow() || row >= rows || column < 0 || column >= columns) return std::nullopt;
    return CursorPosition{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

void TerminalPainter::appendPosition(int row, int column, std::string& out) const {
    // CUP's parameters default to 1: "ESC [ H" is the top left, "ESC [ 5 H" row 5's start.
    const int terminalLine = terminalRow(row) + 1;
    const int terminalCell = terminalColumn(column) + 1;
    out += "\x1B[";
    if (terminalLine > 1 || terminalCell > 1) appendNumber(out, terminalLine);
    if (terminalCell > 1) {
        out += ';';
        appendNumber(out, terminalCell);
    }
    out += 'H';
}

namespace {

// "ESC [ n X" with n left out where it is 1.
void appendControl(std::string& out, int count, char final) {
    out += "\x1B[";
    if (count != 1) appendNumber(out, count);
    out += final;
}

}  // namespace

// Starts from the absolute position and takes any shorter pair of a column move and a row move. On
// a tie the absolute one stays, since its result is certain whatever the cursor did before.
TerminalPainter::Motion TerminalPainter::motion(int row, int column, bool rowStart) const {
    Motion best;
    appendPosition(row, column, best.bytes);
    best.exact = true;
    if (cursorRow_ < 0 || cursorColumn_ < 0) return best;
    // A glyph outside ASCII may have been drawn wider than one cell, and a row of them may
    // have wrapped: a row's first write is placed absolutely then.
    if (!cursorExact_ && (rowStart || row != cursorRow_)) return best;
    // Past the last column the terminal waits to wrap: only CR or an absolute move go on.
    const bool wrapPending = cursorColumn_ >= columns && terminalColumn(columns) >= width_;
    const bool columnTrusted = !wrapPending;
    if (row == cursorRow_ && column == cursorColumn_ && columnTrusted) return Motion{{}, cursorExact_};

    for (const Motion& across : columnMotions(column, columnTrusted)) {
        for (const std::string& upOrDown : rowMotions(row)) {
            // The column is set first: CR or CHA also end a wait to wrap.
            if (across.bytes.size() + upOrDown.size() < best.bytes.size()) {
                best = Motion{across.bytes + upOrDown, across.exact};
            }
        }
    }
    return best;
}

std::vector<TerminalPainter::Motion> TerminalPainter::columnMotions(int column, bool columnTrusted) const {
    std::vector<Motion> horizontal;
    if (column == cursorColumn_ && columnTrusted) horizontal.push_back({{}, cursorExact_});
    // CR goes to the terminal's first column, which is the screen's only when there is no left
    // margin.
    if (terminalColumn(column) == 0) horizontal.push_back({"\r", true});
    {
        std::string cha;
        appendControl(cha, terminalColumn(column) + 1, 'G');
        horizontal.push_back({cha, true});
    }
    if (columnTrusted && column != cursorColumn_) {
        const int gap = column - cursorColumn_;
        std::string relative;
        if (gap == -1) {
            relative = "\b";
        } else {
            appendControl(relative, gap > 0 ? gap : -gap, gap > 0 ? 'C' : 'D');
        }
        // A relative move is only as certain as the place it starts from, whereas CR and CHA make
        // the column certain again.
        horizontal.push_back({relative, cursorExact_});
    }
    return horizontal;
}

std::vector<std::string> TerminalPainter::rowMotions(int row) const {
    std::vector<std::string> vertical;
    const int down = row - cursorRow_;
    if (down == 0) {
        vertical.emplace_back();
        return vertical;
    }
    std::string vpa;
    appendControl(vpa, terminalRow(row) + 1, 'd');
    vertical.push_back(vpa);
    if (down > 0) {
        // LF scrolls at the region's bottom and at the terminal's: only above both.
        bool lineFeeds = down <= 4;
        for (int r = cursorRow_; lineFeeds && r < row; ++r) lineFeeds = r != regionBottom_ && r < lastTerminalRow();
        // The column is taken to stay the same, so the terminal device must not turn LF into CR LF
        // on output.
        if (lineFeeds) vertical.emplace_back(static_cast<std::size_t>(down), '\n');
        // CUD stops at the region's bottom when it starts inside the region.
        if (regionBottom_ >= 0 && (row <= regionBottom_ || cursorRow_ > regionBottom_)) {
            std::string cud;
            appendControl(cud, down, 'B');
            vertical.push_back(cud);
        }
    } else {
        // At the top of the region RI would scroll the text instead of moving up; with the region
        // unknown it is not used.
        if (down == -1 && cursorRow_ != regionTop_ && regionTop_ >= 0) vertical.emplace_back("\x1BM");
        // CUU stops at the region's top, so a target above it is ruled out unless the cursor is
        // above the region already.
        if (regionTop_ >= 0 && (row >= regionTop_ || cursorRow_ < regionTop_)) {
            std::string cuu;
            appendControl(cuu, -down, 'A');
            vertical.push_back(cuu);
        }
    }
    return vertical;
}

// The one place where a motion is both sent and recorded. `rowStart` marks the first write in a
// row, for which an uncertain position is not built upon.
void TerminalPainter::moveTo(int row, int column, bool rowStart, std::string& out) {
    const Motion chosen = motion(row, column, rowStart);
    out += chosen.bytes;
    cursorExact_ = chosen.exact;
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TerminalPainter::appendForeground(int colour, std::string& params) const {
    if (options_.trueColour) {
        const std::uint32_t rgb = vgaPalette[colour];
        appendParameter(params, "38;2;" + std::to_string(rgb >> 16) + ";" + std::to_string(rgb >> 8 & 0xFF) + ";" +
                                    std::to_string(rgb & 0xFF));
        return;
    }
    const int ansi = ansiColour(colour);
    // Light red (PC 12, ANSI 9) is 91, or 31 where bold makes it bright; setLook() then adds the
    // bold.
    if (ansi < 8 || options_.brightByBold) {
        appendParameter(params, std::to_string(30 + (ansi & 7)));
    } else {
        appendParameter(params, std::to_string(90 + (ansi & 7)));
    }
}

void TerminalPainter::appendBackground(int colour, std::string& params) const {
    if (options_.trueColour) {
        const std::uint32_t rgb = vgaPalette[colour];
        appendParameter(params, "48;2;" + std::to_string(rgb >> 16) + ";" + std::to_string(rgb >> 8 & 0xFF) + ";" +
                                    std::to_string(rgb & 0xFF));
        return;
    }
    // lookOf() leaves only colours 0 to 7 for a background, so this stays within 40 to 47.
    appendParameter(params, std::to_string(40 + ansiColour(colour)));
}

void TerminalPainter::setLook(const Look& look, std::string& out) {
    if (options_.monochrome) {
        setMonochromeLook(look, out);
        return;
    }
    const bool needForeground = !look.blank();
    const bool bold = options_.brightByBold && !options_.trueColour && needForeground && (look.foreground & 8);
    std::string params;
    Sgr next = sgr_;
    // Blinking and bold are ended by a full reset, which also drops the colours. A blank shows
    // neither, so it may leave them on. A colour of -1 means the terminal's state is unknown and
    // forces the reset as well.
    const bool reset = (sgr_.blink && !look.blink && needForeground) || (sgr_.bold && !bold && needForeground) ||
                       sgr_.foreground == -1 || sgr_.background == -1;
    if (reset) {
        params = "0";
        // -2 stands for the default colours and equals no palette number, so the colours needed
        // are sent again. Going from bold light red to light grey on black with ANSI colours gives
        // ESC [ 0;37;40 m.
        next = Sgr{-2, -2, false, false};
    }
    if (needForeground && next.foreground != look.foreground) {
        appendForeground(look.foreground, params);
        next.foreground = look.foreground;
    }
    if (next.background != look.background) {
        appendBackground(look.background, params);
        next.background = look.background;
    }
    if (needForeground && look.blink && !next.blink) {
        appendParameter(params, "5");
        next.blink = true;
    }
    if (needForeground && bold && !next.bold) {
        appendParameter(params, "1");
        next.bold = true;
    }
    if (!params.empty()) out += "\x1B[" + params + "m";
    // For a blank the old foreground, bold and blinking stay recorded, since the terminal still
    // has them set for the next text.
    sgr_ = next;
}

// A blank needs only its reverse and no underline; its brightness and blinking do not show.
void TerminalPainter::setMonochromeLook(const Look& look, std::string& out) {
    const bool text = !look.blank();
    const bool reverse = look.background != 0;
    const bool underline = text && (look.foreground & 1);
    const bool bold = text && (look.foreground & 8);
    const bool blink = text && look.blink;
    std::string params;
    Sgr next = sgr_;
    if (sgr_.foreground == -1 || sgr_.background == -1 || (sgr_.reverse && !reverse) ||
        (sgr_.underline && !underline) || (text && sgr_.bold && !bold) || (text && sgr_.blink && !blink)) {
        params = "0";
        // Here the colours are not used; -2 only records that the state is known, so the next call
        // does not reset again.
        next = Sgr{-2, -2, false, false};
    }
    if (bold && !next.bold) appendParameter(params, "1");
    if (underline && !next.underline) appendParameter(params, "4");
    if (blink && !next.blink) appendParameter(params, "5");
    if (reverse && !next.reverse) appendParameter(params, "7");
    next.bold = next.bold || bold;
    next.underline = next.underline || underline;
    next.blink = next.blink || blink;
    // Assigned directly, as reverse can only have been switched off through the reset above.
    next.reverse = reverse;
    if (!params.empty()) out += "\x1B[" + params + "m";
    sgr_ = next;
}

// The sequence for an attribute by itself, without blinking. The 'x' stands for text, so that the
// foreground is included. `sgr_` ends as if the bytes had been sent, so the caller must write them
// before painting goes on, or have the modes forgotten.
std::string TerminalPainter::attributeSgr(std::uint8_t attribute) {
    std::string out;
    sgr_ = Sgr{};
    Look look = lookOf({'x', attribute}, true);
    look.blink = false;
    setLook(look, out);
    return out;
}

void TerminalPainter::appendGlyph(std::uint8_t glyph, std::string& out) const {
    if (options_.utf8) {
        out += cp437GlyphUtf8(glyph);
    } else {
        out += asciiStandIn(glyph);
    }
}

// Must agree with appendGlyph(), as the choices between moving and rewriting count on it. 0x7F is
// left out of the one-byte range because code page 437 has a graphic glyph there.
std::size_t TerminalPainter::glyphBytes(std::uint8_t glyph) const {
    if (!options_.utf8 || (glyph >= 0x20 && glyph < 0x7F)) return 1;
    return cp437GlyphUtf8(glyph).size();
}

}  // namespace selfdoc
