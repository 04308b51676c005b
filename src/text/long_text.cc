#include "text/long_text.hh"

#include <algorithm>
#include <memory>

#include "package/layout.hh"
#include "package/packer.hh"
#include "text/long_lines.hh"

namespace selfdoc {
namespace {

// The least stretch of source bytes converted at a time.
constexpr std::size_t leastStretch = 4096;

// A part is found from stretches of source bytes (each on to a line end): the first `first`
// bytes (convertPartSource says how many), each next one as much as the part still lacks at
// the rate the text has grown or shrunk in conversion so far, and a little more, so that
// converting what lies beyond the part costs little (ICU's time matters).
std::size_t stretchOf(std::uint32_t capacity, std::uint64_t stored, std::uint64_t source, std::size_t first) {
    constexpr std::size_t least = leastStretch;
    if (source == 0 || stored == 0) return first;
    const std::uint64_t missing = capacity + std::uint64_t{capacity} / 32 - std::min<std::uint64_t>(stored, capacity);
    return static_cast<std::size_t>(std::max<std::uint64_t>(missing * source / stored, least));
}

// A line longer than this many parts' worth is cut where it reaches it (its rows are folded
// anyway; the cut starts a row of its own), so that a stretch stays bounded.
constexpr std::size_t longestStretchLine = 16;

// Bytes read on past a stretch's end while looking for the end of its last line.
constexpr std::size_t lookAhead = 4096;

bool endsLine(std::span<const std::uint8_t> bytes, std::size_t i) {
    return bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

// The offsets just after each line end of `bytes`, counted as withCrLfLineEnds ends lines,
// plus `base`. A stretch's last line ends with it, at the end of the text or where a line too
// long was cut.
void addLineEnds(std::span<const std::uint8_t> bytes, std::uint64_t base, std::vector<std::uint64_t>& ends) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (endsLine(bytes, i)) ends.push_back(base + i + 1);
    }
    if (!bytes.empty() && !endsLine(bytes, bytes.size() - 1)) ends.push_back(base + bytes.size());
}

// How many lines of `bytes` end within its first `head` bytes.
std::uint64_t lineEndsBefore(std::span<const std::uint8_t> bytes, std::size_t head) {
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < head && i < bytes.size(); ++i) ends += endsLine(bytes, i) ? 1 : 0;
    return ends;
}

std::uint64_t lineCount(std::span<const std::uint8_t> stored) {
    return static_cast<std::uint64_t>(std::count(stored.begin(), stored.end(), '\n'));
}

// The size as stored (bytes and table entries) of the first `rows` lines of a stored text.
std::uint64_t rowsSize(std::span<const std::uint8_t> stored, std::uint64_t rows) {
    if (rows == 0) return 0;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < stored.size() && seen < rows; ++i) {
        if (stored[i] == '\n' && ++seen == rows) return i + 1 + 2 * rows;
    }
    return stored.size() + 2 * seen;
}

// The line of the source each stored row comes from (from 0): a row that opens with the fold
// mark goes on with the line before. Nothing when the rows do not add up to `lines` lines.
std::optional<std::vector<std::uint64_t>> sourceLineOfRows(std::span<const std::uint8_t> stored, std::size_t lines) {
    std::vector<std::uint64_t> of;
    std::uint64_t line = 0;
    for (std::size_t start = 0; start < stored.size();) {
        const auto rest = stored.subspan(start);
        const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{'\n'});
        if (!of.empty() && !opensFoldRow(rest)) ++line;
        of.push_back(line);
        start += static_cast<std::size_t>(end - rest.begin()) + 1;
    }
    if (of.empty() ? lines != 0 : line + 1 != lines) return std::nullopt;
    return of;
}

// The first `lines` lines of a stored text.
void keepLines(std::vector<std::uint8_t>& stored, std::uint64_t lines) {
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\n' && ++seen == lines) {
            stored.resize(i + 1);
            return;
        }
    }
}

void addChanges(ConvertedText& total, const ConvertedText& converted, std::uint64_t firstLine) {
    total.transliterated += converted.transliterated;
    total.replaced += converted.replaced;
    total.overstruck += converted.overstruck;
    if (!total.notUtf8 && converted.notUtf8) {
        total.notUtf8 = converted.notUtf8;
        total.notUtf8->line += firstLine;
    }
    if (!total.transliterationUnavailable) total.transliterationUnavailable = converted.transliterationUnavailable;
    total.tildes += converted.tildes;
    total.folded += converted.folded;
}

