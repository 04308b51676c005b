#pragma once
// A text in parts, as the front end that reads it as one sees it (runTextViewer, findInText):
// where each part stands in the whole text, its stored text and its file. A long text the
// command line reads as the reader goes (LongTextParts), or one a web page carries whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace selfdoc {

class PartedText {
public:
    // Part k's lines of the whole text: the first (from 0) and how many.
    struct Lines {
        std::uint64_t firstLine = 0;
        std::uint64_t lines = 0;
    };

    virtual ~PartedText() = default;

    // Part k (from 0); nothing when the text has fewer parts.
    virtual std::optional<Lines> part(std::size_t k) = 0;
    // The stored text of part k (CR LF line ends), or nothing as for part(). It stays valid
    // until the next call.
    virtual std::optional<std::span<const std::uint8_t>> stored(std::size_t k) = 0;
    // Part k as a self-displaying file, titled with where it stands in the whole text.
    virtual std::optional<std::vector<std::uint8_t>> file(std::size_t k) = 0;
    // The number of the last part.
    virtual std::size_t lastPart() = 0;
    // The part that holds line `line` (from 0) of the whole text; nothing past the last line.
    virtual std::optional<std::size_t> partOfLine(std::uint64_t line) = 0;
    // Whether every part is known, and then the lines of the whole text.
    virtual bool complete() const = 0;
    virtual std::uint64_t totalLines() const = 0;
    // Called now and then while parts are found or made (End or a find on a text converted as
    // the reader goes), so that the machine may look at its input meanwhile.
    virtual void onProgress(std::function<void()> progress) { (void)progress; }
};

}  // namespace selfdoc
