#include "text/text_out.hh"

#include "codepage/cp437.hh"
#include "text/long_lines.hh"
#include "text/shown_text.hh"

namespace selfdoc {

std::optional<std::size_t> ReadableText::add(std::span<const std::uint8_t> stored) {
    std::optional<std::size_t> firstLine;
    drawShownRows(stored, [&](std::span<const std::uint8_t> line, std::span<const std::uint8_t> cells) {
        // A fold row goes on the line before it, without the mark's cell; a fold may cross
        // from one part into the next.
        if (lineOpen_ && opensFoldRow(line) && !cells.empty()) {
            line_.insert(line_.end(), cells.begin() + 1, cells.end());
            return;
        }
        if (lineOpen_) endLine();
        if (!firstLine) firstLine = out_.size();
        line_.assign(cells.begin(), cells.end());
        lineOpen_ = true;
    });
    return firstLine;
}

std::string ReadableText::finish() {
    if (lineOpen_) endLine();
    lineOpen_ = false;
    return std::move(out_);
}

void ReadableText::endLine() {
    // Blanks at the end of a row are the window's, not the text's.
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    for (const std::uint8_t cell : line_) {
        if (cell == '\t' || cell == '\f') {
            out_ += static_cast<char>(cell);
        } else {
            appendUtf8(out_, cp437ToUnicode(cell));
        }
    }
    out_ += '\n';
}

std::string readableText(std::span<const std::uint8_t> stored) {
    ReadableText text;
    text.add(stored);
    return text.finish();
}

}  // namespace selfdoc