// How much of a text's start decides how its tildes are read: what an author writes (the
// status text, the hotkeys, the labels of the chapters) stands on its first pages.
constexpr std::size_t tildeLookAhead = 64 * 1024;

}  // namespace

LongTextInput textInMemory(std::vector<std::uint8_t> bytes) {
    auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const auto size = static_cast<std::uint64_t>(held->size());
    return LongTextInput{[held](std::uint64_t offset, std::span<std::uint8_t> into) -> std::optional<std::size_t> {
                             if (offset >= held->size()) return 0;
                             const auto n = std::min<std::uint64_t>(into.size(), held->size() - offset);
                             std::copy_n(held->begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
                             return static_cast<std::size_t>(n);
                         },
                         size};
}

LongText::LongText(LongTextInput input, std::vector<std::uint8_t> title, const TextOptions& options,
                   std::uint32_t capacity)
    : input_(std::move(input)),
      title_(std::move(title)),
      options_(options),
      tildesAsGiven_(options.tildes),
      capacity_(capacity) {
    // One reading for the whole text, so that every stretch converted by itself reads alike.
    if (options_.markup && options_.tildes == TildeReading::automatic) {
        changes_.tildeSigns = findTildeSigns(readLines(0, tildeLookAhead));
        options_.tildes = changes_.tildeSigns.readAsMarkup() ? TildeReading::markup : TildeReading::literal;
    }
    changes_.tildesAreMarkup = options_.tildes == TildeReading::markup;
}

// A stretch of the text from `from`: `atLeast` bytes, then on to the end of the line they end
// in (but no further than any part could hold); fewer only at the end of the text.
std::vector<std::uint8_t> LongText::readLines(std::uint64_t from, std::size_t atLeast) {
    std::vector<std::uint8_t> bytes;
    const auto fill = [&](std::size_t more) {
        const std::uint64_t left = input_.size - std::min(input_.size, from + bytes.size());
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, more));
        const std::size_t had = bytes.size();
        bytes.resize(had + want);
        const auto got =
            want == 0 ? std::optional<std::size_t>(0) : input_.read(from + had, std::span(bytes).subspan(had));
        bytes.resize(had + (got ? std::min(*got, want) : 0));
        // A read that fails or comes short ends the text there.
        if (!got || *got < want) input_.size = from + bytes.size();
    };
    fill(atLeast);
    const auto atEnd = [&] { return from + bytes.size() >= input_.size; };
    std::size_t next = atLeast == 0 ? 0 : atLeast - 1;  // the next byte to look at
    for (;;) {
        for (; next < bytes.size(); ++next) {
            if (bytes[next] == '\n') {
                bytes.resize(next + 1);
                return bytes;
            }
            if (bytes[next] == '\r') {
                if (next + 1 == bytes.size() && !atEnd()) break;  // a LF may follow
                if (next + 1 == bytes.size() || bytes[next + 1] != '\n') {
                    bytes.resize(next + 1);
                    return bytes;
                }
            }
        }
        if (atEnd() || bytes.size() >= atLeast + longestStretchLine * std::size_t{capacity_}) return bytes;
        fill(lookAhead);
    }
}

bool LongText::convertLines(std::span<const std::uint8_t> source, std::uint64_t firstLine,
                            std::vector<std::uint8_t>& stored) {
    if (progress_) progress_();
    const ConvertedText converted = convertText(source, options_);
    if (!converted.unmappable.empty()) return false;
    if (firstLine != noCount) addChanges(changes_, converted, firstLine);
    appendWithCrLfLineEnds(stored, converted.bytes);
    return true;
}

bool LongText::findNext() {
    if (complete_ || stoppedBy_) return false;
    const std::uint64_t start = parts_.empty() ? 0 : parts_.back().nextStart;
    const std::uint64_t skip = parts_.empty() ? 0 : parts_.back().nextSkip;
    const std::uint64_t firstLine = parts_.empty() ? 0 : parts_.back().firstLine + parts_.back().lines;
    PartSource source = convertPartSource(start, skip, firstLine);
    const std::size_t firstStretch = source.firstStretch;
    const std::size_t had = parts_.size();
    bool found = false;
    if (skip > 0) {
        found = findWithin(start, skip, firstLine, source.lineEnds, std::move(source.stored));
    } else if (source.stored.empty()) {
        // An empty text is one empty part.
        if (parts_.empty()) parts_.push_back(Part{});
        complete_ = true;
        return parts_.size() == 1 && start == 0;
    } else {
        found = cutPart(start, firstLine, std::move(source));
    }
    if (parts_.size() > had) parts_.back().firstStretch = firstStretch;
    // What was converted from a folded line's start is kept only for a next part inside it.
    if (folded_ && (!found || parts_.back().nextSkip == 0 || parts_.back().nextStart != folded_->start)) {
        folded_.reset();
    }
    return found;
}

