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
constexpr std::uint32_t laps = 2 * layout::segmentSize;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint32_t none = 0xFFFFFFFF;
constexpr int digits = 10;

struct Start {
    std::uint16_t line;
    std::uint16_t offset;
};

// A label that sets the column offset to its byte, for the words of a finding.
struct LabelAt {
    std::uint16_t line = 0;
    std::uint16_t byte = 0;
    std::uint8_t name = 0;
};

struct Found {
    std::uint32_t start = 0;
    bool full = false;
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

enum class PlainEnd : std::uint8_t { lineEnd, cut, leftPage };

// For every address, as a start of the label jump's scan, the first label of each digit that
// the scan stops at before a CR: one pass from the top of two laps of the segment, since the
// scan from one place goes on exactly as the scan from the place it reads on at.
class LabelScan {
public:
    explicit LabelScan(const Segment& memory) : first_(std::size_t{laps} * digits, none) {
        const auto byteAt = [&](std::uint32_t i) { return memory.byte(static_cast<layout::Address>(i)); };
        for (std::uint32_t i = laps; i-- > 0;) {
            const auto copyFrom = [&](std::uint32_t from) {
                if (from >= laps) return;
                std::copy_n(first_.begin() + std::ptrdiff_t{from} * digits, digits,
                            first_.begin() + std::ptrdiff_t{i} * digits);
            };
            const std::uint8_t b = byteAt(i);
            if (b == cr) continue;
            if (b != '~') {
                copyFrom(i + 1);
                continue;
            }
            const std::uint8_t after = byteAt(i + 1);
            if (after == cr) continue;
            if (after != '#') {
                copyFrom(i + 2);
                continue;
            }
            const std::uint8_t name = byteAt(i + 2);
            if (name == cr) continue;
            // "~#~": the scan looks again at the second tilde.
            copyFrom(name == '~' ? i + 2 : i + 3);
            if (name >= '0' && name <= '9') first_[std::size_t{i} * digits + (name - '0')] = i;
        }
    }
    // The label of `digit` the scan from `at` (an address of either lap) stops at, or none.
    std::uint32_t first(std::uint32_t at, int digit) const {
        return first_[std::size_t{at} * digits + static_cast<std::size_t>(digit)];
    }

private:
    std::vector<std::uint32_t> first_;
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
          ends_(package.segment()),
          lines_(package.entryCount() > 0 ? package.entryCount() - 1 : 0),
          steps_(layout::segmentSize) {}

    MarkupReach run() {
        measureLines();
        findOffsets();
        walkPlain();
        findStarts();
        walkAll(false);
        // Only a 21st key finds the table full; below that the target is always taken.
        if (keys_.size() >= HotkeyTable::slots) {
            visited_.assign(visited_.size(), false);
            walkAll(true);
        }
        MarkupReach result;
        result.offsets = offsets_;
        if (wrapsFrom_) {
            result.wrapsFrom = std::pair{wrapsFrom_->line, wrapsFrom_->offset};
            if (wrapsFrom_->offset > 0) result.wrapsHow = offsetWords(wrapsFrom_->offset);
        }
        result.drawn = std::move(drawn_);
        for (auto& [at, found] : found_) result.commands.push_back(describe(at, found));
        for (auto& [at, found] : definitions_) result.hotkeyDefinitions.push_back(describe(at, found));
        return result;
    }

private:
    std::uint8_t byteAt(std::uint32_t at) const { return memory_.byte(static_cast<layout::Address>(at)); }
    std::uint32_t lineStart(std::uint32_t k) const { return package_.lineStart(static_cast<std::uint16_t>(k)); }

