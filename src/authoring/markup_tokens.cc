/*
 * Reads one markup step at an address of the segment: what kind it is, whether it uses a screen
 * column, the text it carries and where the next step starts. The first byte, and after a tilde
 * the second, choose the kind; hotkey definitions and commands then take their own operands. No
 * state is kept between steps, so a caller follows a drawing by reading again at the step's next
 * address.
 */
#include "authoring/markup_tokens.hh"

#include <string_view>

#include "control/key_translation.hh"
#include "render/hotkey_table.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t quote = 0x22;

// Good for one read(), since done() moves the step out.
class StepReader {
public:
    StepReader(const Segment& segment, layout::Address at) : memory_(segment), p_(at) { step_.at = at; }

    MarkupStep read() {
        const std::uint8_t b = take();
        if (b == cr || b == lf) return done(StepKind::lineEnd, false, b);
        if (b != '~') return done(StepKind::character, true, b);
        const std::uint8_t after = peek();
        switch (after) {
            case '~':
                take();
                return done(StepKind::escapedTilde, true, '~');
            case '=':
                return hotkey();
            case '{':
                // Only the tilde is consumed, so the brace is read as a character by the next
                // step.
                return done(StepKind::droppedTilde, false, after);
            case '/':
                return command();
            case '#':
                take();
                return done(StepKind::label, false, take());
            case 'R':
            case 'r':
                take();
                return done(StepKind::showPosition, true, after);
            default:
                break;
        }
        if (isHexDigit(after)) {
            const std::uint8_t low = memory_.byte(static_cast<layout::Address>(p_ + 1));
            // In "~1G" the tilde vanishes and the next step starts at the 1, whereas "~1F" is
            // taken whole and gives 0x1F.
            if (!isHexDigit(low)) return done(StepKind::droppedTilde, false, after);
            p_ = static_cast<layout::Address>(p_ + 2);
            return done(StepKind::colourCode, false, static_cast<std::uint8_t>(hexValue(after) << 4 | hexValue(low)));
        }
        return done(StepKind::loneTilde, true, '~');
    }

private:
    std::uint8_t take() { return memory_.byte(p_++); }
    std::uint8_t peek() const { return memory_.byte(p_); }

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
        const std::uint8_t x = take();
        if (x != quote) {
            step_.drawn = x;
            return done(StepKind::hotkeyDeletion, true, key);
        }
        // With the table full the target is drawn as text from here, so the address is kept before
        // the target is consumed.
        step_.nextWhenFull = p_;
        // A CR does not end the target. At the limit the loop stops without looking at the next
        // byte, so a closing quotation mark there is left to the next step.
        while (step_.text.size() < HotkeyTable::targetLimit) {
            const std::uint8_t b = upperCase(take());
            if (b == quote) {
                step_.closed = true;
                break;
            }
            step_.text.push_back(b);
        }
        return done(StepKind::hotkeyDefinition, true, key);
    }

    // Up to the first '}' or CR, which is taken, for at most a lap of the segment.
    void braceText(std::size_t limit) {
        for (std::uint32_t n = 0; n < layout::segmentSize; ++n) {
            // Checked before a byte is taken: a '}' right after a text of full length stays for
            // the next step, and the text counts as unclosed.
            if (step_.text.size() == limit) return;
            const std::uint8_t b = take();
            if (b == '}' || b == cr) {
                step_.closed = b == '}';
                return;
            }
            step_.text.push_back(b);
        }
    }

    MarkupStep command() {
        take();  // the '/'
        const std::uint8_t letter = take();
        step_.leavesPage =
            letter != 0 && std::string_view("UDTX{").find(static_cast<char>(letter)) != std::string_view::npos;
        if (letter == '{') {
            step_.opened = true;
            braceText(searchTextLimit);
        } else if (letter == 'F' || letter == 'H' || letter == 'X') {
            // The byte after the letter is taken whatever it is; only '{' opens a text.
            if (take() == '{') {
                step_.opened = true;
                braceText(layout::segmentSize);
            }
        }
        return done(StepKind::command, false, letter);
    }

    const Segment& memory_;
    layout::Address p_;
    MarkupStep step_;
};

}  // namespace

// Case matters: 'B' is a command letter, 'b' is not. readStep() gives a command step for any byte
// after "~/", whether or not it is listed here.
bool isCommandLetter(std::uint8_t letter) {
    constexpr std::string_view letters = "UDTSBQONWXHFPR0123456789Z{";
    return letter != 0 && letters.find(static_cast<char>(letter)) != std::string_view::npos;
}

MarkupStep readStep(const Segment& segment, layout::Address at) { return StepReader(segment, at).read(); }

}  // namespace selfdoc
