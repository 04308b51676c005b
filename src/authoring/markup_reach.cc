#include "authoring/markup_reach.hh"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "base/screen_geometry.hh"
#include "control/key_translation.hh"
#include "render/hotkey_table.hh"

namespace selfdoc {
namespace {

// Every analysis here is bounded by the segment, not by what the document repeats: a place a
// drawing stands at is an address (65,536) and the column it is in (80), with the hotkey
// table full or not, and each is visited once; every line start at every column offset
// (those that reach no line end before the offset: at most the text's bytes and lines) starts
// a drawing once; the label scans are read once for every address. So the whole reach costs
// at most 65,536 x 80 x 2 steps, each a table look-up after one pass over the segment.
constexpr int screenColumns = ScreenSize::columns;
constexpr int sidewaysStep = Sideways::step;
constexpr int sidewaysLimit = Sideways::limit;
constexpr std::uint32_t twoLaps = 2 * layout::segmentSize;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint32_t noLabel = 0xFFFFFFFF;
constexpr int labelDigits = 10;

// Where a drawing begins: a line, drawn from the given column offset.
struct DrawingStart {
    std::uint16_t line;
    std::uint16_t offset;
};

// A label that sets the column offset to its byte, for the words of a finding.
struct LabelAt {
    std::uint16_t line = 0;
    std::uint16_t byte = 0;
    std::uint8_t name = 0;
};

// The first drawing that reaches a command or a definition: its index among the starts, and
// whether the hotkey table was full there.
struct FirstReach {
    std::uint32_t startIndex = 0;
    bool tableFull = false;
};

// What the walk needs of a step, read once for each address.
struct Step {
    layout::Address next = 0;
    layout::Address nextWhenFull = 0;
    StepKind kind = StepKind::character;
    bool usesColumn = false;
    bool leavesPage = false;
    bool known = false;
};

// Why the plain drawing of a line stopped. Kept with the address it stopped at, it explains why a
// command further on is not plain.
enum class PlainEnd : std::uint8_t { lineEnd, cut, leftPage };

// For every address, as a start of the label jump's scan, the first label of each digit that
// the scan stops at before a CR: one pass from the top of two laps of the segment, since the
// scan from one place goes on exactly as the scan from the place it reads on at. Each address
// keeps only the first label the scan stops at; each label, the first of every digit from it.
class LabelScan {
public:
    explicit LabelScan(const Segment& memory) : nextLabel_(twoLaps, noLabel) {
        const auto byteAt = [&](std::uint32_t at) { return memory.byte(static_cast<layout::Address>(at)); };
        for (std::uint32_t at = twoLaps; at-- > 0;) {
            const auto goOnAt = [&](std::uint32_t from) {
                if (from < twoLaps) nextLabel_[at] = nextLabel_[from];
            };
            const std::uint8_t byte = byteAt(at);
            if (byte == cr) continue;
            if (byte != '~') {
                goOnAt(at + 1);
                continue;
            }
            const std::uint8_t after = byteAt(at + 1);
            if (after == cr) continue;
            if (after != '#') {
                goOnAt(at + 2);
                continue;
            }
            const std::uint8_t name = byteAt(at + 2);
            if (name == cr) continue;
            // "~#~": the scan looks again at the second tilde.
            goOnAt(name == '~' ? at + 2 : at + 3);
            if (name >= '0' && name <= '9') addLabel(at, name - '0');
        }
    }
    // The label of `digit` the scan from `at` (an address of either lap) stops at, or noLabel.
    std::uint32_t first(std::uint32_t at, int digit) const {
        const std::uint32_t label = nextLabel_[at];
        if (label == noLabel) return noLabel;
        return firstOfDigit_[std::size_t{label} * labelDigits + static_cast<std::size_t>(digit)];
    }

private:
    // A label at `at`, whose scan goes on as nextLabel_[at] says.
    void addLabel(std::uint32_t at, int digit) {
        const std::uint32_t after = nextLabel_[at];
        const auto label = static_cast<std::uint32_t>(firstOfDigit_.size() / labelDigits);
        firstOfDigit_.resize(firstOfDigit_.size() + labelDigits, noLabel);
        if (after != noLabel) {
            std::copy_n(firstOfDigit_.begin() + std::ptrdiff_t{after} * labelDigits, labelDigits,
                        firstOfDigit_.begin() + std::ptrdiff_t{label} * labelDigits);
        }
        firstOfDigit_[std::size_t{label} * labelDigits + static_cast<std::size_t>(digit)] = at;
        nextLabel_[at] = label;
    }

