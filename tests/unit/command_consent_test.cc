/*
 * Checks how a command is put to the reader before it runs, in three parts that share no state.
 * Drawing tests put the question at the bottom of a text screen already filled with x cells, then
 * read cells back to see the wording, the colours and how far up it reaches. Answer tests feed
 * keys with made-up times to a small state machine that goes from holding to ready to armed and
 * ends in a yes or a no. The last test covers the memory of answers, keyed by the exact argument
 * list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/command_consent.hh"

namespace selfdoc {
namespace {

// Trailing blanks are cut, so a row's expected text needs no padding to 80 columns. On an
// all-blank row find_last_not_of gives npos, npos + 1 wraps to 0 and the result is the empty
// string, which is what the empty command's row expects.
std::string rowText(const TextVideo& video, int row) {
    std::string text;
    for (int column = 0; column < TextVideo::columns; ++column) {
        text += static_cast<char>(video.cell(row, column).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A screen of 'x' in yellow on blue, so that every cell the question leaves shows.
TextVideo filledScreen() {
    TextVideo video;
    // The write starts at the cursor, so it must stand at the top left for rows * columns cells to
    // cover exactly the whole screen.
    video.setCursor({0, 0});
    video.writeCharAttribute('x', 0x1E, TextVideo::rows * TextVideo::columns);
    return video;
}

TEST(CommandQuestion, ShowsTheWholeCommandWithItsControlBytesNamed) {
    // A line ended by LF alone inside the braces, and a command of 89 bytes whose ";touch"
    // stands past column 55, where the question used to cut it.
    const std::string loading = "echo Loading chapter index, please wait a moment";
    const std::string touch = ";touch /tmp/owned";
    // The padding is 89 - 48 - 17 = 24 spaces, so ";touch" takes offsets 72 to 77. A row holds 78
    // cells of command, which breaks this one right after ";touch" and leaves " /tmp/owned" for
    // the second row.
    const std::string hidden = loading + std::string(89 - loading.size() - touch.size(), ' ') + touch;
    ASSERT_EQ(hidden.size(), 89u);
    struct Case {
        std::string command;
        std::vector<std::string> rows;  // from the heading down to row 23
    };
    const std::vector<Case> cases = {
        {"dir", {" The document asks to run this command (3 bytes):", " dir"}},
        {"", {" The document asks to run this command (0 bytes):", ""}},
        {"echo safe\n#touch x",
         {" The document asks to run this command (18 bytes; ^X names a control byte):", " echo safe^J#touch x"}},
        {"a\r\x1B]52;c;eA==\x07\x7F\xFF\x82",
         {" The document asks to run this command (17 bytes; ^X names a control byte):",
          " a^M^[]52;c;eA==^G^?M-^?\x82"}},
        {hidden,
         {" The document asks to run this command (89 bytes):", " " + hidden.substr(0, 78), " " + hidden.substr(78)}},
        // A name is never cut between two rows: 38 bytes and a ^J fill 78 cells at once,
        // 39 bytes and a ^J take the next row for it.
        {std::string(76, 'a') + "\n",
         {" The document asks to run this command (77 bytes; ^X names a control byte):",
          " " + std::string(76, 'a') + "^J"}},
        {std::string(77, 'a') + "\n",
         {" The document asks to run this command (78 bytes; ^X names a control byte):", " " + std::string(77, 'a'),
          " ^J"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TextVideo video = filledScreen();
        const auto command = bytesOf(c.command);
        const int top = drawCommandQuestion(video, command, QuestionState::ready);
        // The top row can be computed without drawing, and both ways must agree.
        EXPECT_EQ(top, commandQuestionTop(command));
        // Row 24 holds the question itself, so the heading and command rows end at row 23. "dir"
        // has two rows and starts at 22; a command that wraps once has three and starts at 21.
        ASSERT_EQ(top, 24 - static_cast<int>(c.rows.size()));
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(rowText(video, top + static_cast<int>(k)), c.rows[k]);
            // Each row is the question's in full: the margins in the bars' grey as well.
            EXPECT_EQ(video.cell(top + static_cast<int>(k), 79).attribute, questionAttribute);
        }
        EXPECT_EQ(rowText(video, 24), std::string(questionReady));
        EXPECT_EQ(video.cursor().row, 24);
        EXPECT_EQ(video.cursor().column, questionReady.size());
        EXPECT_EQ(video.cell(top - 1, 0), (TextCell{'x', 0x1E})) << "the rows above stay";
    }
}

TEST(CommandQuestion, WritesControlBytesInAColourOfTheirOwnAndFitsAnyCommand) {
    TextVideo video = filledScreen();
    const auto command = bytesOf("ls\n");
    const int top = drawCommandQuestion(video, command, QuestionState::holding);
    const int row = top + 1;
    // Column 0 is the margin, so "ls" is in columns 1 and 2 and the name of the line feed in 3 and
    // 4.
    EXPECT_EQ(video.cell(row, 1), (TextCell{'l', questionAttribute}));
    EXPECT_EQ(video.cell(row, 3), (TextCell{'^', controlByteAttribute}));
    EXPECT_EQ(video.cell(row, 4), (TextCell{'J', controlByteAttribute}));
    EXPECT_EQ(rowText(video, 24), std::string(questionHolding));

    // Every byte value shows as something the eye sees: its glyph, or a name of printable
    // ASCII in the control colour.
    for (int value = 0; value < 256; ++value) {
        // A space is the one byte allowed to look blank, so neither test below fits it.
        if (value == ' ') continue;
        TextVideo one = filledScreen();
        const std::vector<std::uint8_t> single{static_cast<std::uint8_t>(value)};
        const int first = drawCommandQuestion(one, single, QuestionState::ready) + 1;
        const TextCell cell = one.cell(first, 1);
        // Bytes below 0x20, 0x7F and 0xFF can't pass as glyphs here, even if drawn unchanged, so
        // they must pass as names.
        const bool glyph = cell.attribute == questionAttribute && cell.character == value && value >= 0x20 &&
                           value != 0x7F && value != 0xFF;
        const bool named = cell.attribute == controlByteAttribute && (cell.character == '^' || cell.character == 'M');
        EXPECT_TRUE(glyph || named) << value;
    }

    // On a terminal that shows ASCII stand-ins, a byte from 128 goes by cat -v's name (a
    // shade would show as #); below 128 nothing changes.
    for (int value = 0; value < 256; ++value) {
        TextVideo glyphs = filledScreen();
        TextVideo standIns = filledScreen();
        const std::vector<std::uint8_t> single{static_cast<std::uint8_t>(value)};
        const int row = drawCommandQuestion(standIns, single, QuestionState::ready, CommandGlyphs::asciiStandIns) + 1;
        drawCommandQuestion(glyphs, single, QuestionState::ready);
        if (value < 0x80) {
            EXPECT_EQ(rowText(standIns, row), rowText(glyphs, row)) << value;
            continue;
        }
        // Builds the expected name from the byte less 0x80: 0x82 gives "^B" and so "M-^B", 0xB1
        // gives "1" and so "M-1", and 0xFF gives "M-^?".
        const std::string low = value - 0x80 < 0x20 ? "^" + std::string(1, static_cast<char>(value - 0x80 + '@'))
                                : value == 0xFF     ? "^?"
                                                    : std::string(1, static_cast<char>(value - 0x80));
        // The name of 0xA0 ends in a space, which rowText trims, so just the three characters "
        // M-" are expected for it.
        EXPECT_EQ(rowText(standIns, row), (" M-" + low).substr(0, value == 0xA0 ? 3 : std::string::npos)) << value;
        EXPECT_EQ(standIns.cell(row, 1), (TextCell{'M', controlByteAttribute})) << value;
    }
    const auto shades = bytesOf("echo hi \xB1; touch owned");
    TextVideo named = filledScreen();
    const int namedTop = drawCommandQuestion(named, shades, QuestionState::ready, CommandGlyphs::asciiStandIns);
    EXPECT_EQ(rowText(named, namedTop + 1), " echo hi M-1; touch owned");

    // The longest command of the widest names, 123 bytes of 255, takes 7 rows: the question
    // covers row 16 and below, never the title bar.
    TextVideo widest = filledScreen();
    const std::vector<std::uint8_t> longest(123, 0xFF);
    EXPECT_EQ(drawCommandQuestion(widest, longest, QuestionState::ready), 16);
    EXPECT_EQ(
        rowText(widest, 23), " " + [] {
            std::string names;
            // A name of 4 cells is not split, so a row of 78 cells holds 19 of them. Six full rows
            // take 114 names and the last row, 23, has the remaining 9.
            for (int k = 0; k < 123 - 6 * 19; ++k) names += "M-^?";
            return names;
        }());
    EXPECT_EQ(widest.cell(15, 0), (TextCell{'x', 0x1E}));
}

TEST(CommandQuestion, SaysInEachStateWhatTheKeysDo) {
    TextVideo video = filledScreen();
    // Drawn without the heading or command, as a change of state needs: row 23 must keep its x
    // cells.
    drawQuestionRow(video, QuestionState::armed);
    EXPECT_EQ(rowText(video, 24), std::string(questionArmed));
    EXPECT_EQ(video.cursor().column, questionArmed.size());
    EXPECT_EQ(rowText(video, 23), std::string(80, 'x')) << "only the question row";
}

// Keys as the reader's terminal delivers them, at milliseconds from the question's showing.
struct TimedKey {
    int at;
    KeyWord key;
};

// The low byte is the character's ASCII code, 0x79 for y and 0x59 for Y; the two share the high
// byte 0x15.
constexpr KeyWord y = 0x1579;
constexpr KeyWord bigY = 0x1559;
constexpr KeyWord n = 0x316E;
constexpr KeyWord enter = 0x1C0D;
constexpr KeyWord esc = 0x011B;
constexpr KeyWord x = 0x2D78;

TEST(CommandAnswer, CountsOnlyADeliberateYThenEnter) {
    using Clock = CommandAnswer::Clock;
    using std::chrono::milliseconds;
    struct Case {
        std::string what;
        std::vector<TimedKey> keys;
        // Three outcomes: true runs the command, false refuses it, and nullopt means that no
        // answer has been given yet.
        std::optional<bool> answer;
    };
    std::vector<TimedKey> held;
    // Held since before the question (that press drew the page), repeating from 650 ms on.
    for (int at = 650; at <= 2000; at += 33) held.push_back({at, bigY});
    std::vector<TimedKey> heldThenEnter = held;
    heldThenEnter.push_back({3000, enter});
    const std::vector<Case> cases = {
        {"Y after the hold-off, then Enter", {{800, y}, {1500, enter}}, true},
        {"Y, a repeat of it, then Enter", {{800, bigY}, {830, bigY}, {860, bigY}, {1500, enter}}, true},
        {"Y then Enter typed at once", {{900, y}, {910, enter}}, true},
        {"a double Y at 20 ms, then Enter", {{0, y}, {20, y}, {1500, enter}}, false},
        {"a double Y at 20 ms is no answer yet", {{0, y}, {20, y}}, std::nullopt},
        {"a held Y, then Enter", heldThenEnter, false},
        {"a held Y is no answer", held, std::nullopt},
        {"Enter alone", {{800, enter}}, false},
        {"N", {{800, n}}, false},
        {"Esc", {{800, esc}}, false},
        {"Y then another key", {{800, y}, {900, x}}, false},
        {"Y just before the hold-off ends", {{740, y}, {1600, enter}}, false},
        {"a key in the hold-off holds it off", {{700, x}, {1400, y}, {2200, enter}}, false},
        {"a key in the hold-off, then Y after it", {{700, x}, {1460, y}, {1500, enter}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Times are passed in rather than read from a clock, so the test never sleeps and the
        // starting point can be any value.
        const Clock::time_point shown{milliseconds(100'000)};
        CommandAnswer answer(shown);
        std::optional<bool> given;
        for (const TimedKey& key : c.keys) {
            // This asks whether the optional holds a value, not what the value is, so a refusal
            // stops the sequence just as a yes does.
            ASSERT_FALSE(given) << "a key after the answer";
            given = answer.take(key.key, shown + milliseconds(key.at));
        }
        EXPECT_EQ(given, c.answer);
    }
}

TEST(CommandAnswer, HoldsBackUntilTheKeyboardIsStill) {
    using Clock = CommandAnswer::Clock;
    using std::chrono::milliseconds;
    const Clock::time_point shown{milliseconds(50'000)};
    CommandAnswer answer(shown);
    // The boundary belongs to ready: 749 ms still holds, 750 ms does not.
    EXPECT_EQ(answer.state(shown + milliseconds(749)), QuestionState::holding);
    EXPECT_EQ(answer.state(shown + milliseconds(750)), QuestionState::ready);
    // The key is swallowed without an answer, but the 750 ms now run from it: 400 + 750 = 1150. At
    // 1100 the question is still held, though the first wait would have ended at 750.
    EXPECT_EQ(answer.take(x, shown + milliseconds(400)), std::nullopt);
    EXPECT_EQ(answer.state(shown + milliseconds(1100)), QuestionState::holding) << "the dropped key held it back";
    EXPECT_EQ(answer.readyAt(), shown + milliseconds(1150));
    EXPECT_EQ(answer.take(y, shown + milliseconds(1200)), std::nullopt);
    EXPECT_EQ(answer.state(shown + milliseconds(1200)), QuestionState::armed);
    EXPECT_EQ(answer.take(enter, shown + milliseconds(1300)), true);
}

TEST(CommandConsent, AsksOncePerCommandAndRemembersEitherAnswer) {
    CommandConsent consent(true);
    const std::vector<std::string> first{"/bin/sh", "/C", "one"};
    const std::vector<std::string> second{"/bin/sh", "/C", "two"};
    // nullopt means that the reader has yet to be asked, which differs from a remembered refusal,
    // false.
    EXPECT_EQ(consent.answerFor(first), std::nullopt);
    consent.remember(first, false);
    consent.remember(second, true);
    EXPECT_EQ(consent.answerFor(first), false);
    EXPECT_EQ(consent.answerFor(second), true);
    // The added trailing space makes it another command, so an earlier yes or no can't carry over
    // to a near match.
    EXPECT_EQ(consent.answerFor({"/bin/sh", "/C", "one "}), std::nullopt) << "only the exact command";
    // Built with false, the object asks nothing: it answers true for a command it was never told
    // about, even one that the other object remembers as refused.
    EXPECT_EQ(CommandConsent(false).answerFor(first), true) << "--allow-commands";
}

}  // namespace
}  // namespace selfdoc
