#pragma once
// A document's text written out of the viewer: as it reads (markup left out, LF line ends,
// UTF-8) for pipes and files, or as stored. `extract`, `text` and document programs share it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

// The text as the viewer shows it, in UTF-8: see drawShownRows. Tab and form feed stay control
// characters, every other cell becomes its PC glyph (a CR or LF that markup draws too); the
// blanks at a line's end are dropped, and the rows a long line was folded into are one line
// again. The parts of a long text are added one after the other, each drawn as the document
// it is.
class ReadableText {
public:
    // Gives where in the text the first line that begins in this part begins (what comes
    // before it is the parts before), or nothing when the part only goes on with a folded line
    // that began before it.
    std::optional<std::size_t> add(std::span<const std::uint8_t> stored);
    // The text, its last line ended.
    std::string finish();

private:
    void endLine();

    std::string out_;
    std::vector<std::uint8_t> line_;  // the cells of the line not yet ended
    bool lineOpen_ = false;
};

// One document's text as ReadableText gives it.
std::string readableText(std::span<const std::uint8_t> stored);

}  // namespace selfdoc
