// `selfdoc play` and `selfdoc view` on a plain text and on standard input: the same as on the
// file `selfdoc pack` makes of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using PlainTextInput = SelfdocBinaryTest;

// The same text is played as a plain file, through a pipe and as a document program, and the JSON
// output has to match that of a packed file byte for byte. Two packed files are needed because a
// plain file is titled with its name, while piped text has no name to show and so matches the file
// packed with an empty title.
TEST_F(PlainTextInput, PlayShowsATextAsItsPackedFile) {
    write("notes.txt", "Caf\xC3\xA9\tnotes ~1Ecolour~1F\n~#1 label\nlast\n");
    const std::string selfdoc = SELFDOC_BINARY;
    const std::string play = selfdoc + " play --screen json --keys 'Down F1 End'";
    ASSERT_EQ(shell(selfdoc + " pack notes.txt --title notes.txt -o titled.sdx").exitCode, 0);
    ASSERT_EQ(shell(selfdoc + " pack notes.txt --title '' -o untitled.sdx").exitCode, 0);
    const Outcome packed = shell(play + " titled.sdx");
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    // Finding the title here shows that the output compared below really carries it, so equality
    // covers the title as well as the text.
    EXPECT_NE(packed.out.find("notes.txt"), std::string::npos);

    const Outcome text = shell(play + " notes.txt");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, packed.out);
    const Outcome piped = shell("cat notes.txt | " + play + " -");
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, shell(play + " untitled.sdx").out);
    // A document program shows as the file it carries.
    ASSERT_EQ(shell(selfdoc + " pack --exe notes.txt --title notes.txt -o notes").exitCode, 0);
    EXPECT_EQ(shell(play + " notes").out, packed.out);
}

TEST_F(PlainTextInput, TransliteratesWhatCodePage437LacksAndSaysHowMuch) {
    write("euro.txt", "5 \xE2\x82\xAC \xCE\xB1\xCE\xB2 \xF0\x9F\x98\x80\n");
    const std::string selfdoc = SELFDOC_BINARY;
    // The second input is spliced into a shell command line, so the shell does the redirection and
    // selfdoc itself sees just "-".
    for (const std::string& input : {std::string("euro.txt"), std::string("- < euro.txt")}) {
        const Outcome r = shell(selfdoc + " play --keys Esc " + input);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Skipping past the first newline drops the title row. The euro sign grows to three
        // letters, so the five characters after "5 " and their spaces become "EUR ab ?".
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 11), "5 EUR ab ? ") << input;
        const std::string where = input == "euro.txt" ? "euro.txt" : "standard input";
        // The count is of characters in the source, not of glyphs written: the euro sign, alpha
        // and beta make 3 transliterated, and the emoji is the 1 replaced.
        EXPECT_EQ(r.err, "selfdoc: " + where + ": 4 characters not in code page 437 changed: 3 transliterated, 1 " +
                             "replaced by '?'\n");
    }
    const Outcome replaced = shell(selfdoc + " play --keys Esc --replace '#' euro.txt");
    EXPECT_EQ(replaced.out.substr(replaced.out.find('\n') + 1, 11), "5 EUR ab # ");
    // The replacement has to be a code page 437 character itself, so a euro sign is refused as bad
    // use.
    EXPECT_EQ(shell(selfdoc + " play --replace '\xE2\x82\xAC' euro.txt").exitCode, 2);
}

TEST_F(PlainTextInput, RefusesProgramsWithoutADocumentAndEndlessInput) {
    const std::string selfdoc = SELFDOC_BINARY;
    struct Case {
        std::string command;
        std::string err;
    };
    const std::vector<Case> cases = {
        {selfdoc + " play /bin/sh", "selfdoc: /bin/sh: a program that carries no document\n"},
        // Standard input has no size to check first: it is read up to the bound (an eighth of
        // the machine's memory) and judged by what it holds; NULs are no text.
        {"head -c 4194305 /dev/zero | " + selfdoc + " play -",
         "selfdoc: -: too large: 4194305 bytes; a self-displaying file has at most 65344 (one 64 KB segment)\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = shell(c.command);
        EXPECT_EQ(r.exitCode, 2) << c.command;
        EXPECT_EQ(r.err, c.err) << c.command;
        EXPECT_EQ(r.out, "") << c.command;
    }
}

}  // namespace
}  // namespace selfdoc
