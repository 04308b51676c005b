#include "authoring/markup_summary.hh"

#include <string_view>

#include "render/page_render.hh"

namespace selfdoc {
namespace {

class LineScanner {
public:
    LineScanner(std::span<const std::uint8_t> text, std::size_t start, MarkupSummary& summary)
        : text_(text), at_(start), summary_(summary) {}

    void scan() {
        while (more()) {
            const std::uint8_t byte = take();
            if (byte == '\r' || byte == '\n') return;
            if (byte == '~' && more()) tilde();
        }
    }

private:
    bool more() const { return at_ < text_.size(); }
    std::uint8_t peek() const { return text_[at_]; }
    std::uint8_t take() { return text_[at_++]; }

    // The byte after the tilde decides, tested in the drawing's order.
    void tilde() {
        const std::uint8_t next = peek();
        if (next == '~' || next == 'R' || next == 'r') {
            take();
        } else if (next == '=') {
            take();
            hotkey();
        } else if (next == '/') {
            take();
            command();
        } else if (next == '#') {
            take();
            if (more()) ++summary_.labels[take()];
        } else if (isHexDigit(next) && at_ + 1 < text_.size() && isHexDigit(text_[at_ + 1])) {
            at_ += 2;
            ++summary_.colourCodes;
        }
        // '{', a single digit or anything else: only the tilde is taken.
    }

    void hotkey() {
        if (!more()) return;
        take();  // the key
        if (!more()) return;
        // A deletion's byte is drawn as a character, whatever it is: it ends no line.
        if (take() != '"') {
            ++summary_.hotkeyDeletions;
            return;
        }
        ++summary_.hotkeyDefinitions;
        for (int stored = 0; stored < 10 && more(); ++stored) {
            if (take() == '"') break;
        }
    }

    void command() {
        if (!more()) return;
        const std::uint8_t letter = take();
        ++summary_.commands[letter];
        if (letter == '{') {
            braceText();
        } else if (letter == 'F' || letter == 'H' || letter == 'X') {
            // The byte after the letter is taken whatever it is; only '{' opens a text.
            if (more() && take() == '{') braceText();
        }
    }

    // Up to and including the first '}' or CR.
    void braceText() {
        while (more()) {
            const std::uint8_t byte = take();
            if (byte == '}' || byte == '\r') return;
        }
    }

    std::span<const std::uint8_t> text_;
    std::size_t at_;
    MarkupSummary& summary_;
};

}  // namespace

bool isCommandLetter(std::uint8_t letter) {
    constexpr std::string_view letters = "UDTSBQONWXHFPR0123456789Z{";
    return letter != 0 && letters.find(static_cast<char>(letter)) != std::string_view::npos;
}

MarkupSummary summarizeMarkup(std::span<const std::uint8_t> text) {
    MarkupSummary summary;
    // Every line is drawn from its own start, whatever markup of the line before ran into it.
    for (std::size_t start = 0; start < text.size();) {
        LineScanner(text, start, summary).scan();
        std::size_t next = start;
        while (next < text.size() && text[next] != '\n') ++next;
        start = next + 1;
    }
    return summary;
}

}  // namespace selfdoc
