/*
 * Follows the drawings of a document through its segment and records the commands and hotkey
 * definitions they meet, with the first drawing found that gets there. The column offsets are
 * worked out first, then the plain reading of the lines; lines and offsets together give the start
 * points, from which a depth-first walk takes one markup step at a time. The walk runs again with
 * the hotkey table taken as full when enough keys were defined to fill it. Last, the places found
 * are put into words by comparing them with the plain reading, which therefore has to be complete
 * by then.
 */
#include "authoring/markup_reach.hh"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "render/hotkey_table.hh"

namespace selfdoc {
namespace {

constexpr int screenColumns = 80;
constexpr int sidewaysStep = 20;
constexpr int sidewaysLimit = 1020;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;

// The offset counts bytes from the line's start and is at most the distance to its first CR or LF,
// so a drawing may start on the line end itself but not behind it.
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

// `start` is an index into starts_, not a line number. `full` tells that the path went through a
// hotkey target read as text, and it stays set for the rest of that path.
struct Found {
    MarkupStep step;
    std::uint32_t start = 0;
    bool full = false;
};

// Why the plain drawing of a line stopped. Kept with the address it stopped at, it explains why a
// command further on is not plain.
enum class PlainEnd : std::uint8_t { lineEnd, cut, leftPage };

// Serves a single run: run() moves the drawn addresses out, and describe() moves the steps out of
// the maps. It holds references to the package, which has to outlive it.
class Reach {
public:
    explicit Reach(const DocumentPackage& package)
        : package_(package),
          memory_(package.segment()),
          lines_(package.entryCount() > 0 ? package.entryCount() - 1 : 0) {}

    MarkupReach run() {
        findOffsets();
        walkPlain();
        // Offsets ascend, and a start is followed to its end before the next, so a command is
        // credited to the lowest offset that reaches it in that walk. A line with 15 bytes before
        // its CR gets starts up to offset 15, but none at 20.
        for (const std::uint16_t offset : offsets_) {
            for (std::uint16_t k = 0; k < lines_; ++k) {
                if (offset <= distance_[k]) starts_.push_back({k, offset});
            }
        }
        walkAll(false);
        // Only a 21st key finds the table full; below that the target is always taken.
        if (keys_.size() >= HotkeyTable::slots) {
            // Only the visited places are cleared. found_ and definitions_ keep their entries, so
            // a command that needs no full table stays described without one.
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

    // The column offsets the viewer can take: Left and Right step by 20 between 0 and 1020
    // from any offset they find; a label jump sets the offset to its label's byte. Which
    // labels a jump finds depends on the offset it starts from (one byte after the view's
    // first), so the two grow together until neither finds more.
    void findOffsets() {
        std::vector<std::uint32_t> crAt;
        for (std::uint16_t k = 0; k < lines_; ++k) {
            const std::uint32_t start = package_.lineStart(k);
            std::uint32_t n = 0;
            while (n < layout::segmentSize && byteAt(start + n) != cr && byteAt(start + n) != lf) ++n;
            // When neither CR nor LF occurs, n runs to the full segment size, so it is held to 16
            // bits. The count then goes on past any LF, because the label search below is bounded
            // by the CR alone.
            distance_.push_back(static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 0xFFFF)));
            while (n < layout::segmentSize && byteAt(start + n) != cr) ++n;
            crAt.push_back(n);
        }
        std::set<std::uint16_t> offsets;
        std::vector<std::uint16_t> pending;
        const auto reach = [&](std::uint32_t v) {
            if (v <= 0xFFFF && offsets.insert(static_cast<std::uint16_t>(v)).second)
                pending.push_back(static_cast<std::uint16_t>(v));
        };
        std::array<std::uint32_t, sidewaysStep> highest{};
        const auto labelAt = [&](std::uint16_t k, std::uint32_t byte, std::uint8_t name) {
            const std::size_t r = byte % sidewaysStep;
            // The first label seen with a remainder is the one offsetWords() names for the offsets
            // of that remainder.
            if (!labels_[r]) labels_[r] = LabelAt{k, static_cast<std::uint16_t>(byte), name};
            // A label no further right than an earlier one with the same remainder adds nothing:
            // after byte 47, byte 27 would only give 7, 27, 47 and so on again. Byte 0 is let
            // through because highest starts at 0.
            if (byte <= highest[r] && byte != 0) return;
            highest[r] = std::max(highest[r], byte);
            // From the label's byte: Left down to its residue (and 0), Right up to 1020.
            const std::uint32_t top = std::max<std::uint32_t>(byte, sidewaysLimit - 1);
            // Byte 47 gives 7, 27, 47 and on to 1007; byte 1047, past the limit, gives 7 up to
            // 1047.
            for (std::uint32_t v = static_cast<std::uint32_t>(r); v <= top; v += sidewaysStep) reach(v);
        };
        for (int v = 0; v <= sidewaysLimit; v += sidewaysStep) reach(static_cast<std::uint32_t>(v));
        // The label jump stops only at labels named by a digit.
        const auto scanLabels = [&](std::uint16_t k, std::uint32_t from) {
            forEachLabel(memory_, package_.lineStart(k), from, [&](std::uint32_t tilde, std::uint8_t name) {
                if (name >= '0' && name <= '9') labelAt(k, tilde, name);
            });
        };
        for (std::uint16_t k = 0; k < lines_; ++k) scanLabels(k, 0);
        // An offset enters pending only when it is first inserted, so the loop ends although
        // labels found on the way add more. From offset 20 the search starts at byte 21, and lines
        // whose first CR comes no later are passed over.
        while (!pending.empty()) {
            const std::uint32_t from = pending.back() + 1u;
            pending.pop_back();
            for (std::uint16_t k = 0; k < lines_; ++k) {
                if (from < crAt[k]) scanLabels(k, from);
            }
        }
        offsets_.assign(offsets.begin(), offsets.end());
    }

