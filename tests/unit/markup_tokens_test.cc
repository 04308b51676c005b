/*
 * Checks how readStep decodes a single markup step from bytes in a Segment. Rows of a table give
 * the input and the expected step, and stepOf lays the bytes in a new Segment so that no row sees
 * bytes of another. Two further tests cover what the table leaves out: where reading resumes when
 * a hotkey finds no room, and addresses that pass the end of the segment.
 */
#include "authoring/markup_tokens.hh"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc {
namespace {

// Not 0, so a step that gave offsets in place of addresses would fail the checks of at and next.
constexpr layout::Address at = 0x2000;

MarkupStep stepOf(std::string_view bytes) {
    Segment segment;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        segment.setByte(static_cast<layout::Address>(at + i), static_cast<std::uint8_t>(bytes[i]));
    }
    return readStep(segment, at);
}

struct Case {
    const char* name;
    std::string bytes;
    StepKind kind;
    std::size_t taken;  // bytes from the step's first to where the drawing reads on
    bool usesColumn;
    // Its meaning follows the kind: the hotkey in upper case (k gives 'K'), the colour as one
    // value (1f gives 0x1F), or, after a dropped tilde, the byte that is still to be read.
    std::uint8_t byte;
    std::string text = "";
    // True only if the closing quote or brace was taken. Ten target bytes after the four of ~=k"
    // make 14, which leaves the quote unread and this false.
    bool closed = false;
};

const Case cases[] = {
    {"ordinary byte", "a", StepKind::character, 1, true, 'a'},
    {"LF ends the line", "\n", StepKind::lineEnd, 1, false, '\n'},
    {"escaped tilde", "~~/X", StepKind::escapedTilde, 2, true, '~'},
    {"tilde before a brace is dropped", "~{", StepKind::droppedTilde, 1, false, '{'},
    {"tilde before one digit is dropped", "~1G", StepKind::droppedTilde, 1, false, '1'},
    {"colour code of either case", "~1f", StepKind::colourCode, 3, false, 0x1F},
    {"lone tilde", "~G", StepKind::loneTilde, 1, true, '~'},
    {"label takes the byte after it, CR too", "~#\r\n", StepKind::label, 3, false, '\r'},
    {"show position", "~R", StepKind::showPosition, 2, true, 'R'},
    {"hotkey definition", "~=k\"Ab\"x", StepKind::hotkeyDefinition, 7, true, 'K', "AB", true},
    {"hotkey target stops after ten, before the quote", "~=k\"0123456789\"", StepKind::hotkeyDefinition, 14, true, 'K',
     "0123456789", false},
    {"hotkey target runs across the line end", "~=k\"a\r\nb\"", StepKind::hotkeyDefinition, 9, true, 'K', "A\r\nB",
     true},
    {"hotkey deletion draws the byte after the key", "~=\r\n", StepKind::hotkeyDeletion, 4, true, '\r'},
    {"command with its text", "~/X{dir}z", StepKind::command, 8, false, 'X', "dir", true},
    {"command text ended by CR", "~/F{help\r\n", StepKind::command, 9, false, 'F', "help", false},
    {"command without a brace drops the byte", "~/Hx", StepKind::command, 4, false, 'H'},
    {"command of no text", "~/Q{", StepKind::command, 3, false, 'Q'},
    {"search text", "~/{word}", StepKind::command, 8, false, '{', "word", true},
};

TEST(MarkupTokens, EachStepTakesWhatTheDrawingTakes) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkupStep step = stepOf(c.bytes);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.at, at);
        EXPECT_EQ(step.next, at + c.taken);
        EXPECT_EQ(step.usesColumn, c.usesColumn);
        EXPECT_EQ(step.byte, c.byte);
        EXPECT_EQ(std::string(step.text.begin(), step.text.end()), c.text);
        EXPECT_EQ(step.closed, c.closed);
    }
}

TEST(MarkupTokens, AFullTableReadsTheTargetAsText) {
    const MarkupStep step = stepOf("~=k\"~/X{a}\"");
    // Offset 4 is just past the opening quote, so the ~/X{a} inside the target is then read as a
    // command.
    EXPECT_EQ(step.nextWhenFull, at + 4);
    EXPECT_EQ(stepOf("~/X{a}").leavesPage, true);
    EXPECT_EQ(stepOf("~/S").leavesPage, false);
}

TEST(MarkupTokens, ReadsWrapAtTheSegmentsEnd) {
    Segment segment;
    segment.setByte(0xFFFF, '~');
    segment.setByte(0x0000, '1');
    segment.setByte(0x0001, 'E');
    const MarkupStep step = readStep(segment, 0xFFFF);
    EXPECT_EQ(step.kind, StepKind::colourCode);
    // Three bytes from 0xFFFF end at 0x10002, which is 0x0002 in 16 bits.
    EXPECT_EQ(step.next, 0x0002);
}

}  // namespace
}  // namespace selfdoc
