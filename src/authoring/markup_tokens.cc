/*
 * Reads one step of the tilde markup out of the segment and says what it is, where it ends and
 * what it draws or holds. readStep() makes a fresh reader for one step; the reader moves its
 * position byte by byte, and done() closes the step with that position. Texts in braces need their
 * terminator found first, by a scan or from the table of distances that BraceEnds makes
 * beforehand. The segment is only read, so the caller goes on from the step's `next`.
 */
#include "authoring/markup_tokens.hh"

#include <algorithm>
#include <optional>
#include <string_view>

#include "control/key_translation.hh"
#include "render/hotkey_table.hh"
#include "render/page_render.hh"
#include "tools/run_command.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t quote = 0x22;

class StepReader {
public:
    StepReader(const Segment& segment, layout::Address at, const BraceEnds* ends)
        : memory_(segment), ends_(ends), p_(at) {
        step_.at = at;
    }

    // The byte after a tilde is only peeked at, so a sequence that does not own it leaves it to
    // the next step: after "~{" the '{' is read again as a character.
    MarkupStep read() {
        const std::uint8_t byte = take();
        if (byte == cr || byte == lf) return done(StepKind::lineEnd, false, byte);
        if (byte != '~') return done(StepKind::character, true, byte);
        const std::uint8_t after = peek();
        switch (after) {
            case '~':
                take();
                return done(StepKind::escapedTilde, true, '~');
            case '=':
                return hotkey();
            case '{':
                return done(StepKind::droppedTilde, false, after);
            case '/':
                return command();
            case '#':
                take();
                // The name is taken whatever it is: a CR here becomes the name and does not end
                // the line.
                return done(StepKind::label, false, take());
            case 'R':
            case 'r':
                take();
                return done(StepKind::showPosition, true, after);
            default:
                break;
        }
        // "~1F" gives the attribute 1Fh and reads on after the F; "~1G" drops the tilde and reads
        // on at the 1.
        if (isHexDigit(after)) {
            const std::uint8_t low = memory_.byte(static_cast<layout::Address>(p_ + 1));
            if (!isHexDigit(low)) return done(StepKind::droppedTilde, false, after);
            p_ = static_cast<layout::Address>(p_ + 2);
            return done(StepKind::colourCode, false, static_cast<std::uint8_t>(hexValue(after) << 4 | hexValue(low)));
        }
        return done(StepKind::loneTilde, true, '~');
    }

private:
    std::uint8_t take() { return memory_.byte(p_++); }
    std::uint8_t peek() const { return memory_.byte(p_); }

    // Moves the step out, so a reader serves for one step. A take() in the arguments has run
    // before p_ is stored in `next`.
    MarkupStep done(StepKind kind, bool usesColumn, std::uint8_t byte) {
        step_.kind = kind;
        step_.usesColumn = usesColumn;
        step_.byte = byte;
        step_.next = p_;
        return std::move(step_);
    }

    MarkupStep hotkey() {
        take();  // the '='
        const std::uint8_t key = upperCase(take());
        const std::uint8_t afterKey = take();
        if (afterKey != quote) {
            step_.drawn = afterKey;
            return done(StepKind::hotkeyDeletion, true, key);
        }
        step_.nextWhenFull = p_;
        // The limit is tested before the closing quotation mark is looked for: after a target of
        // exactly 10 bytes the mark is not taken, and the next step reads it as text. A CR does
        // not stop the loop either.
        while (step_.text.size() < HotkeyTable::targetLimit) {
            const std::uint8_t byte = upperCase(take());
            if (byte == quote) {
                step_.closed = true;
                break;
            }
            step_.text.push_back(byte);
        }
        return done(StepKind::hotkeyDefinition, true, key);
    }

    // Up to the first '}' or CR, which is taken, for at most a lap of the segment; the first
    // `kept` bytes are kept. A search text stops at the field's end (`stops`), the others
    // run on to their terminator.
    void braceText(std::size_t kept, bool stops) {
        // Both ways give the same length, the segment's size when there is no terminator.
        const std::uint32_t length = ends_ ? ends_->distance(p_) : lengthFrom(p_);
        const std::uint32_t taken = stops ? std::min<std::uint32_t>(length, static_cast<std::uint32_t>(kept)) : length;
        for (std::uint32_t n = 0; n < std::min<std::uint32_t>(taken, static_cast<std::uint32_t>(kept)); ++n) {
            step_.text.push_back(memory_.byte(static_cast<layout::Address>(p_ + n)));
        }
        step_.textLength = taken;
        p_ = static_cast<layout::Address>(p_ + taken);
        // The find field full, the byte after it is left to the line.
        const bool full = stops && length >= kept;
        // With 62 bytes before it, a search text's '}' is taken; with 63 it is left to be drawn. A
        // CR taken here ends the text, not the line.
        if (!full && length < layout::segmentSize) step_.closed = take() == '}';
    }

    std::uint32_t lengthFrom(layout::Address from) const {
        std::uint32_t n = 0;
        while (n < layout::segmentSize) {
            const std::uint8_t b = memory_.byte(static_cast<layout::Address>(from + n));
            if (b == '}' || b == cr) break;
            ++n;
        }
        return n;
    }

    MarkupStep command() {
        take();  // the '/'
        const std::uint8_t letter = take();
        // Set from the letter alone, so an X without a text in braces counts too.
        step_.leavesPage =
            letter != 0 && std::string_view("UDTX{").find(static_cast<char>(letter)) != std::string_view::npos;
        if (letter == '{') {
            step_.opened = true;
            braceText(searchTextLimit, true);
        } else if (letter == 'F' || letter == 'H' || letter == 'X') {
            // The byte after the letter is taken whatever it is; only '{' opens a text.
            if (take() == '{') {
                step_.opened = true;
                braceText(letter == 'X' ? commandLimit : layout::statusWidth, false);
            }
        }
        return done(StepKind::command, false, letter);
    }

    const Segment& memory_;
    // Null makes braceText() scan. Otherwise it must have been made from this segment with its
    // present bytes, as the distances are not renewed.
    const BraceEnds* ends_;
    layout::Address p_;
    MarkupStep step_;
};

}  // namespace

bool isCommandLetter(std::uint8_t letter) {
    constexpr std::string_view letters = "UDTSBQONWXHFPR0123456789Z{";
    return letter != 0 && letters.find(static_cast<char>(letter)) != std::string_view::npos;
}

// An address keeps the fill value, the segment's size, when no terminator exists.
BraceEnds::BraceEnds(const Segment& segment) : distance_(layout::segmentSize, layout::segmentSize) {
    // Two laps from the top down: the second fills in every address from the terminator
    // nearest after it, the first lap's having wrapped round.
    std::optional<std::uint32_t> nearest;
    for (std::uint32_t i = 2 * layout::segmentSize; i-- > 0;) {
        const std::uint8_t b = segment.byte(static_cast<layout::Address>(i));
        if (b == '}' || b == cr) nearest = i;
        if (i < layout::segmentSize && nearest && *nearest - i < layout::segmentSize) distance_[i] = *nearest - i;
    }
}

MarkupStep readStep(const Segment& segment, layout::Address at, const BraceEnds* ends) {
    return StepReader(segment, at, ends).read();
}

}  // namespace selfdoc