    // For each address, the label (its number here) the scan from it stops at first.
    std::vector<std::uint32_t> nextLabel_;
    // For each label, the first label of each digit from it on, itself included.
    std::vector<std::uint32_t> firstOfDigit_;
};

std::array<std::int32_t, sidewaysStep> filled(std::int32_t value) {
    std::array<std::int32_t, sidewaysStep> out{};
    out.fill(value);
    return out;
}

class Reach {
public:
    explicit Reach(const DocumentPackage& package)
        : package_(package),
          memory_(package.segment()),
          braceEnds_(package.segment()),
          lineCount_(package.entryCount() > 0 ? package.entryCount() - 1 : 0),
          steps_(layout::segmentSize) {}

    MarkupReach run() {
        measureLines();
        findOffsets();
        walkPlain();
        findStarts();
        walkAll(false);
        // Only a 21st key finds the table full; below that the target is always taken.
        if (definedKeys_.size() >= HotkeyTable::slots) {
            visited_.assign(visited_.size(), 0);
            walkAll(true);
        }
        MarkupReach result;
        result.offsets = offsets_;
        if (wrapsFrom_) {
            result.wrapsFrom = std::pair{wrapsFrom_->line, wrapsFrom_->offset};
            if (wrapsFrom_->offset > 0) result.wrapsHow = offsetWords(wrapsFrom_->offset);
        }
        result.drawn = std::move(drawn_);
        for (auto& [at, first] : commands_) result.commands.push_back(describe(at, first));
        for (auto& [at, first] : definitions_) result.hotkeyDefinitions.push_back(describe(at, first));
        return result;
    }

private:
    std::uint8_t byteAt(std::uint32_t at) const { return memory_.byte(static_cast<layout::Address>(at)); }
    std::uint32_t lineStart(std::uint32_t line) const { return package_.lineStart(static_cast<std::uint16_t>(line)); }

    // For each line, the bytes before its first CR or LF (a larger column offset leaves its
    // row blank) and the bytes before its first CR (where the label jump's scan of it ends).
    void measureLines() {
        std::vector<std::uint32_t> bytesToLineEnd(layout::segmentSize, layout::segmentSize);
        std::vector<std::uint32_t> bytesToCr(layout::segmentSize, layout::segmentSize);
        std::optional<std::uint32_t> nearestEnd;
        std::optional<std::uint32_t> nearestCr;
        for (std::uint32_t at = twoLaps; at-- > 0;) {
            const std::uint8_t byte = byteAt(at);
            if (byte == cr || byte == lf) nearestEnd = at;
            if (byte == cr) nearestCr = at;
            if (at >= layout::segmentSize) continue;
            if (nearestEnd && *nearestEnd - at < layout::segmentSize) bytesToLineEnd[at] = *nearestEnd - at;
            if (nearestCr && *nearestCr - at < layout::segmentSize) bytesToCr[at] = *nearestCr - at;
        }
        for (std::uint32_t line = 0; line < lineCount_; ++line) {
            bytesBeforeLineEnd_.push_back(
                static_cast<std::uint16_t>(std::min<std::uint32_t>(bytesToLineEnd[lineStart(line)], 0xFFFF)));
            bytesBeforeCr_.push_back(bytesToCr[lineStart(line)]);
        }
    }

