#pragma once
// The tilde markup read one drawing step at a time, byte for byte as the line drawing takes
// it, from the loaded segment: the one reading of the markup that `check`, `info` and the
// tests share. It reads; it acts on nothing. A step is what the drawing does with the bytes
// at a position before it reads on: one character, a line end, or one tilde sequence.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/segment.hh"

namespace selfdoc {

enum class StepKind : std::uint8_t {
    character,         // an ordinary byte, drawn in one column
    lineEnd,           // CR or LF: the line's drawing ends
    escapedTilde,      // "~~": one '~'
    loneTilde,         // '~' before a byte that starts no sequence: the '~' is drawn
    droppedTilde,      // "~{", or '~' before a single digit: the tilde alone is dropped
    colourCode,        // '~' and two hexadecimal digits
    label,             // "~#" and its name
    showPosition,      // "~R" or "~r": a column used, nothing written
    hotkeyDefinition,  // "~=", a key, '"', up to 10 target bytes, '"'
    hotkeyDeletion,    // "~=", a key, any byte but '"' (drawn)
    command,           // "~/" and a letter, with its text when it takes one
};

struct MarkupStep {
    StepKind kind = StepKind::character;
    layout::Address at = 0;    // the step's first byte
    layout::Address next = 0;  // where the drawing reads on
    bool usesColumn = false;
    // The character drawn; the hotkey's key, upper-cased; the label's name; the command
    // letter; the colour code's attribute.
    std::uint8_t byte = 0;
    // A hotkey definition: where the drawing reads on instead when the table is full (the
    // key is drawn, its target read as text); a deletion: the byte drawn.
    layout::Address nextWhenFull = 0;
    std::uint8_t drawn = 0;
    // The hotkey's target as stored (upper-cased), or the command's text in braces as the
    // viewer keeps it: the 123 bytes a command tail holds, the 80 of a bar, the 63 of the
    // find field. `textLength` counts every byte up to the terminator, kept or not.
    std::vector<std::uint8_t> text;
    std::uint32_t textLength = 0;
    // A command of F, H, X: a '{' followed the letter ('{' itself always opens its text).
    bool opened = false;
    // The target's closing quotation mark or the text's '}' was taken; a text ended by CR,
    // or a target cut at 10 bytes, is not closed.
    bool closed = false;
    // A command that leaves the page when it acts: nothing after it on the page is drawn.
    bool leavesPage = false;
};

// The most of a search text in braces ("~/{...}") that is taken, as the find field holds.
constexpr std::size_t searchTextLimit = 63;

// True for the bytes that name an embedded command after "~/".
bool isCommandLetter(std::uint8_t letter);

// Where each text in braces ends: for every address, the distance to the first '}' or CR at
// or after it within one lap of the segment. Made once in one pass over the segment, so that
// a step reads only the bytes it keeps, however far the text runs.
class BraceEnds {
public:
    explicit BraceEnds(const Segment& segment);
    // Bytes from `at` to its terminator; none within a lap: the segment's size.
    std::uint32_t distance(layout::Address at) const { return distance_[at]; }

private:
    std::vector<std::uint32_t> distance_;
};

// The step the drawing takes at `at`. Reads wrap at the segment's end, as the PC's do; a text
// in braces is read for at most one lap of the segment. With `ends`, a text is not read past
// the bytes that are kept.
MarkupStep readStep(const Segment& segment, layout::Address at, const BraceEnds* ends = nullptr);

// The labels that the label jump's scan of a line can stop at, for any key: from byte `from`
// of the line that starts at `lineStart`, up to its first CR (only CR ends the line for the
// scan), or up to byte `to`. Calls found(tilde, name) with the byte of the label's tilde
// within the line and its name, any byte but CR and '~'. A pair of tildes is no label's
// tilde, and "~#~" is none either: the scan looks again at its second tilde.
template <typename Found>
void forEachLabel(const Segment& segment, std::uint32_t lineStart, std::uint32_t from, Found found,
                  std::uint32_t to = layout::segmentSize) {
    constexpr std::uint8_t cr = 0x0D;
    const auto byteAt = [&](std::uint32_t i) { return segment.byte(static_cast<layout::Address>(lineStart + i)); };
    std::uint32_t at = from;
    while (at < std::min(to, layout::segmentSize) && byteAt(at) != cr) {
        if (byteAt(at) != '~') {
            ++at;
            continue;
        }
        std::uint32_t tilde = at;
        for (;;) {
            const std::uint8_t after = byteAt(tilde + 1);
            if (after == cr) return;
            if (after != '#') {
                at = tilde + 2;
                break;
            }
            const std::uint8_t name = byteAt(tilde + 2);
            if (name == cr) return;
            if (name == '~') {
                tilde += 2;
                continue;
            }
            found(tilde, name);
            at = tilde + 3;
            break;
        }
    }
}

}  // namespace selfdoc
