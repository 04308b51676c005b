/*
 * Checks how a command is put to the user before it runs, and how the answer is kept. The question
 * is drawn into a TextVideo and read back from its last row together with the cursor; the answers
 * are tested on their own, without a screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/command_consent.hh"

namespace selfdoc {
namespace {

std::string statusRow(const TextVideo& video) {
    std::string row;
    for (int column = 0; column < TextVideo::columns; ++column) {
        row += static_cast<char>(video.cell(TextVideo::rows - 1, column).character);
    }
    return row;
}

// The text must not be longer than a row, because the unsigned subtraction would wrap.
std::string padded(std::string text) { return text + std::string(TextVideo::columns - text.size(), ' '); }

TEST(CommandQuestion, ShowsEveryByteAsItIsAndCutsALongCommand) {
    struct Case {
        std::string command;
        std::string row;
    };
    // The longest command shown whole: a space, 55 characters and the 23 of the question fill 79
    // columns, leaving the last for the cursor. One character more, and 52 are kept with three
    // dots.
    const std::string fits(55, 'a');
    const std::vector<Case> cases = {
        {"dir", padded(" dir  Run this command? Y/N")},
        // Control bytes stay the bytes whose glyphs the terminal draws: nothing acts on them.
        {"\x1B[2J\x07\x0D", padded(" \x1B[2J\x07\x0D  Run this command? Y/N")},
        {fits, padded(" " + fits + "  Run this command? Y/N")},
        {fits + "b", padded(" " + std::string(52, 'a') + "...  Run this command? Y/N")},
        {std::string(123, 'c'), padded(" " + std::string(52, 'c') + "...  Run this command? Y/N")},
    };
    for (const Case& c : cases) {
        TextVideo video;
        // Gives the screen a known colour, so a change outside the status row would show.
        video.scrollUp({0, 0, 24, 79}, 0, 0x1F);
        const std::vector<std::uint8_t> bytes(c.command.begin(), c.command.end());
        drawCommandQuestion(video, bytes);
        EXPECT_EQ(statusRow(video), c.row) << c.command;
        EXPECT_EQ(video.cell(24, 79).attribute, 0x70);
        EXPECT_EQ(video.cell(23, 0), (TextCell{' ', 0x1F})) << "only the status row changes";
        EXPECT_EQ(video.cursor().row, 24);
        EXPECT_EQ(video.cursor().column, c.row.find_last_not_of(' ') + 1);
    }
}

TEST(CommandConsent, AsksOncePerCommandAndRemembersEitherAnswer) {
    // True means that commands must be asked about; with false the answer is yes at once.
    CommandConsent consent(true);
    const std::vector<std::string> first{"/bin/sh", "/C", "one"};
    const std::vector<std::string> second{"/bin/sh", "/C", "two"};
    EXPECT_EQ(consent.answerFor(first), std::nullopt);
    consent.remember(first, false);
    consent.remember(second, true);
    EXPECT_EQ(consent.answerFor(first), false);
    EXPECT_EQ(consent.answerFor(second), true);
    EXPECT_EQ(consent.answerFor({"/bin/sh", "/C", "one "}), std::nullopt) << "only the exact command";
    EXPECT_EQ(CommandConsent(false).answerFor(first), true) << "--allow-commands";
    EXPECT_TRUE(answersYes('y') && answersYes('Y'));
    EXPECT_FALSE(answersYes('n') || answersYes(0x1B) || answersYes('\r'));
}

}  // namespace
}  // namespace selfdoc