    // The column offsets the viewer can take: Left and Right step by 20 between 0 and 1020
    // from any offset they find; a label jump sets the offset to its label's byte. For each
    // remainder by 20, the offsets are so every step from the remainder up to the largest
    // label byte with it (or to 1000), and 1020. Which labels a jump finds depends on the
    // offset it starts from (one byte after the view's first), so the two grow together:
    // each offset, once reached, is tried once on every line whose scan goes past it.
    void findOffsets() {
        const LabelScan scan(memory_);
        for (int offset = 0; offset <= sidewaysLimit; offset += sidewaysStep) reach(static_cast<std::uint32_t>(offset));
        const auto scanFrom = [&](std::uint32_t line, std::uint32_t from) {
            for (int digit = 0; digit < labelDigits; ++digit) {
                const std::uint32_t label = scan.first(lineStart(line) + from, digit);
                if (label != noLabel && label - lineStart(line) < layout::segmentSize) {
                    labelAt(line, label - lineStart(line), static_cast<std::uint8_t>('0' + digit));
                }
            }
        };
        // From byte 0 of every line: the jump's search of the lines after the top line.
        for (std::uint32_t line = 0; line < lineCount_; ++line) scanFrom(line, 0);
        runOnLabels();
        // Lines whose scan ends at their own CR: each offset reached is tried on those whose
        // scan goes past it, longest first. Their scans do not overlap, so this looks up at
        // most one start for each byte of the segment.
        std::vector<std::uint32_t> endingAtOwnCr;
        for (std::uint32_t line = 0; line < lineCount_; ++line) {
            if (!runsOn(line)) endingAtOwnCr.push_back(line);
        }
        std::sort(endingAtOwnCr.begin(), endingAtOwnCr.end(),
                  [&](std::uint32_t one, std::uint32_t other) { return bytesBeforeCr_[one] > bytesBeforeCr_[other]; });
        while (!offsetsToTry_.empty()) {
            const std::uint32_t from = offsetsToTry_.back() + 1u;
            offsetsToTry_.pop_back();
            for (const std::uint32_t line : endingAtOwnCr) {
                if (from >= bytesBeforeCr_[line]) break;
                scanFrom(line, from);
            }
        }
        for (std::uint32_t offset = 0; offset < layout::segmentSize; ++offset) {
            if (offsetReached_[offset]) offsets_.push_back(static_cast<std::uint16_t>(offset));
        }
    }

    void reach(std::uint32_t offset) {
        if (offset <= 0xFFFF && !offsetReached_[offset]) {
            offsetReached_[offset] = true;
            offsetsToTry_.push_back(static_cast<std::uint16_t>(offset));
        }
    }

    // A label jump from `line` can set the offset to `byte`, at a label named `name`.
    void labelAt(std::uint32_t line, std::uint32_t byte, std::uint8_t name) {
        if (byte > 0xFFFF) return;
        const std::size_t remainder = byte % sidewaysStep;
        if (!labels_[remainder]) {
            labels_[remainder] = LabelAt{static_cast<std::uint16_t>(line), static_cast<std::uint16_t>(byte), name};
        }
        if (static_cast<std::int32_t>(byte) <= highestLabel_[remainder]) return;
        // From the label's byte: Left down to its remainder (and 0), Right up to 1020.
        highestLabel_[remainder] = static_cast<std::int32_t>(byte);
        const auto top = static_cast<std::int32_t>(std::max<std::uint32_t>(byte, sidewaysLimit - 1));
        const auto lowest = static_cast<std::int32_t>(remainder);
        const std::int32_t from = steppedUpTo_[remainder] < 0 ? lowest : steppedUpTo_[remainder] + sidewaysStep;
        for (std::int32_t offset = from; offset <= top; offset += sidewaysStep) {
            reach(static_cast<std::uint32_t>(offset));
        }
        steppedUpTo_[remainder] = std::max(steppedUpTo_[remainder], top - (top - lowest) % sidewaysStep);
    }

    // A line without a CR before its LF: the label jump's scan of it runs on into the lines
    // after it, up to the CR they share.
    bool runsOn(std::uint32_t line) const {
        return line + 1 < lineCount_ && bytesBeforeCr_[line] >= lineStart(line + 1) - lineStart(line);
    }