LongText::PartSource LongText::convertPartSource(std::uint64_t start, std::uint64_t skip, std::uint64_t firstLine) {
    PartSource source;
    // The part before converted on past its end, and counted what it converted there: this
    // part's first stretch ends where that did (a line end), so that none of it is converted
    // twice (up to a part's worth). The first part's is half a part of a Latin text, and so is
    // that of a part that begins inside a folded line, converted again from the line's start.
    const std::uint64_t convertedOn = countedUpTo_ > start ? countedUpTo_ - start : 0;
    source.firstStretch =
        skip == 0 && convertedOn > 0
            ? static_cast<std::size_t>(std::clamp<std::uint64_t>(convertedOn, leastStretch, capacity_))
            : std::max<std::size_t>(capacity_ / 2, leastStretch);
    if (auto resumed = resumeFolded(start, source.firstStretch)) {
        source = std::move(*resumed);
    } else if (auto begun = takeOvershoot(start, firstLine, source.firstStretch)) {
        source = std::move(*begun);
    }
    overshoot_.reset();
    const bool converted = convertStretches(start, firstLine, source, [&](const PartSource& s) {
        return storedSize(s.stored) - rowsSize(s.stored, skip) <= capacity_;
    });
    lastStretchFrom_ = start + source.lastStretch;
    lastStretchEnd_ = converted ? start + source.read : lastStretchFrom_;
    // Rows of folded lines: the next part may begin inside the last of them.
    if (converted && (skip > 0 || !source.linesMatch)) {
        folded_ = FoldedLine{start, source};
    } else {
        folded_.reset();
    }
    return source;
}

std::optional<LongText::PartSource> LongText::resumeFolded(std::uint64_t start, std::size_t firstStretch) const {
    if (!folded_ || folded_->start != start || folded_->source.firstStretch != firstStretch) return std::nullopt;
    return folded_->source;
}

bool LongText::convertStretches(std::uint64_t start, std::uint64_t firstLine, PartSource& source,
                                const std::function<bool(const PartSource&)>& more) {
    while (more(source)) {
        const std::vector<std::uint8_t> stretch = readLines(
            start + source.read, stretchOf(capacity_, storedSize(source.stored), source.read, source.firstStretch));
        if (stretch.empty()) break;
        if (!addStretch(start, firstLine, source, stretch)) return false;
    }
    return true;
}

bool LongText::addStretch(std::uint64_t start, std::uint64_t firstLine, PartSource& source,
                          std::span<const std::uint8_t> stretch) {
    const std::size_t linesBefore = source.lineEnds.size();
    addLineEnds(stretch, source.read, source.lineEnds);
    const std::size_t storedBefore = source.stored.size();
    if (!convertCounted(stretch, start + source.read, firstLine + linesBefore, source.stored)) return false;
    const std::uint64_t storedLines = lineCount(std::span(source.stored).subspan(storedBefore));
    source.linesMatch = source.linesMatch && storedLines == source.lineEnds.size() - linesBefore;
    source.lastStretch = source.read;
    source.read += stretch.size();
    return true;
}

void LongText::keepOvershoot(std::uint64_t nextStart, std::span<const std::uint8_t> stored, std::uint64_t rows) {
    // Only from within the last stretch: the pieces of one conversion.
    if (nextStart < lastStretchFrom_ || nextStart >= lastStretchEnd_) return;
    const std::uint64_t kept = rowsSize(stored, rows) - 2 * rows;
    overshoot_ = Overshoot{nextStart, lastStretchFrom_, lastStretchEnd_,
                           std::vector<std::uint8_t>(stored.begin() + static_cast<std::ptrdiff_t>(kept), stored.end())};
}