    // Each line drawn from its start at offset 0 with the hotkey table free: the text as it
    // reads, against which the other ways of reaching a command are described.
    void walkPlain() {
        plainLine_.assign(layout::segmentSize, 0);
        for (std::uint16_t k = 0; k < lines_; ++k) {
            std::uint32_t p = package_.lineStart(k);
            int column = 0;
            PlainEnd end = PlainEnd::lineEnd;
            // A drawing made of steps that use no column, such as colour codes, might meet neither
            // a line end nor column 80; the count ends it.
            for (std::uint32_t n = 0; n < 2 * layout::segmentSize; ++n) {
                const MarkupStep step = readStep(memory_, static_cast<layout::Address>(p));
                // The first line to take a step here keeps the entry. Lines are stored from 1, as
                // 0 means that no plain drawing takes a step at this address.
                if (plainLine_[step.at] == 0) plainLine_[step.at] = static_cast<std::uint16_t>(k + 1);
                if (step.kind == StepKind::lineEnd) break;
                if (step.kind == StepKind::command && step.leavesPage) {
                    end = PlainEnd::leftPage;
                    p = step.next;
                    break;
                }
                p = step.next;
                if (step.usesColumn && ++column == screenColumns) {
                    end = PlainEnd::cut;
                    break;
                }
            }
            plainEnd_.push_back({static_cast<layout::Address>(p), end});
        }
    }

    // A state of a drawing still to be followed. Address and column alone decide what comes next,
    // so they alone index visited_; start and full only serve the description.
    struct Place {
        layout::Address at;
        std::uint8_t column;
        std::uint32_t start;
        bool full;
    };

    void walkAll(bool branchWhenFull) {
        // One bit for each pair of address and column. The column counts because a drawing that
        // comes to a byte at column 5 gets further than one that comes to it at column 70.
        visited_.resize(std::size_t{layout::segmentSize} * screenColumns);
        drawn_.resize(layout::segmentSize);
        std::vector<Place> pending;
        for (std::uint32_t s = 0; s < starts_.size(); ++s) {
            const Start& start = starts_[s];
            pending.push_back(
                {static_cast<layout::Address>(package_.lineStart(start.line) + start.offset), 0, s, false});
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
        // Steps move upwards through the segment, so an address below the text means that the
        // drawing has come round its end.
        if (place.at < layout::textStart && !wrapsFrom_) wrapsFrom_ = starts_[place.start];
        MarkupStep step = readStep(memory_, place.at);
        const auto next = [&](layout::Address at, bool usesColumn, bool full) {
            const int column = place.column + (usesColumn ? 1 : 0);
            // At column 79 a step that draws a character fills the row and ends the drawing, while
            // a colour code leaves the column at 79 and the drawing goes on.
            if (column < screenColumns) pending.push_back({at, static_cast<std::uint8_t>(column), place.start, full});
        };
        switch (step.kind) {
            case StepKind::lineEnd:
                return;
            case StepKind::command: {
                // Both values are read before the step is moved into found_.
                const bool leaves = step.leavesPage;
                const layout::Address after = step.next;
                found_.try_emplace(step.at, Found{std::move(step), place.start, place.full});
                if (!leaves) next(after, false, place.full);
                return;
            }
            case StepKind::hotkeyDefinition:
                keys_.insert(step.byte);
                definitions_.try_emplace(step.at, Found{step, place.start, place.full});
                next(step.next, true, place.full);
                // The definition uses its column either way, but here the drawing goes on right
                // behind the opening quotation mark, so markup within the target is acted on.
                // Pushed last, this branch is followed first.
                if (branchWhenFull) next(step.nextWhenFull, true, true);
                return;
            default:
                next(step.next, step.usesColumn, place.full);
        }
    }

    ReachedCommand describe(layout::Address at, Found& found) const {
        ReachedCommand out;
        const Start& start = starts_[found.start];
        out.place = placeOf(package_, at);
        out.startLine = start.line;
        out.offset = start.offset;
        const bool ownLine = out.place.line && *out.place.line == start.line;
        // The plainLine_ test rules out a byte of the line that the plain drawing passes over
        // inside other markup or never gets to.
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
                // In "~~/B" the plain drawing takes both tildes in one step; a drawing that starts
                // one byte later reads "~/B" as a command.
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
        out.step = std::move(found.step);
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
    std::uint16_t lines_;
    std::vector<std::uint16_t> distance_;
    std::array<std::optional<LabelAt>, sidewaysStep> labels_{};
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
