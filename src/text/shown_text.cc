#include "text/shown_text.hh"

#include "base/hotkey_limits.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t quotationMark = 0x22;
constexpr int hotkeyTargetLength = HotkeyLimit::targetLength;

// One stored line, without its LF, as the drawing reads it: the tests on the byte after a
// tilde come in the drawing's order.
class ShownLine {
public:
    ShownLine(std::span<const std::uint8_t> line, std::vector<std::uint8_t>& out) : line_(line), out_(out) {}

    void read() {
        while (more()) {
            const std::uint8_t byte = take();
            if (byte == '\r') return;  // the drawing of the row ends here
            if (byte == '~') {
                tilde();
            } else {
                put(byte);
            }
        }
    }

private:
    bool more() const { return at_ < line_.size(); }
    std::uint8_t take() { return line_[at_++]; }
    void put(std::uint8_t byte) { out_.push_back(byte == 0 ? ' ' : byte); }

    void tilde() {
        if (!more()) {
            put('~');
            return;
        }
        const std::uint8_t next = line_[at_];
        if (next == '~') {
            take();
            put('~');
        } else if (next == '=') {
            take();
            hotkey();
        } else if (next == '{') {
            // The tilde alone is dropped; the '{' is read next as a character.
        } else if (next == '/') {
            take();
            command();
        } else if (next == '#') {
            take();
            if (more()) take();  // the label's name, whatever it is
        } else if (next == 'R' || next == 'r') {
            take();
            put(' ');  // the column is used, and shows the window's blank
        } else if (isHexDigit(next)) {
            // A colour code takes both digits; a single digit drops the tilde alone.
            if (at_ + 1 < line_.size() && isHexDigit(line_[at_ + 1])) at_ += 2;
        } else {
            put('~');  // a lone tilde; the byte after it is read afresh
        }
    }

    void hotkey() {
        if (!more()) return;
        take();  // the key
        if (!more()) return;
        const std::uint8_t after = take();
        if (after != quotationMark) {
            // A deletion draws the byte after the key as a character, a CR too.
            if (after != '\r') put(after);
            return;
        }
        // The definition's one cell, blank; then the target: up to ten bytes and the closing
        // quotation mark; what a longer target has beyond ten is drawn as text.
        put(' ');
        for (int stored = 0; stored < hotkeyTargetLength && more(); ++stored) {
            if (take() == quotationMark) return;
        }
    }

    void command() {
        if (!more()) return;
        const std::uint8_t letter = take();
        if (letter == '{') {
            textInBraces();
        } else if (letter == 'F' || letter == 'H' || letter == 'X') {
            // The byte after the letter is taken whatever it is; only '{' opens a text.
            if (more() && take() == '{') textInBraces();
        }
    }

    // Up to and including the first '}' or CR.
    void textInBraces() {
        while (more()) {
            const std::uint8_t byte = take();
            if (byte == '}' || byte == '\r') return;
        }
    }

    std::span<const std::uint8_t> line_;
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> shownText(std::span<const std::uint8_t> stored) {
    std::vector<std::uint8_t> out;
    out.reserve(stored.size());
    for (std::size_t start = 0; start < stored.size();) {
        std::size_t end = start;
        while (end < stored.size() && stored[end] != '\n') ++end;
        const std::size_t lineStart = out.size();
        ShownLine(stored.subspan(start, end - start), out).read();
        // Blanks at the end of a row are the window's, not the text's.
        while (out.size() > lineStart && out.back() == ' ') out.pop_back();
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace selfdoc