    // Lines that run on into each other share one scan, and an offset of one of them is a
    // different offset of each other: there every label the scan can stop at is taken as
    // found, from every line before it of the run (from the first line of each remainder by
    // 20, which gives the largest offset of that remainder). So the run costs its labels
    // times 20, at the price of offsets that the viewer may not reach there.
    void runOnLabels() {
        for (std::uint32_t first = 0; first < lineCount_;) {
            std::uint32_t last = first;
            while (runsOn(last)) ++last;
            if (last > first) {
                std::array<std::optional<std::uint32_t>, sidewaysStep> earliest{};
                for (std::uint32_t line = first; line <= last; ++line) {
                    auto& earliestLine = earliest[lineStart(line) % sidewaysStep];
                    if (!earliestLine) earliestLine = line;
                }
                const std::uint32_t end = lineStart(last) + bytesBeforeCr_[last];
                for (std::uint32_t tilde = lineStart(first) + 1; tilde + 2 < end; ++tilde) {
                    const std::uint8_t name = byteAt(tilde + 2);
                    if (byteAt(tilde) != '~' || byteAt(tilde + 1) != '#' || name < '0' || name > '9') continue;
                    for (const auto& line : earliest) {
                        if (line && lineStart(*line) < tilde) labelAt(*line, tilde - lineStart(*line), name);
                    }
                }
            }
            first = last + 1;
        }
    }

    const Step& stepAt(layout::Address at) {
        Step& step = steps_[at];
        if (!step.known) {
            const MarkupStep read = readStep(memory_, at, &braceEnds_);
            step = {read.next, read.nextWhenFull, read.kind, read.usesColumn, read.leavesPage, true};
        }
        return step;
    }

    // Each line drawn from its start at offset 0 with the hotkey table free, up to where it
    // leaves its own bytes: the text as it reads, against which the other ways of reaching a
    // command are described.
    void walkPlain() {
        plainLine_.assign(layout::segmentSize, 0);
        for (std::uint32_t line = 0; line < lineCount_; ++line) {
            const std::uint32_t first = lineStart(line);
            const std::uint32_t end = lineStart(line + 1);
            std::uint32_t at = first;
            int column = 0;
            PlainEnd why = PlainEnd::lineEnd;
            while (at >= first && at < end) {
                const Step& step = stepAt(static_cast<layout::Address>(at));
                if (plainLine_[at] == 0) plainLine_[at] = static_cast<std::uint16_t>(line + 1);
                if (step.kind == StepKind::lineEnd) break;
                const bool leaves = step.kind == StepKind::command && step.leavesPage;
                at = step.next;
                if (leaves) {
                    why = PlainEnd::leftPage;
                    break;
                }
                if (step.usesColumn && ++column == screenColumns) {
                    why = PlainEnd::cut;
                    break;
                }
            }
            plainEnd_.push_back({static_cast<layout::Address>(at), why});
        }
    }

    // Every line at every offset reached that reaches no line end before it, offset by
    // offset: a line drops out once the offsets pass its length.
    void findStarts() {
        std::vector<std::uint32_t> live;
        for (std::uint32_t line = 0; line < lineCount_; ++line) live.push_back(line);
        for (const std::uint16_t offset : offsets_) {
            std::erase_if(live, [&](std::uint32_t line) { return bytesBeforeLineEnd_[line] < offset; });
            if (live.empty()) break;
            for (const std::uint32_t line : live) starts_.push_back({static_cast<std::uint16_t>(line), offset});
        }
    }

    // A place a drawing stands at: the address of its next step, the columns it has used, the
    // index of the start it came from, and whether the hotkey table is full.
    struct WalkState {
        layout::Address at;
        std::uint8_t column;
        std::uint32_t startIndex;
        bool tableFull;
    };

    // Each start's drawing, depth first: the walk goes straight on from a step to its last
    // way on and keeps the others for later, so that a line costs no stack traffic.
    void walkAll(bool branchWhenFull) {
        visited_.resize(std::size_t{layout::segmentSize} * screenColumns);
        drawn_.resize(layout::segmentSize);
        std::vector<WalkState> pending;
        for (std::uint32_t startIndex = 0; startIndex < starts_.size(); ++startIndex) {
            const DrawingStart& start = starts_[startIndex];
            std::optional<WalkState> state =
                WalkState{static_cast<layout::Address>(lineStart(start.line) + start.offset), 0, startIndex, false};
            while (state || !pending.empty()) {
                if (!state) {
                    state = pending.back();
                    pending.pop_back();
                }
                const std::size_t index = std::size_t{state->at} * screenColumns + state->column;
                if (visited_[index] != 0) {
                    state.reset();
                    continue;
                }
                visited_[index] = 1;
                drawn_[state->at] = true;
                state = follow(*state, branchWhenFull, pending);
            }
        }
    }