std::optional<LongText::PartSource> LongText::takeOvershoot(std::uint64_t start, std::uint64_t firstLine,
                                                            std::size_t firstStretch) {
    if (!overshoot_ || overshoot_->start != start) return std::nullopt;
    Overshoot& over = *overshoot_;
    // The stretch it comes from must convert line by line, and so must this part's first
    // stretch: the overshoot and what follows it to the line end after firstStretch bytes,
    // read from there as it would be read whole.
    const auto length = static_cast<std::size_t>(over.end - over.from);
    std::vector<std::uint8_t> first = readLines(over.from, length);
    if (first.size() != length || !convertsLineByLine(first, options_)) return std::nullopt;
    first.erase(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(start - over.from));
    if (first.size() > firstStretch && !keepFirstStretch(first, over.stored, firstStretch)) return std::nullopt;
    const std::size_t had = first.size();
    const std::vector<std::uint8_t> rest =
        had >= firstStretch ? std::vector<std::uint8_t>() : readLines(start + had, firstStretch - had);
    if (!rest.empty()) {
        first.insert(first.end(), rest.begin(), rest.end());
        if (!convertsLineByLine(first, options_)) return std::nullopt;
    }
    PartSource source;
    source.firstStretch = firstStretch;
    addLineEnds(std::span(first).first(had), 0, source.lineEnds);
    source.stored = std::move(over.stored);
    source.read = had;
    source.linesMatch = lineCount(source.stored) == source.lineEnds.size();
    if (!rest.empty() && !addStretch(start, firstLine, source, rest)) return std::nullopt;
    source.lastStretch = 0;
    return source;
}

bool LongText::keepFirstStretch(std::vector<std::uint8_t>& overshoot, std::vector<std::uint8_t>& stored,
                                std::size_t firstStretch) const {
    // Where readLines ends a stretch of firstStretch bytes from the overshoot's start: the
    // first line end from its last byte on (a CR that ends the overshoot ends its line too).
    std::size_t end = 0;
    for (std::size_t i = firstStretch - 1; i < overshoot.size() && end == 0; ++i) {
        if (overshoot[i] == '\n' || (overshoot[i] == '\r' && (i + 1 == overshoot.size() || overshoot[i + 1] != '\n'))) {
            end = i + 1;
        }
    }
    if (end == 0 || end > firstStretch + longestStretchLine * std::size_t{capacity_}) return false;
    std::vector<std::uint64_t> ends;
    addLineEnds(overshoot, 0, ends);
    const auto of = sourceLineOfRows(stored, ends.size());
    if (!of) return false;
    const auto lines = static_cast<std::uint64_t>(std::find(ends.begin(), ends.end(), end) - ends.begin()) + 1;
    const auto rows = static_cast<std::uint64_t>(
        std::count_if(of->begin(), of->end(), [lines](std::uint64_t line) { return line < lines; }));
    stored.resize(static_cast<std::size_t>(rowsSize(stored, rows) - 2 * rows));
    overshoot.resize(end);
    return true;
}

bool LongText::convertCounted(std::span<const std::uint8_t> stretch, std::uint64_t at, std::uint64_t firstLine,
                              std::vector<std::uint8_t>& stored) {
    const std::uint64_t counted = countedUpTo_;
    const bool counts = at >= counted;
    countedUpTo_ = std::max(counted, at + stretch.size());
    if (!convertLines(stretch, counts ? firstLine : noCount, stored)) return false;
    if (!counts && at + stretch.size() > counted) {
        // A stretch read again for this part runs on past what the last part counted (it
        // overflowed that part): its lines from there are counted now, or a byte that is not
        // UTF-8 in them would go unsaid.
        const auto countedHead = static_cast<std::size_t>(counted - at);
        addChanges(changes_, convertText(stretch.subspan(countedHead), options_),
                   firstLine + lineEndsBefore(stretch, countedHead));
    }
    return true;
}