    // For each line, the bytes before its first CR or LF (a larger column offset leaves its
    // row blank) and the bytes before its first CR (where the label jump's scan of it ends).
    void measureLines() {
        std::vector<std::uint32_t> lineEndAfter(layout::segmentSize, layout::segmentSize);
        std::vector<std::uint32_t> crAfter(layout::segmentSize, layout::segmentSize);
        std::optional<std::uint32_t> nearestEnd;
        std::optional<std::uint32_t> nearestCr;
        for (std::uint32_t i = laps; i-- > 0;) {
            const std::uint8_t b = byteAt(i);
            if (b == cr || b == lf) nearestEnd = i;
            if (b == cr) nearestCr = i;
            if (i >= layout::segmentSize) continue;
            if (nearestEnd && *nearestEnd - i < layout::segmentSize) lineEndAfter[i] = *nearestEnd - i;
            if (nearestCr && *nearestCr - i < layout::segmentSize) crAfter[i] = *nearestCr - i;
        }
        for (std::uint32_t k = 0; k < lines_; ++k) {
            distance_.push_back(
                static_cast<std::uint16_t>(std::min<std::uint32_t>(lineEndAfter[lineStart(k)], 0xFFFF)));
            crAt_.push_back(crAfter[lineStart(k)]);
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
        for (int v = 0; v <= sidewaysLimit; v += sidewaysStep) reach(static_cast<std::uint32_t>(v));
        // The scan of line k from `from` bytes after its start.
        const auto scanFrom = [&](std::uint32_t k, std::uint32_t from) {
            for (int d = 0; d < digits; ++d) {
                const std::uint32_t label = scan.first(lineStart(k) + from, d);
                if (label != none && label - lineStart(k) < layout::segmentSize) {
                    labelAt(k, label - lineStart(k), static_cast<std::uint8_t>('0' + d));
                }
            }
        };
        // From byte 0 of every line: the jump's search of the lines after the top line.
        for (std::uint32_t k = 0; k < lines_; ++k) scanFrom(k, 0);
        runOnLabels();
        // Lines whose scan ends at their own CR: each offset reached is tried on those whose
        // scan goes past it, longest first. Their scans do not overlap, so this looks up at
        // most one start for each byte of the segment.
        std::vector<std::uint32_t> own;
        for (std::uint32_t k = 0; k < lines_; ++k) {
            if (!runsOn(k)) own.push_back(k);
        }
        std::sort(own.begin(), own.end(), [&](std::uint32_t a, std::uint32_t b) { return crAt_[a] > crAt_[b]; });
        while (!pending_.empty()) {
            const std::uint32_t from = pending_.back() + 1u;
            pending_.pop_back();
            for (const std::uint32_t k : own) {
                if (from >= crAt_[k]) break;
                scanFrom(k, from);
            }
        }
        for (std::uint32_t v = 0; v < layout::segmentSize; ++v) {
            if (reached_[v]) offsets_.push_back(static_cast<std::uint16_t>(v));
        }
    }

    void reach(std::uint32_t v) {
        if (v <= 0xFFFF && !reached_[v]) {
            reached_[v] = true;
            pending_.push_back(static_cast<std::uint16_t>(v));
        }
    }

    // A label jump from line k can set the offset to `byte`, at a label named `name`.
    void labelAt(std::uint32_t k, std::uint32_t byte, std::uint8_t name) {
        if (byte > 0xFFFF) return;
        const std::size_t r = byte % sidewaysStep;
        if (!labels_[r]) labels_[r] = LabelAt{static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(byte), name};
        if (static_cast<std::int32_t>(byte) <= highest_[r]) return;
        // From the label's byte: Left down to its remainder (and 0), Right up to 1020.
        highest_[r] = static_cast<std::int32_t>(byte);
        const auto top = static_cast<std::int32_t>(std::max<std::uint32_t>(byte, sidewaysLimit - 1));
        const std::int32_t from = stepped_[r] < 0 ? static_cast<std::int32_t>(r) : stepped_[r] + sidewaysStep;
        for (std::int32_t v = from; v <= top; v += sidewaysStep) reach(static_cast<std::uint32_t>(v));
        stepped_[r] = std::max(stepped_[r], top - (top - static_cast<std::int32_t>(r)) % sidewaysStep);
    }

    // A line without a CR before its LF: the label jump's scan of it runs on into the lines
    // after it, up to the CR they share.
    bool runsOn(std::uint32_t k) const { return k + 1 < lines_ && crAt_[k] >= lineStart(k + 1) - lineStart(k); }

    // Lines that run on into each other share one scan, and an offset of one of them is a
    // different offset of each other: there every label the scan can stop at is taken as
    // found, from every line before it of the run (from the first line of each remainder by
    // 20, which gives the largest offset of that remainder). So the run costs its labels
    // times 20, at the price of offsets that the viewer may not reach there.
    void runOnLabels() {
        for (std::uint32_t first = 0; first < lines_;) {
            std::uint32_t last = first;
            while (runsOn(last)) ++last;
            if (last > first) {
                std::array<std::optional<std::uint32_t>, sidewaysStep> earliest{};
                for (std::uint32_t k = first; k <= last; ++k) {
                    auto& line = earliest[lineStart(k) % sidewaysStep];
                    if (!line) line = k;
                }
                const std::uint32_t end = lineStart(last) + crAt_[last];
                for (std::uint32_t t = lineStart(first) + 1; t + 2 < end; ++t) {
                    const std::uint8_t name = byteAt(t + 2);
                    if (byteAt(t) != '~' || byteAt(t + 1) != '#' || name < '0' || name > '9') continue;
                    for (const auto& line : earliest) {
                        if (line && lineStart(*line) < t) labelAt(*line, t - lineStart(*line), name);
                    }
                }
            }
            first = last + 1;
        }
    }

    const Step& stepAt(layout::Address at) {
        Step& step = steps_[at];
        if (!step.known) {
            const MarkupStep read = readStep(memory_, at, &ends_);
            step = {read.next, read.nextWhenFull, read.kind, read.usesColumn, read.leavesPage, true};
        }
        return step;
    }

    // Each line drawn from its start at offset 0 with the hotkey table free, up to where it
    // leaves its own bytes: the text as it reads, against which the other ways of reaching a
    // command are described.
    void walkPlain() {
        plainLine_.assign(layout::segmentSize, 0);
        for (std::uint32_t k = 0; k < lines_; ++k) {
            const std::uint32_t first = lineStart(k);
            const std::uint32_t end = lineStart(k + 1);
            std::uint32_t p = first;
            int column = 0;
            PlainEnd why = PlainEnd::lineEnd;
            while (p >= first && p < end) {
                const Step& step = stepAt(static_cast<layout::Address>(p));
                if (plainLine_[p] == 0) plainLine_[p] = static_cast<std::uint16_t>(k + 1);
                if (step.kind == StepKind::lineEnd) break;
                const bool leaves = step.kind == StepKind::command && step.leavesPage;
                p = step.next;
                if (leaves) {
                    why = PlainEnd::leftPage;
                    break;
                }
                if (step.usesColumn && ++column == screenColumns) {
                    why = PlainEnd::cut;
                    break;
                }
            }
            plainEnd_.push_back({static_cast<layout::Address>(p), why});
        }
    }

    // Every line at every offset reached that reaches no line end before it, offset by
    // offset: a line drops out once the offsets pass its length.
    void findStarts() {
        std::vector<std::uint32_t> live;
        for (std::uint32_t k = 0; k < lines_; ++k) live.push_back(k);
        for (const std::uint16_t offset : offsets_) {
            std::erase_if(live, [&](std::uint32_t k) { return distance_[k] < offset; });
            if (live.empty()) break;
            for (const std::uint32_t k : live) starts_.push_back({static_cast<std::uint16_t>(k), offset});
        }
    }

    struct Place {
        layout::Address at;
        std::uint8_t column;
        std::uint32_t start;
        bool full;
    };

    void walkAll(bool branchWhenFull) {
        visited_.resize(std::size_t{layout::segmentSize} * screenColumns);
        drawn_.resize(layout::segmentSize);
        std::vector<Place> pending;
        for (std::uint32_t s = 0; s < starts_.size(); ++s) {
            const Start& start = starts_[s];
            pending.push_back({static_cast<layout::Address>(lineStart(start.line) + start.offset), 0, s, false});
            while (!pending.empty()) {
                const Place place = pending.back();
                pending.pop_back();
                const std::size_t index = std::size_t{place.at} * screenColumns + place.column;
                if (visited_[index]) continue;
                visited_[index] = true;
                drawn_[place.at] = true;
                follow(place, branchWhenFull, pending);
            }
        }
    }

    void follow(const Place& place, bool branchWhenFull, std::vector<Place>& pending) {
        if (place.at < layout::textStart && !wrapsFrom_) wrapsFrom_ = starts_[place.start];
        const Step& step = stepAt(place.at);
        const auto next = [&](layout::Address at, bool usesColumn, bool full) {
            const int column = place.column + (usesColumn ? 1 : 0);
            if (column < screenColumns) pending.push_back({at, static_cast<std::uint8_t>(column), place.start, full});
        };
        switch (step.kind) {
            case StepKind::lineEnd:
                return;
            case StepKind::command:
                found_.try_emplace(place.at, Found{place.start, place.full});
                if (!step.leavesPage) next(step.next, false, place.full);
                return;
            case StepKind::hotkeyDefinition:
                keys_.insert(upperCase(byteAt(place.at + 2u)));
                definitions_.try_emplace(place.at, Found{place.start, place.full});
                next(step.next, true, place.full);
                if (branchWhenFull) next(step.nextWhenFull, true, true);
                return;
            default:
                next(step.next, step.usesColumn, place.full);
        }
    }

    ReachedCommand describe(layout::Address at, const Found& found) const {
        ReachedCommand out;
        const Start& start = starts_[found.start];
        out.place = placeOf(package_, at);
        out.startLine = start.line;
        out.offset = start.offset;
        const bool ownLine = out.place.line && *out.place.line == start.line;
        out.plain = start.offset == 0 && !found.full && ownLine && plainLine_[at] == start.line + 1;
        if (!out.plain) {
            std::vector<std::string> parts;
            if (start.offset > 0) parts.push_back(offsetWords(start.offset));
            if (found.full) parts.push_back("with the hotkey table full, which shows a 21st key's target as text");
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
            for (std::size_t i = 0; i < parts.size(); ++i) out.how += (i == 0 ? "" : ", ") + parts[i];
        }
        out.step = readStep(memory_, at, &ends_);
        return out;
    }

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
    const BraceEnds ends_;
    std::uint32_t lines_;
    std::vector<Step> steps_;
    std::vector<std::uint16_t> distance_;
    std::vector<std::uint32_t> crAt_;
    std::array<std::optional<LabelAt>, sidewaysStep> labels_{};
    // The offsets reached, those still to be tried, and for each remainder by 20 the largest
    // label byte and how far its steps are reached.
    std::vector<bool> reached_ = std::vector<bool>(layout::segmentSize, false);
    std::vector<std::uint16_t> pending_;
    std::array<std::int32_t, sidewaysStep> highest_ = filled(-1);
    std::array<std::int32_t, sidewaysStep> stepped_ = filled(-1);
    std::vector<std::uint16_t> offsets_;
    std::vector<Start> starts_;
    std::vector<std::uint16_t> plainLine_;
    std::vector<std::pair<layout::Address, PlainEnd>> plainEnd_;
    std::vector<bool> visited_;
    std::vector<bool> drawn_;
    std::map<layout::Address, Found> found_;
    std::map<layout::Address, Found> definitions_;
    std::set<std::uint8_t> keys_;
    std::optional<Start> wrapsFrom_;
};

}  // namespace

SegmentPlace placeOf(const DocumentPackage& package, layout::Address at) {
    SegmentPlace place;
    const std::uint32_t textEnd = std::uint32_t{package.textStart()} + package.textLength();
    const std::uint32_t tableEnd = std::uint32_t{package.lineTableAddress()} + 2u * package.entryCount();
    if (at >= package.textStart() && at < textEnd && package.entryCount() > 1) {
        // The lines lie in the order of the text: the last whose start is not after the byte.
        std::uint16_t low = 0;
        std::uint16_t high = static_cast<std::uint16_t>(package.entryCount() - 2);
        while (low < high) {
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

MarkupReach reachableMarkup(const DocumentPackage& package) { return Reach(package).run(); }

}  // namespace selfdoc
