#pragma once
// A plain text shown a part at a time: read and converted only as far as the reader goes.
// Its parts are those of cutIntoParts, found one after another from the start (part k + 1
// begins where part k ends, so finding part k converts the parts before it once; only where
// each part begins is kept). What a part stores is converted again when it is needed again,
// except for the two parts used last.
//
// Each stretch of source lines is converted by itself, so what convertText decides for a
// whole text (UTF-8 or code page 437) it decides here for each stretch of some 30 KB.

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/text_conversion.hh"
#include "text/text_parts.hh"

namespace selfdoc {

// Reads up to `into.size()` bytes of the text from `offset`; fewer only at its end. A read
// that fails gives nothing, and the text then ends where it failed.
using TextSource = std::function<std::optional<std::size_t>(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The text of a file or of a pipe held in memory, `size` bytes.
struct LongTextInput {
    TextSource read;
    std::uint64_t size = 0;
};

// A text held in memory, read as a file is.
LongTextInput textInMemory(std::vector<std::uint8_t> bytes);

class LongText {
public:
    // `title` is code page 437, as the file's name gives it; `options` must transliterate.
    LongText(LongTextInput input, std::vector<std::uint8_t> title, const TextOptions& options,
             std::uint32_t capacity = documentCapacity);

    // Where part k (from 0) stands in the whole text, once found.
    struct Part {
        // Its rows are those of the conversion from sourceStart, after the first skipRows (the
        // rows of a folded line that the part before holds), up to the line ending at sourceEnd.
        std::uint64_t sourceStart = 0;
        std::uint64_t skipRows = 0;
        std::uint64_t sourceEnd = 0;
        // Where the next part begins.
        std::uint64_t nextStart = 0;
        std::uint64_t nextSkip = 0;
        std::uint64_t firstLine = 0;  // of the whole text, from 0
        std::uint64_t lines = 0;
        // Converted as one piece, not stretch by stretch: conversion made lines of its own.
        bool inOnePiece = false;
        // The source bytes of the first stretch it was converted in (the others follow from it).
        std::size_t firstStretch = 0;
    };

    // Part k, found by converting the parts before it that are not found yet; nothing when
    // the text has fewer parts (or ends early: see stoppedBy).
    const Part* part(std::size_t k);
    // The stored text of part k (CR LF line ends), or nothing as for part().
    std::optional<std::span<const std::uint8_t>> stored(std::size_t k);
    // Part k as a self-displaying file, titled with where it stands in the whole text (a text
    // of one part keeps its title).
    std::optional<std::vector<std::uint8_t>> file(std::size_t k);

    // The parts found so far; all of them once complete().
    std::size_t partsFound() const { return parts_.size(); }
    bool complete() const { return complete_; }
    // Finds every part; the number of the last.
    std::size_t lastPart();
    // The part that holds line `line` (from 0) of the whole text, finding parts up to it;
    // nothing past the last line.
    std::optional<std::size_t> partOfLine(std::uint64_t line);
    // Lines of the whole text, once complete().
    std::uint64_t totalLines() const;

    // Called after each stretch is converted, so that a long run of conversion (End or a find
    // on a long text ICU converts) lets the machine look at its input; it may throw to stop.
    void onProgress(std::function<void()> progress) { progress_ = std::move(progress); }

    // A line that no part can hold ends the text where it stands; said here.
    const std::optional<LineTooLong>& stoppedBy() const { return stoppedBy_; }
    // What conversion changed in the parts converted so far, counted as convertText counts.
    const ConvertedText& changes() const { return changes_; }
    // How its tildes were to be read when it was made: automatic, unless its maker said.
    TildeReading tildesAsGiven() const { return tildesAsGiven_; }
    // The title as the file's name gave it, and part k's (found) title, which says where the
    // part stands in the whole text.
    const std::vector<std::uint8_t>& title() const { return title_; }
    std::vector<std::uint8_t> title(std::size_t k) const;

private:
    // convertLines counts nothing of a conversion made with this first line.
    static constexpr std::uint64_t noCount = ~std::uint64_t{0};

    // What the stretches from where a part begins give, converted until they hold more than a
    // part: the stored text, where each source line ends (from that beginning), and whether
    // conversion kept the source's lines one for one.
    struct PartSource {
        std::vector<std::uint8_t> stored;
        std::vector<std::uint64_t> lineEnds;
        bool linesMatch = true;
        std::size_t firstStretch = 0;
        std::uint64_t read = 0;         // source bytes converted
        std::uint64_t lastStretch = 0;  // where the last of them begins
    };
    // What a part's conversion went on past its end into the next part's first lines (from
    // inside the last stretch converted, `from` to `end`), kept for that part: where those
    // lines convert by themselves as they did there, it begins with them instead of converting
    // them again.
    struct Overshoot {
        std::uint64_t start = 0;  // where the next part begins
        std::uint64_t from = 0;
        std::uint64_t end = 0;
        std::vector<std::uint8_t> stored;  // the conversion from `start` on
    };
    // The stretches last converted from a folded line's start, for the next part that begins
    // inside that line (or a part of it reached again): it goes on from them, where it would
    // convert the same stretches again (a line of many parts' worth would be converted once
    // for each of its parts).
    struct FoldedLine {
        std::uint64_t start = 0;
        PartSource source;
    };
    // The most source lines from a part's beginning whose conversion in one piece fits a
    // part, and the lines it stores.
    struct OnePiece {
        std::size_t sourceLines = 0;
        std::uint64_t storedLines = 0;
    };

    bool findNext();
    // The stretches from `start` (line `firstLine` of the whole text) converted until, past
    // the first `skip` rows (those the part before holds), they hold more than a part.
    PartSource convertPartSource(std::uint64_t start, std::uint64_t skip, std::uint64_t firstLine);
    // convertLines for a stretch from `at`, counting what it changes once however often the
    // stretch is converted again.
    bool convertCounted(std::span<const std::uint8_t> stretch, std::uint64_t at, std::uint64_t firstLine,
                        std::vector<std::uint8_t>& stored);
    // The next part, from `start` at a line's beginning: as cut from its conversion, else
    // among a folded line's rows (findWithin), else converted in one piece.
    bool cutPart(std::uint64_t start, std::uint64_t firstLine, PartSource source);
    std::optional<OnePiece> mostLinesInOnePiece(std::uint64_t start, const std::vector<std::uint64_t>& lineEnds);
    // Adds the part found next and keeps its stored text (`stored` from its first row on),
    // unless it is converted in one piece.
    void addPart(const Part& part, std::vector<std::uint8_t> stored);
    bool findWithin(std::uint64_t start, std::uint64_t skip, std::uint64_t firstLine,
                    const std::vector<std::uint64_t>& lineEnds, std::vector<std::uint8_t> stored);
    // Converts stretches from `start` (their first `source.firstStretch` bytes long), adding to
    // `source`, while `more` says the stored text lacks some; false when a stretch could not be
    // converted.
    bool convertStretches(std::uint64_t start, std::uint64_t firstLine, PartSource& source,
                          const std::function<bool(const PartSource&)>& more);
    // Adds a stretch of source lines at `source.read` from `start` to `source`, converted.
    bool addStretch(std::uint64_t start, std::uint64_t firstLine, PartSource& source,
                    std::span<const std::uint8_t> stretch);
    // Keeps what the last part's conversion (`stored`) holds past its first `rows` rows, the
    // rows from `nextStart`, for the next part (overshoot_).
    void keepOvershoot(std::uint64_t nextStart, std::span<const std::uint8_t> stored, std::uint64_t rows);
    // The next part's source begun with overshoot_, as its first stretch of `firstStretch`
    // bytes from `start` would have converted it; nothing where that could differ.
    std::optional<PartSource> takeOvershoot(std::uint64_t start, std::uint64_t firstLine, std::size_t firstStretch);
    // Cuts an overshoot longer than a first stretch of `firstStretch` bytes, and its
    // conversion `stored`, to that stretch's lines; false where that stretch would not end
    // inside it.
    bool keepFirstStretch(std::vector<std::uint8_t>& overshoot, std::vector<std::uint8_t>& stored,
                          std::size_t firstStretch) const;
    // What `folded_` holds of the stretches from `start` whose first is `firstStretch` long.
    std::optional<PartSource> resumeFolded(std::uint64_t start, std::size_t firstStretch) const;
    std::vector<std::uint8_t> readLines(std::uint64_t from, std::size_t atLeast);
    // Converts whole lines of the source, adding them to `stored` with CR LF line ends.
    bool convertLines(std::span<const std::uint8_t> source, std::uint64_t firstLine, std::vector<std::uint8_t>& stored);
    void keep(std::size_t k, std::vector<std::uint8_t> stored);

    LongTextInput input_;
    std::vector<std::uint8_t> title_;
    TextOptions options_;
    TildeReading tildesAsGiven_;
    std::uint32_t capacity_;
    std::vector<Part> parts_;
    bool complete_ = false;
    std::optional<LineTooLong> stoppedBy_;
    ConvertedText changes_;
    std::uint64_t countedUpTo_ = 0;  // source bytes whose changes are counted
    std::function<void()> progress_;
    std::optional<FoldedLine> folded_;
    std::optional<Overshoot> overshoot_;
    // The source bytes of the last stretch the last part was found from.
    std::uint64_t lastStretchFrom_ = 0;
    std::uint64_t lastStretchEnd_ = 0;
    // The stored text of the parts used last, the latest first.
    std::list<std::pair<std::size_t, std::vector<std::uint8_t>>> kept_;
};

// The title of part k of a text in parts: "Title: lines 2301-3450 of 184203", or, before the
// end of the text has been read, "Title: lines 2301-3450, 12%" (how far into its bytes the part
// ends); the title cut to leave the bar room.
std::vector<std::uint8_t> longTextTitle(std::span<const std::uint8_t> title, std::uint64_t firstLine,
                                        std::uint64_t lastLine, std::optional<std::uint64_t> totalLines,
                                        unsigned percent);

}  // namespace selfdoc
