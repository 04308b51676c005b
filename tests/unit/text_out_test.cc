// A document's text written out as it reads: markup left out by the drawing's own rules, LF
// line ends, UTF-8; and the stored bytes where they are asked for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"
#include "text/text_out.hh"

namespace selfdoc {
namespace {

std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string shown(const std::string& stored) { return readableText(bytes(stored)); }

// Twenty hotkey definitions, which fill the table.
std::string twentyKeys() {
    std::string keys;
    for (char key = 'a'; key < 'a' + 20; ++key) keys += std::string("~=") + key + "\"t\"";
    return keys;
}

TEST(ShownText, LeavesOutMarkupAsTheDrawingTakesIt) {
    struct Case {
        std::string stored;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a~~b\r\n", "a~b\n"},
        {"~~~\r\n", "~~\n"},  // the pair, then a lone tilde before the line end
        {"~{x}\r\n", "{x}\n"},
        {"~}\r\n", "~}\n"},
        {"~1Eabc~1f\r\n", "abc\n"},
        {"~1G~G\r\n", "1G~G\n"},  // a single digit drops the tilde alone
        {"end~\r\n", "end~\n"},
        {"a~#1b~#xc\r\n", "abc\n"},
        {"a~#\r\n", "a\n"},                         // the label takes the CR; the LF ends the line
        {"a~Rb~rc\r\n", "a b c\n"},                 // each uses a column it does not write
        {"go ~=k\"CHAPTER\"now\r\n", "go  now\n"},  // a definition's blank cell
        {"~=k\"0123456789AB\"x\r\n", " AB\"x\n"},   // ten target bytes; the rest is text
        {"end  ~R\r\n", "end\n"},                   // blanks at the end are the window's
        {"~=k x\r\n", " x\n"},                      // a deletion draws the byte after the key
        {"~=k~x\r\n", "~x\n"},
        {"~/F{Esc=Quit}~/H{Title}text\r\n", "text\n"},
        {"~/Fxtext\r\n", "text\n"},  // the byte after F is taken
        {"~/X{dir}~/{find me}~/Q~/Z~/0~/u.\r\n", ".\n"},
        {"~/F{never closed\r\nnext\r\n", "\nnext\n"},
        {"shown\rnot shown\r\n", "shown\n"},  // a CR ends what the row shows
        {std::string("a\0b\r\n", 5), "a b\n"},
        {"\r\n\r\n", "\n\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.stored), c.shown) << c.stored;
}

TEST(ShownText, ReadsOnPastALineEndAsTheDrawingDoes) {
    struct Case {
        std::string stored;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // The target takes the line end and the next line's first bytes; the row goes on with
        // the rest of that line, which then has its own row.
        {"x~=A\"abc\r\nde\"fghij\r\n", "x fghij\nde\"fghij\n"},
        {"~=k\"unclosed\r\nsecond\r\n", " second\nsecond\n"},
        // A deletion draws the byte after its key, the CR of the line end too ...
        {"a~= \r\nnext\r\n", "a\u266A\nnext\n"},
        // ... and with the CR as the key, the LF, after which the next line is drawn.
        {"~=\r\nabc\r\n", "\u25D9abc\nabc\n"},
        // Past the last line the target reads the line table (0x19FD, 0x1A01, ...); the
        // drawing goes on with its last word, 0x1A0F.
        {"ab\r\nab\r\nab\r\n~=k\"\r\n", "ab\nab\nab\n \u263C\u2192\n"},
        // A row shows no more of what follows its line than a row's width.
        {"~=\r\n" + std::string(200, 'x') + "\r\n",
         "\u25D9" + std::string(79, 'x') + "\n" + std::string(200, 'x') + "\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.stored), c.shown) << c.stored;
}

TEST(ShownText, AFullHotkeyTableShowsTheKeyAndTheTargetAsText) {
    const std::string full = twentyKeys();
    const std::string blanks(20, ' ');
    struct Case {
        std::string stored;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {full + "~=u\"next\"!\r\n", blanks + "Unext\"!\n"},
        // The table fills from the first line down; a key it holds is defined again.
        {full + "\r\n~=u\"x\"|~=A\"y\"|\r\n", "\nUx\"| |\n"},
        // A deletion frees a slot for the next new key.
        {full + "\r\n~=ax~=u\"x\"|\r\n", "\nx |\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.stored), c.shown) << c.stored;
}

TEST(ShownText, EachPartIsItsOwnDocument) {
    // A long text's parts each start with an empty hotkey table; a fold crosses from one part
    // into the next.
    ReadableText text;
    text.add(bytes(twentyKeys() + "\r\n"));
    text.add(bytes("~=u\"x\"|\r\nfolded \r\n"));
    text.add(bytes("~70\xAF~07here\r\n"));
    EXPECT_EQ(text.finish(), "\n |\nfolded here\n");
    EXPECT_EQ(shown(""), "");
}

using TextOut = SelfdocBinaryTest;

TEST_F(TextOut, APipedDocumentProgramReadsAsTheScreenShowsIt) {
    std::string eighteenKeys;
    for (const char key : std::string("abcdefghijkmnopqrs")) eighteenKeys += std::string("~=") + key + "\"t\"";
    write("notes.txt",
          "~1E~#1~/F{Esc=Quit  F1=Licence}1. ABOUT ~=l\"LICENCE\"SELFDOC~1F\n"
          "Caf\xC3\xA9 ~~ costs ~{5}\n"
          "run ~=z\"ab\n"
          "cd\"efg\n"
          "keys" +
              eighteenKeys +
              "~=u\"x\"!\n"
              "~#2Released under the MIT License.\n");
    ASSERT_EQ(run({"pack", "--exe", path("notes.txt"), "-o", path("notes")}).exitCode, 0);
    // The hotkey definition's cell shows blank, as on the screen; the target that runs over
    // its line end takes the next line's first bytes; the 21st key shows with its target.
    const std::string readable = "1. ABOUT  SELFDOC\nCaf\xC3\xA9 ~ costs {5}\nrun  efg\ncd\"efg\nkeys" +
                                 std::string(18, ' ') + "Ux\"!\nReleased under the MIT License.\n";

    Outcome r = shell("./notes | grep 'License\\.$'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Released under the MIT License.\n");
    r = shell("./notes | cat");
    EXPECT_EQ(r.out, readable);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    const std::string selfdoc = SELFDOC_BINARY;
    EXPECT_EQ(shell(selfdoc + " text notes").out, readable);
    EXPECT_EQ(shell(selfdoc + " text notes.txt").out, readable);
    EXPECT_EQ(shell(selfdoc + " text - < notes.txt").out, readable);
    EXPECT_EQ(shell(selfdoc + " extract --plain notes").out, readable);

    // --raw keeps the stored bytes, as extract writes them.
    const std::string stored = shell(selfdoc + " extract notes").out;
    EXPECT_NE(stored.find("~#1~/F{"), std::string::npos);
    EXPECT_EQ(shell("./notes --raw").out, stored);
    EXPECT_EQ(shell(selfdoc + " text --raw notes").out, stored);
    ASSERT_EQ(shell(selfdoc + " text notes -o out.txt").exitCode, 0);
    EXPECT_EQ(readText(path("out.txt")), readable);

    r = shell(selfdoc + " extract --plain --utf8 notes");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "selfdoc: extract: give --utf8 or --plain, not both\nTry 'selfdoc extract --help'.\n");
}

}  // namespace
}  // namespace selfdoc