    // The step at `state`: the place the drawing goes on at last, if any; the others it can go
    // on at are kept in `pending`.
    std::optional<WalkState> follow(const WalkState& state, bool branchWhenFull, std::vector<WalkState>& pending) {
        if (state.at < layout::textStart && !wrapsFrom_) wrapsFrom_ = starts_[state.startIndex];
        const Step& step = stepAt(state.at);
        std::optional<WalkState> onward;
        const auto next = [&](layout::Address at, bool usesColumn, bool tableFull) {
            const int column = state.column + (usesColumn ? 1 : 0);
            if (column >= screenColumns) return;
            if (onward) pending.push_back(*onward);
            onward = WalkState{at, static_cast<std::uint8_t>(column), state.startIndex, tableFull};
        };
        switch (step.kind) {
            case StepKind::lineEnd:
                break;
            case StepKind::command:
                commands_.try_emplace(state.at, FirstReach{state.startIndex, state.tableFull});
                if (!step.leavesPage) next(step.next, false, state.tableFull);
                break;
            case StepKind::hotkeyDefinition:
                definedKeys_.insert(upperCase(byteAt(state.at + 2u)));
                definitions_.try_emplace(state.at, FirstReach{state.startIndex, state.tableFull});
                next(step.next, true, state.tableFull);
                if (branchWhenFull) next(step.nextWhenFull, true, true);
                break;
            default:
                next(step.next, step.usesColumn, state.tableFull);
        }
        return onward;
    }

    ReachedCommand describe(layout::Address at, const FirstReach& first) const {
        ReachedCommand out;
        const DrawingStart& start = starts_[first.startIndex];
        out.place = placeOf(package_, at);
        out.startLine = start.line;
        out.offset = start.offset;
        const bool ownLine = out.place.line && *out.place.line == start.line;
        out.plain = start.offset == 0 && !first.tableFull && ownLine && plainLine_[at] == start.line + 1;
        if (!out.plain) {
            std::vector<std::string> parts;
            if (start.offset > 0) parts.push_back(offsetWords(start.offset));
            if (first.tableFull) parts.push_back("with the hotkey table full, which shows a 21st key's target as text");
            if (!out.place.line) {
                parts.push_back("when line " + std::to_string(start.line + 1) +
                                " is drawn and its drawing runs on past the end of the text");
            } else if (!ownLine) {
                parts.push_back("when line " + std::to_string(start.line + 1) +
                                " is drawn and its drawing runs on across its line end");
            } else if (at > 0 && byteAt(at - 1u) == '~' && plainLine_[at - 1u] == start.line + 1) {
                parts.push_back("behind an escaped tilde");
            } else if (const auto& [end, why] = plainEnd_[start.line]; at >= end && why == PlainEnd::cut) {
                parts.push_back("past column 80");
            } else if (at >= end && why == PlainEnd::leftPage) {
                parts.push_back("after a command that leaves the page");
            } else if (start.offset == 0) {
                parts.push_back("inside other markup as the text reads");
            }
            for (std::size_t part = 0; part < parts.size(); ++part) out.how += (part == 0 ? "" : ", ") + parts[part];
        }
        out.step = readStep(memory_, at, &braceEnds_);
        return out;
    }

    // Offset 60 reads as Right three times. Offset 47 has remainder 7: if the first label with
    // that remainder stands at byte 27, that label is named and the sideways steps are added.
    std::string offsetWords(std::uint16_t offset) const {
        if (offset % sidewaysStep == 0 && offset <= sidewaysLimit) {
            return "after Right \u00d7" + std::to_string(offset / sidewaysStep);
        }
        const auto& label = labels_[offset % sidewaysStep];
        std::string words = "with the view " + std::to_string(offset) + " bytes to the right";
        if (label) {
            words += ", as the jump to label " + std::string(1, static_cast<char>(label->name)) + " (line " +
                     std::to_string(label->line + 1) + ") leaves it";
            if (label->byte != offset) words += ", then Left or Right";
        }
        return words;
    }

