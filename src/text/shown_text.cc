#include "text/shown_text.hh"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/hotkey_limits.hh"
#include "base/screen_geometry.hh"
#include "package/layout.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t quotationMark = 0x22;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t freeSlot = 0xFF;

// The viewer upper-cases a defined key as it does a typed one: a to z only.
constexpr std::uint8_t keyCase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 0x20) : c;
}

// The text, then its line table as the packer writes it (the load address of each line's
// first byte, then of the text's end, a little-endian word each): what the viewer's reading
// finds where markup takes it past the last line. The memory after the table holds zeros on
// the virtual PC, which draw blank.
std::vector<std::uint8_t> memoryOf(std::span<const std::uint8_t> stored) {
    std::vector<std::uint8_t> memory(stored.begin(), stored.end());
    const auto entry = [&memory](std::size_t offset) {
        const auto address = static_cast<std::uint16_t>(layout::textStart + offset);
        memory.push_back(static_cast<std::uint8_t>(address & 0xFF));
        memory.push_back(static_cast<std::uint8_t>(address >> 8));
    };
    entry(0);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == lf) entry(i + 1);
    }
    return memory;
}

// The rows of one document, drawn as the viewer draws a line: the tests on the byte after a
// tilde come in the drawing's order, and the reading goes on wherever the markup takes it.
class ShownDocument {
public:
    explicit ShownDocument(std::span<const std::uint8_t> stored) : textSize_(stored.size()), memory_(memoryOf(stored)) {
        keys_.fill(freeSlot);
    }

    void draw(const ShownRow& row) {
        const std::span<const std::uint8_t> text = std::span(memory_).first(textSize_);
        for (std::size_t start = 0; start < textSize_;) {
            const auto end = std::find(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), lf);
            const std::size_t next = std::min<std::size_t>(static_cast<std::size_t>(end - text.begin()) + 1, textSize_);
            drawRow(start);
            row(text.subspan(start, next - start), cells_);
            start = next;
        }
    }

private:
    void drawRow(std::size_t start) {
        cells_.clear();
        cellsPast_ = 0;
        lineEnd_ = start;
        while (lineEnd_ < textSize_ && memory_[lineEnd_] != cr && memory_[lineEnd_] != lf) ++lineEnd_;
        at_ = start;
        // Past the memory the document fixes, only blanks come, which the row's end drops.
        while (at_ < memory_.size()) {
            // A row that runs over its line end shows no more of what follows than a row's width.
            if (at_ > lineEnd_ && cellsPast_ >= ScreenSize::columns) return;
            const std::uint8_t byte = take();
            if (byte == cr || byte == lf) return;  // the drawing of the row ends here
            if (byte == '~') {
                tilde();
            } else {
                put(byte);
            }
        }
    }

    std::uint8_t peek(std::size_t offset = 0) const {
        return at_ + offset < memory_.size() ? memory_[at_ + offset] : 0;
    }
    std::uint8_t take() {
        const std::uint8_t byte = peek();
        ++at_;
        return byte;
    }
    bool more() const { return at_ < memory_.size(); }
    void put(std::uint8_t byte) {
        cells_.push_back(byte == 0 ? ' ' : byte);
        if (at_ > lineEnd_) ++cellsPast_;
    }

    void tilde() {
        const std::uint8_t next = peek();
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
            at_ += 2;  // the '#' and the label's name, whatever it is
        } else if (next == 'R' || next == 'r') {
            take();
            put(' ');  // the column is used, and shows the window's blank
        } else if (isHexDigit(next)) {
            // A colour code takes both digits; a single digit drops the tilde alone.
            if (isHexDigit(peek(1))) at_ += 2;
        } else {
            put('~');  // a lone tilde; the byte after it is read afresh
        }
    }

    std::optional<std::size_t> slotOf(std::uint8_t key) const {
        const auto* found = std::find(keys_.begin(), keys_.end(), key);
        if (found == keys_.end()) return std::nullopt;
        return static_cast<std::size_t>(found - keys_.begin());
    }

    // From after the '=': the key and the byte after it are taken whatever they are, a line end
    // too. A deletion draws that byte; a definition draws a blank, or, when the table is full,
    // its key, and the target after it is then read as text.
    void hotkey() {
        const std::uint8_t key = keyCase(take());
        const std::uint8_t after = take();
        if (after != quotationMark) {
            if (const auto slot = slotOf(key)) keys_[*slot] = freeSlot;
            put(after);
            return;
        }
        auto slot = slotOf(key);
        if (!slot) {
            slot = slotOf(freeSlot);
            if (!slot) {
                put(key);
                return;
            }
            keys_[*slot] = key;
        }
        put(' ');
        // Up to ten bytes and the closing quotation mark; what a longer target has beyond ten
        // is drawn as text.
        for (int stored = 0; stored < HotkeyLimit::targetLength; ++stored) {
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
            if (byte == '}' || byte == cr) return;
        }
    }

    std::size_t textSize_;
    std::vector<std::uint8_t> memory_;
    std::array<std::uint8_t, HotkeyLimit::slots> keys_{};
    std::vector<std::uint8_t> cells_;
    std::size_t at_ = 0;
    std::size_t lineEnd_ = 0;
    int cellsPast_ = 0;
};

}  // namespace

void drawShownRows(std::span<const std::uint8_t> stored, const ShownRow& row) { ShownDocument(stored).draw(row); }

}  // namespace selfdoc