bool LongText::cutPart(std::uint64_t start, std::uint64_t firstLine, PartSource source) {
    const auto cut = cutIntoParts(source.stored, capacity_);
    if (const auto* tooLong = std::get_if<LineTooLong>(&cut)) {
        stoppedBy_ = LineTooLong{tooLong->line + firstLine, tooLong->size};
        return false;
    }
    Part part{
        start, 0, start, start, 0, firstLine, lineCount(std::get<std::vector<std::span<const std::uint8_t>>>(cut)[0])};
    if (source.linesMatch) {
        part.sourceEnd = part.nextStart = start + source.lineEnds[part.lines - 1];
        keepOvershoot(part.nextStart, source.stored, part.lines);
    } else if (sourceLineOfRows(source.stored, source.lineEnds.size())) {
        return findWithin(start, 0, firstLine, source.lineEnds, std::move(source.stored));
    } else {
        // Conversion made lines of its own: the most source lines whose conversion, in one
        // piece, fits.
        const auto fits = mostLinesInOnePiece(start, source.lineEnds);
        if (!fits) {
            stoppedBy_ = LineTooLong{firstLine + 1, storedSize(source.stored)};
            return false;
        }
        part.lines = fits->storedLines;
        part.sourceEnd = part.nextStart = start + source.lineEnds[fits->sourceLines - 1];
        part.inOnePiece = true;
    }
    addPart(part, std::move(source.stored));
    return true;
}