    const DocumentPackage& package_;
    const Segment& memory_;
    const BraceEnds braceEnds_;
    std::uint32_t lineCount_;
    std::vector<Step> steps_;
    // For each line, the bytes before its first CR or LF, and before its first CR.
    std::vector<std::uint16_t> bytesBeforeLineEnd_;
    std::vector<std::uint32_t> bytesBeforeCr_;
    // For each remainder by 20, the first label found that leaves the offset at it.
    std::array<std::optional<LabelAt>, sidewaysStep> labels_{};
    // The offsets reached, those still to be tried, and for each remainder by 20 the largest
    // label byte and the largest offset its steps reach.
    std::vector<bool> offsetReached_ = std::vector<bool>(layout::segmentSize, false);
    std::vector<std::uint16_t> offsetsToTry_;
    std::array<std::int32_t, sidewaysStep> highestLabel_ = filled(-1);
    std::array<std::int32_t, sidewaysStep> steppedUpTo_ = filled(-1);
    std::vector<std::uint16_t> offsets_;
    std::vector<DrawingStart> starts_;
    // For each address, the line (from 1) whose plain drawing takes a step there, or 0; and
    // for each line, where its plain drawing stops and why.
    std::vector<std::uint16_t> plainLine_;
    std::vector<std::pair<layout::Address, PlainEnd>> plainEnd_;
    // For each address and column, whether a drawing has stood there (a byte each: the walk
    // reads it at every step).
    std::vector<std::uint8_t> visited_;
    std::vector<bool> drawn_;
    std::map<layout::Address, FirstReach> commands_;
    std::map<layout::Address, FirstReach> definitions_;
    std::set<std::uint8_t> definedKeys_;
    std::optional<DrawingStart> wrapsFrom_;
};

}  // namespace

// The ends are summed in 32 bits, so a line table that reaches the segment's end gives an end
// above any address instead of wrapping to 0.
SegmentPlace placeOf(const DocumentPackage& package, layout::Address at) {
    SegmentPlace place;
    const std::uint32_t textEnd = std::uint32_t{package.textStart()} + package.textLength();
    const std::uint32_t tableEnd = std::uint32_t{package.lineTableAddress()} + 2u * package.entryCount();
    if (at >= package.textStart() && at < textEnd && package.entryCount() > 1) {
        // The lines lie in the order of the text: the last whose start is not after the byte.
        std::uint16_t low = 0;
        // The last LineTable entry is the end of the text and starts no line, hence the 2.
        std::uint16_t high = static_cast<std::uint16_t>(package.entryCount() - 2);
        while (low < high) {
            // Rounded up so that the range shrinks: with low 3 and high 4, mid is 4; rounded down
            // it would be 3, and low = mid would repeat for ever.
            const auto mid = static_cast<std::uint16_t>((low + high + 1) / 2);
            if (package.lineStart(mid) <= at) {
                low = mid;
            } else {
                high = static_cast<std::uint16_t>(mid - 1);
            }
        }
        place.line = low;
        place.byte = static_cast<std::uint16_t>(at - package.lineStart(low));
    } else if (at >= package.lineTableAddress() && at < tableEnd) {
        place.outside = "in the line table, byte " + std::to_string(at - package.lineTableAddress());
    } else if (at >= tableEnd) {
        place.outside = "in the zero fill after the line table";
    } else if (at < layout::imageStart) {
        place.outside = "in the program segment prefix, where the drawing comes round at the segment's end";
    } else {
        place.outside = "in the viewer's own image, where the drawing comes round at the segment's end";
    }
    return place;
}

// A document without lines gives the sideways offsets but no commands.
MarkupReach reachableMarkup(const DocumentPackage& package) { return Reach(package).run(); }

}  // namespace selfdoc