std::optional<LongText::OnePiece> LongText::mostLinesInOnePiece(std::uint64_t start,
                                                                const std::vector<std::uint64_t>& lineEnds) {
    std::optional<OnePiece> fits;
    for (std::size_t low = 1, high = lineEnds.size(); low <= high;) {
        const std::size_t middle = low + (high - low) / 2;
        std::vector<std::uint8_t> converted;
        if (convertLines(readLines(start, lineEnds[middle - 1]), noCount, converted) &&
            storedSize(converted) <= capacity_) {
            fits = OnePiece{middle, lineCount(converted)};
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return fits;
}

void LongText::addPart(const Part& part, std::vector<std::uint8_t> stored) {
    parts_.push_back(part);
    if (part.nextStart >= input_.size) complete_ = true;
    if (part.inOnePiece) return;
    // Kept, so that the reader reaching the part now converts it once.
    keepLines(stored, part.lines);
    keep(parts_.size() - 1, std::move(stored));
}

// A part cut among the rows of folded lines: its rows are those of `stored` (the conversion
// from `start`) after the first `skip`, and it may end, and the next part begin, inside a line.
bool LongText::findWithin(std::uint64_t start, std::uint64_t skip, std::uint64_t firstLine,
                          const std::vector<std::uint64_t>& lineEnds, std::vector<std::uint8_t> stored) {
    const auto of = sourceLineOfRows(stored, lineEnds.size());
    const std::uint64_t skipped = rowsSize(stored, skip) - 2 * skip;
    if (!of || of->size() <= skip) {
        stoppedBy_ = LineTooLong{firstLine + 1, storedSize(stored)};
        return false;
    }
    stored.erase(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(skipped));
    const auto cut = cutIntoParts(stored, capacity_);
    if (const auto* tooLong = std::get_if<LineTooLong>(&cut)) {
        stoppedBy_ = LineTooLong{tooLong->line + firstLine, tooLong->size};
        return false;
    }
    const std::uint64_t rows = lineCount(std::get<std::vector<std::span<const std::uint8_t>>>(cut)[0]);
    const std::uint64_t last = skip + rows - 1;  // in the rows of the whole conversion
    const std::uint64_t line = (*of)[last];
    Part part{start, skip, start + lineEnds[line], start + lineEnds[line], 0, firstLine, rows};
    // The rows of the whole conversion from the next part's first line.
    std::uint64_t nextRows = last + 1;
    if (last + 1 < of->size() && (*of)[last + 1] == line) {
        // The next part goes on inside this line: from its start, after the rows this holds.
        part.nextStart = start + (line == 0 ? 0 : lineEnds[line - 1]);
        nextRows = static_cast<std::uint64_t>(std::find(of->begin(), of->end(), line) - of->begin());
        part.nextSkip = last + 1 - nextRows;
    }
    if (part.nextStart != start) keepOvershoot(part.nextStart, stored, nextRows - skip);
    addPart(part, std::move(stored));
    return true;
}

void LongText::keep(std::size_t k, std::vector<std::uint8_t> stored) {
    // The part shown and the one beside it, for a reader going to and fro across their edge.
    constexpr std::size_t partsKept = 2;
    if (kept_.size() == partsKept) kept_.pop_back();
    kept_.emplace_front(k, std::move(stored));
}

const LongText::Part* LongText::part(std::size_t k) {
    while (parts_.size() <= k && findNext()) {
    }
    return k < parts_.size() ? &parts_[k] : nullptr;
}

std::optional<std::span<const std::uint8_t>> LongText::stored(std::size_t index) {
    const auto kept =
        std::find_if(kept_.begin(), kept_.end(), [index](const auto& entry) { return entry.first == index; });
    if (kept != kept_.end()) {
        kept_.splice(kept_.begin(), kept_, kept);
        return std::span<const std::uint8_t>(kept_.front().second);
    }
    const Part* found = part(index);
    if (!found) return std::nullopt;
    std::vector<std::uint8_t> stored;
    if (found->inOnePiece) {
        (void)convertLines(readLines(found->sourceStart, found->sourceEnd - found->sourceStart), noCount, stored);
    } else {
        // The stretches findNext converted, converted again as they were (or as far as a
        // folded line's are still held).
        PartSource source;
        source.firstStretch = found->firstStretch;
        if (auto resumed = resumeFolded(found->sourceStart, found->firstStretch)) source = std::move(*resumed);
        const std::uint64_t length = found->sourceEnd - found->sourceStart;
        const bool converted = convertStretches(found->sourceStart, found->firstLine, source,
                                                [length](const PartSource& s) { return s.read < length; });
        if (converted && (found->skipRows > 0 || found->nextSkip > 0)) folded_ = FoldedLine{found->sourceStart, source};
        stored = std::move(source.stored);
        const std::uint64_t skipped = rowsSize(stored, found->skipRows) - 2 * found->skipRows;
        stored.erase(stored.begin(),
                     stored.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(skipped, stored.size())));
    }
    keepLines(stored, found->lines);
    keep(index, std::move(stored));
    return std::span<const std::uint8_t>(kept_.front().second);
}

std::optional<std::vector<std::uint8_t>> LongText::file(std::size_t k) {
    const auto text = stored(k);
    if (!text) return std::nullopt;
    auto packed = packDocument(*text, title(k));
    if (!std::holds_alternative<std::vector<std::uint8_t>>(packed)) return std::nullopt;
    return std::move(std::get<std::vector<std::uint8_t>>(packed));
}

std::size_t LongText::lastPart() {
    while (findNext()) {
    }
    return parts_.empty() ? 0 : parts_.size() - 1;
}

std::optional<std::size_t> LongText::partOfLine(std::uint64_t line) {
    while ((parts_.empty() || parts_.back().firstLine + parts_.back().lines <= line) && findNext()) {
    }
    const auto after = std::upper_bound(parts_.begin(), parts_.end(), line,
                                        [](std::uint64_t l, const Part& p) { return l < p.firstLine; });
    if (after == parts_.begin()) return std::nullopt;
    const auto k = static_cast<std::size_t>(after - parts_.begin()) - 1;
    if (line >= parts_[k].firstLine + parts_[k].lines) return std::nullopt;
    return k;
}

std::uint64_t LongText::totalLines() const {
    return parts_.empty() ? 0 : parts_.back().firstLine + parts_.back().lines;
}

std::vector<std::uint8_t> LongText::title(std::size_t k) const {
    if (complete_ && parts_.size() == 1) return title_;
    const Part& p = parts_[k];
    const auto percent = static_cast<unsigned>(input_.size == 0 ? 100 : p.sourceEnd * 100 / input_.size);
    return longTextTitle(title_, p.firstLine + 1, p.firstLine + p.lines,
                         complete_ ? std::optional(totalLines()) : std::nullopt, percent);
}

std::vector<std::uint8_t> longTextTitle(std::span<const std::uint8_t> title, std::uint64_t firstLine,
                                        std::uint64_t lastLine, std::optional<std::uint64_t> totalLines,
                                        unsigned percent) {
    std::string where = "lines " + std::to_string(firstLine) + "-" + std::to_string(lastLine);
    where += totalLines ? " of " + std::to_string(*totalLines) : ", " + std::to_string(percent) + "%";
    while (!title.empty() && (title.back() == ' ' || title.back() == 0)) title = title.first(title.size() - 1);
    const std::size_t room = layout::titleWidth - std::min<std::size_t>(where.size() + 2, layout::titleWidth);
    std::vector<std::uint8_t> out(title.begin(),
                                  title.begin() + static_cast<std::ptrdiff_t>(std::min(title.size(), room)));
    if (!out.empty()) out.insert(out.end(), {':', ' '});
    out.insert(out.end(), where.begin(), where.end());
    if (out.size() > layout::titleWidth) out.resize(layout::titleWidth);
    return out;
}

}  // namespace selfdoc
