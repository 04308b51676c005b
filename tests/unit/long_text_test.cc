// Texts longer than one document: the size said first and in one message, `pack --split`
// writing a series of documents that give the text back, `--part K` showing the same cut;
// and which files are texts: one that begins with "MZ", a pipe, `selfdoc FILE`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using ::testing::HasSubstr;

// Some 200 KB of numbered lines with characters code page 437 has, a page break every 97
// lines and a blank line every 13, as a long manual or changelog has them.
std::string longText() {
    std::string text;
    for (int n = 1; text.size() < 200'000; ++n) {
        if (n % 97 == 0) {
            text += "\f\n";
        } else if (n % 13 == 0) {
            text += "\n";
        } else {
            text += "Line " + std::to_string(n) + ": caf\xC3\xA9 ~~ " + std::string(n % 50, 'x') + "\n";
        }
    }
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

class LongText : public SelfdocBinaryTest {
protected:
    void SetUp() override {
        SelfdocBinaryTest::SetUp();
        text_ = longText();
        write("guide.txt", text_);
        // Its "~~" are an author's: each shows one tilde.
        setenv("SELFDOC_OPTIONS", "--markup", 1);
    }
    void TearDown() override {
        unsetenv("SELFDOC_OPTIONS");
        SelfdocBinaryTest::TearDown();
    }
    std::string text_;
    const std::string selfdoc_ = SELFDOC_BINARY;
};

TEST_F(LongText, PackSaysTheSizeFirstInOneMessage) {
    // A character code page 437 lacks is not listed while the text is too long anyway.
    write("euro.txt", text_ + "5 \xE2\x82\xAC\n");
    Outcome r = run({"pack", path("euro.txt"), "-o", path("out.exe")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, ::testing::MatchesRegex("selfdoc: [^\n]*euro.txt: too long for one document: [0-9]+ bytes as "
                                               "stored \\(CR LF line ends, tabs expanded, 2 bytes a line for the "
                                               "line table\\), and one holds at most 58883; 'selfdoc pack --split' "
                                               "cuts it into documents that fit\n"));
    r = run({"pack", path("guide.txt"), "-o", path("out.exe")});
    // 210087 bytes: four documents at the least.
    EXPECT_THAT(r.err, HasSubstr("; 'selfdoc pack --split' writes it as 4 documents that fit\n"));
    // Tabs count as the spaces they become: 13500 bytes of text, 1500 lines of 40 stored.
    std::string tabs;
    for (int n = 0; n < 1500; ++n) tabs += "\t\t\t\tword\n";
    write("tabs.txt", tabs);
    r = run({"pack", path("tabs.txt"), "-o", path("out.exe")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("tabs.txt: too long for one document: 60002 bytes as stored"));
    EXPECT_EQ(run({"pack", path("tabs.txt"), "--tabs", "0", "-o", path("out.exe")}).exitCode, 0);
}

TEST_F(LongText, SplitPartsAreValidDocumentsThatGiveTheTextBack) {
    Outcome r = shell(selfdoc_ + " pack guide.txt --split");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "selfdoc: guide.txt: 4 parts: GUIDE01.EXE, GUIDE02.EXE, GUIDE03.EXE, GUIDE04.EXE\n");
    std::string stored;
    std::string utf8;
    for (int k = 1; k <= 4; ++k) {
        const std::string part = "GUIDE0" + std::to_string(k) + ".EXE";
        const Outcome info = shell(selfdoc_ + " info " + part);
        EXPECT_EQ(info.exitCode, 0) << part << info.err;
        EXPECT_THAT(info.out, HasSubstr("title: \"guide.txt (" + std::to_string(k) + "/4)\"")) << part;
        const Outcome check = shell(selfdoc_ + " check " + part);
        EXPECT_EQ(check.out, part + ": no findings\n");
        const std::string extracted = shell(selfdoc_ + " extract " + part).out;
        // Each part but the last ends at a page break near its end.
        if (k < 4) {
            EXPECT_TRUE(extracted.ends_with("\f\r\n")) << part;
        }
        stored += extracted;
        utf8 += shell(selfdoc_ + " extract --utf8 " + part).out;
    }
    EXPECT_FALSE(std::filesystem::exists(path("GUIDE05.EXE")));
    // The parts hold the text as one document would store it: every line, in order, ended
    // by CR LF, in code page 437; the stored bytes in UTF-8 are the text with CR LF.
    EXPECT_TRUE(utf8 == withCrLf(text_));
    EXPECT_EQ(stored.size(), utf8.size() - std::count(text_.begin(), text_.end(), '\xC3'));
    // selfdoc text reads all the parts at once, as the screen shows them: "~~" is a '~', and
    // the blanks at a line's end are the window's.
    std::string readable = text_;
    for (std::size_t at = 0; (at = readable.find("~~", at)) != std::string::npos;) readable.erase(at++, 1);
    for (std::size_t at = 0; (at = readable.find(" \n", at)) != std::string::npos;) readable.erase(at, 1);
    EXPECT_TRUE(shell(selfdoc_ + " text guide.txt").out == readable);

    // With -o, its name with the number before the extension; programs too.
    ASSERT_EQ(shell("mkdir out && " + selfdoc_ + " pack guide.txt --split --exe -o out/guide").exitCode, 0);
    EXPECT_EQ(shell("./out/guide3 --raw").out, shell(selfdoc_ + " extract GUIDE03.EXE").out);
    r = shell(selfdoc_ + " pack guide.txt --split --title Guide -o out/Part.exe");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "selfdoc: guide.txt: 4 parts: out/Part01.exe, out/Part02.exe, out/Part03.exe, out/Part04.exe\n");
    EXPECT_THAT(shell(selfdoc_ + " info out/Part04.exe").out, HasSubstr("title: \"Guide (4/4)\""));
    // A text that fits is one part, titled as it is.
    write("short.txt", "one line\n");
    r = shell(selfdoc_ + " pack short.txt --split");
    EXPECT_EQ(r.err, "selfdoc: short.txt: one part, SHORT01.EXE\n");
    EXPECT_THAT(shell(selfdoc_ + " info SHORT01.EXE").out, HasSubstr("title: \"short.txt\""));
}

// DOS types a name of eight characters: a part's name is the stem cut to leave room for the
// two digits of its number, so that the names sort in part order, in characters DOS takes.
TEST_F(LongText, SplitPartsHaveNamesDosCanType) {
    ASSERT_EQ(shell("cp guide.txt longtext.txt && cp guide.txt 'my guide+v2.txt' && mkdir out").exitCode, 0);
    const struct {
        std::string command;
        std::string said;
    } table[] = {
        {"pack longtext.txt --split",
         "selfdoc: longtext.txt: 4 parts: LONGTE01.EXE, LONGTE02.EXE, LONGTE03.EXE, LONGTE04.EXE\n"},
        {"pack 'my guide+v2.txt' --split",
         "selfdoc: my guide+v2.txt: 4 parts: MY_GUI01.EXE, MY_GUI02.EXE, MY_GUI03.EXE, MY_GUI04.EXE\n"},
        {"pack guide.txt --split -o out/handbook.exe",
         "selfdoc: note: the name handbook is cut to handbo before the part numbers, so that DOS can type each "
         "part's name (8 characters at most)\n"
         "selfdoc: guide.txt: 4 parts: out/handbo01.exe, out/handbo02.exe, out/handbo03.exe, out/handbo04.exe\n"},
        {"pack guide.txt --split -o out/g.text",
         "selfdoc: note: g04.text is longer than a DOS name (8 characters, a dot and 3): DOS shows it shortened; -o "
         "with a shorter extension gives names DOS can type\n"
         "selfdoc: guide.txt: 4 parts: out/g01.text, out/g02.text, out/g03.text, out/g04.text\n"},
        // Programs for this machine keep their names.
        {"pack guide.txt --split --exe -o out/handbook",
         "selfdoc: guide.txt: 4 parts: out/handbook1, out/handbook2, out/handbook3, out/handbook4\n"},
    };
    for (const auto& row : table) {
        const Outcome r = shell(selfdoc_ + " " + row.command);
        EXPECT_EQ(r.exitCode, 0) << row.command << r.err;
        EXPECT_EQ(r.err, row.said) << row.command;
    }
    // In part order when sorted, as DIR and a wildcard list them.
    EXPECT_EQ(shell("ls LONGTE*.EXE").out, "LONGTE01.EXE\nLONGTE02.EXE\nLONGTE03.EXE\nLONGTE04.EXE\n");
    EXPECT_THAT(shell(selfdoc_ + " info LONGTE04.EXE").out, HasSubstr("(4/4)"));
}

// The text window: the screen without its title and status bars.
std::string belowTitle(const std::string& screen) {
    const std::string rows = screen.substr(screen.find('\n') + 1);
    return rows.substr(0, rows.rfind('\n', rows.size() - 2));
}

// The text rows of a shot's HTML picture, as play writes the screen.
std::string screenOfHtml(const std::string& html) {
    const std::size_t start = html.find("<pre>") + 5;
    std::string rows = html.substr(start, html.find("</pre>") - start);
    rows = std::regex_replace(rows, std::regex("<[^>]*>"), "");
    for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        rows = std::regex_replace(rows, std::regex(entity), character);
    }
    return rows.ends_with('\n') ? rows : rows + "\n";
}

TEST_F(LongText, ViewPlayCheckAndShotTakeOnePartOfTheSameCut) {
    ASSERT_EQ(shell(selfdoc_ + " pack guide.txt --split").exitCode, 0);
    for (const std::string part : {"1", "3", "4"}) {
        const std::string shown = "--part " + part + " guide.txt";
        // play starts at the part's first line, and stays in it while the keys do.
        Outcome r = shell(selfdoc_ + " play --keys 'PgDn' " + shown);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(belowTitle(r.out), belowTitle(shell(selfdoc_ + " play --keys 'PgDn' GUIDE0" + part + ".EXE").out))
            << part;
        EXPECT_THAT(r.out, ::testing::MatchesRegex(" +guide.txt: lines [0-9]+-[0-9]+(, [0-9]+%| of 4831) +\n(.|\n)*"));
        EXPECT_EQ(r.err, "");
        r = shell(selfdoc_ + " check " + shown);
        EXPECT_EQ(r.out, "guide.txt: no findings\n") << part;
        EXPECT_THAT(r.err, ::testing::MatchesRegex("selfdoc: guide.txt: more than one document holds: part " + part +
                                                   " checked, lines [0-9]+-[0-9]+ \\(without --part, every part is "
                                                   "checked\\)\n"));
        // shot starts there as play does, and shows what play shows.
        ASSERT_EQ(shell(selfdoc_ + " shot --keys PgDn " + shown + " -o shot.html").exitCode, 0);
        EXPECT_EQ(screenOfHtml(readText(path("shot.html"))), shell(selfdoc_ + " play --keys PgDn " + shown).out);
    }
    EXPECT_EQ(belowTitle(shell(selfdoc_ + " play guide.txt").out),
              belowTitle(shell(selfdoc_ + " play GUIDE01.EXE").out));

    struct Case {
        std::string command;
        std::string err;
    };
    const std::vector<Case> refused = {
        {"play --part 5 guide.txt", "selfdoc: guide.txt: --part 5: the text has 4 parts\n"},
        {"play --part 2 GUIDE01.EXE", "selfdoc: GUIDE01.EXE: --part 2: there is only part 1\n"},
        {"play --part 0 guide.txt",
         "selfdoc: play: --part takes a part number from 1, not '0'\n"
         "Try 'selfdoc play --help'.\n"},
        {"view --part x guide.txt",
         "selfdoc: view: --part takes a part number from 1, not 'x'\n"
         "Try 'selfdoc view --help'.\n"},
        {"check --part -1 guide.txt",
         "selfdoc: check: --part takes a part number from 1, not '-1'\n"
         "Try 'selfdoc check --help'.\n"},
    };
    for (const Case& c : refused) {
        const Outcome r = shell(selfdoc_ + " " + c.command);
        EXPECT_EQ(r.exitCode, 2) << c.command;
        EXPECT_EQ(r.err, c.err) << c.command;
    }
}

// Some 4.5 MB, past the 4 MiB that a text was once held to: numbered lines, a blank line every
// 13, and near the end a colour code with a bad digit.
std::string textPastFourMebibytes(std::size_t& faultLine) {
    std::string text;
    std::size_t n = 1;
    for (; text.size() < 4'500'000; ++n) {
        text += n % 13 == 0 ? "\n" : "Line " + std::to_string(n) + " of a text past the old bound\n";
    }
    faultLine = n;
    return text + "bad ~1G here\nThe last line\n";
}

TEST_F(LongText, ATextPastFourMebibytesIsCheckedAndShotAPartAtATime) {
    std::size_t faultLine = 0;
    const std::string text = textPastFourMebibytes(faultLine);
    write("big.txt", text);
    const std::string fault = ":" + std::to_string(faultLine) + ":5: error: colour code with a bad second digit";
    // Every part in turn, the lines numbered as in the whole text.
    Outcome r = shell(selfdoc_ + " check --no-run big.txt");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_THAT(r.out, HasSubstr("big.txt" + fault));
    std::smatch said;
    ASSERT_TRUE(std::regex_search(r.err, said, std::regex("checked in ([0-9]+) parts"))) << r.err;
    const std::string parts = said[1];
    // The last part alone, and no part past it.
    r = shell(selfdoc_ + " check --no-run --part " + parts + " big.txt");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_THAT(r.out, HasSubstr("big.txt" + fault));
    r = shell(selfdoc_ + " check --part " + std::to_string(std::stoi(parts) + 1) + " big.txt");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "selfdoc: big.txt: --part " + std::to_string(std::stoi(parts) + 1) + ": the text has " + parts +
                         " parts\n");
    // shot goes on into the parts with the keys as view does: End shows the last line.
    ASSERT_EQ(shell(selfdoc_ + " shot --keys End big.txt -o end.html").exitCode, 0);
    const std::string screen = screenOfHtml(readText(path("end.html")));
    EXPECT_EQ(screen, shell(selfdoc_ + " play --keys End big.txt").out);
    EXPECT_THAT(screen, HasSubstr("\nThe last line "));
    // The viewer image's own code shows the same.
    ASSERT_EQ(shell(selfdoc_ + " shot --engine image --keys End big.txt -o end-image.html").exitCode, 0);
    EXPECT_EQ(screenOfHtml(readText(path("end-image.html"))), screen);
    // info says what it is, as of a short text.
    EXPECT_THAT(shell(selfdoc_ + " info big.txt").err, HasSubstr("big.txt: a plain text, not a self-displaying file"));
}

// pack takes such a text too: refused for its length alone without --split, and with it
// written a part at a time, the same parts whether the text comes as it is, compressed or in
// UTF-16 (held whole, then cut alike).
TEST_F(LongText, ATextPastFourMebibytesIsSplitFromAnyForm) {
    std::size_t faultLine = 0;
    const std::string text = textPastFourMebibytes(faultLine);
    write("big.txt", text);
    Outcome r = shell(selfdoc_ + " pack big.txt -o one.exe");
    EXPECT_EQ(r.exitCode, 2);
    std::smatch said;
    ASSERT_TRUE(std::regex_search(r.err, said,
                                  std::regex("^selfdoc: big.txt: too long for one document: [0-9]+ bytes as stored "
                                             "[^\n]*; 'selfdoc pack --split' writes it as ([0-9]+) documents that "
                                             "fit\n$")))
        << r.err;
    const std::string parts = said[1];
    EXPECT_FALSE(std::filesystem::exists(path("one.exe")));

    ASSERT_EQ(shell("mkdir plain gz wide && gzip -1 -c big.txt > big.txt.gz && "
                    "iconv -f UTF-8 -t UTF-16LE big.txt > wide.txt")
                  .exitCode,
              0);
    for (const std::string command :
         {"pack big.txt --split --title Big -o plain/big.exe", "pack big.txt.gz --split --title Big -o gz/big.exe",
          "pack --encoding UTF-16LE wide.txt --split --title Big -o wide/big.exe"}) {
        r = shell(selfdoc_ + " " + command);
        EXPECT_EQ(r.exitCode, 0) << command << r.err;
        EXPECT_THAT(r.err, HasSubstr(": " + parts + " parts: ")) << command;
    }
    // Every part in turn gives the text back as one document would store it.
    EXPECT_TRUE(shell("for f in plain/*; do " + selfdoc_ + " extract --utf8 $f; done").out == withCrLf(text));
    // A disk too small to keep the parts on until they are written: they are converted again.
    r = shell("mkdir small && ulimit -f 2000 && " + selfdoc_ + " pack big.txt --split --title Big -o small/big.exe");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shell("cd plain && for f in *; do cmp -s $f ../gz/$f && cmp -s $f ../wide/$f && cmp -s $f ../small/$f || "
                    "echo $f; done")
                  .out,
              "");
    EXPECT_THAT(shell(selfdoc_ + " info plain/big" + parts + ".exe").out, HasSubstr("title: \"Big (" + parts + "/"));
    // check reads the compressed text as view does.
    EXPECT_THAT(shell(selfdoc_ + " check --no-run big.txt.gz").out,
                HasSubstr(":" + std::to_string(faultLine) + ":5: error: colour code with a bad second digit"));

    // Without --translit, every character code page 437 lacks is named with its line in the
    // whole text, and nothing is written.
    write("euro.txt", text + "5 \xE2\x82\xAC\n");
    const auto euroLine = std::count(text.begin(), text.end(), '\n') + 1;
    r = shell("mkdir euro && " + selfdoc_ + " pack euro.txt --split -o euro/e.exe");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "selfdoc: euro.txt: 1 character is not in code page 437; --translit transliterates it (what has no "
              "form there becomes '?', or what --replace C gives)\n"
              "selfdoc: euro.txt: \"\xE2\x82\xAC\" U+20AC is not in code page 437: line " +
                  std::to_string(euroLine) + ", column 3\n");
    EXPECT_TRUE(std::filesystem::is_empty(path("euro")));
    // Without --split its length is said first and alone, as of a shorter text.
    r = shell(selfdoc_ + " pack euro.txt -o euro/e.exe");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, ::testing::MatchesRegex("selfdoc: euro.txt: too long for one document: [0-9]+ bytes as stored "
                                               "[^\n]*; 'selfdoc pack --split' cuts it into documents that fit\n"));
}

using WhichFileIsAText = SelfdocBinaryTest;

TEST_F(WhichFileIsAText, ATextThatBeginsWithMzIsShownWithANotice) {
    const std::string selfdoc = SELFDOC_BINARY;
    write("mz80k.txt", "MZ-80K notes\nThe Sharp MZ-80K loads from tape.\n");
    ASSERT_EQ(shell(selfdoc + " pack mz80k.txt -o packed.exe").exitCode, 0);
    Outcome r = shell(selfdoc + " play mz80k.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, shell(selfdoc + " play packed.exe").out);
    EXPECT_EQ(r.err,
              "selfdoc: mz80k.txt: begins with \"MZ\" as DOS programs do, but is no self-displaying file; shown as "
              "a text\n");
    EXPECT_EQ(shell(selfdoc + " play - < mz80k.txt").exitCode, 0);
    // A NUL alone is a character of a text; a run of them is a binary file's.
    write("nul.txt", std::string("one\0two\n", 8));
    r = shell(selfdoc + " play nul.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("one two"));
    write("binary.exe", std::string("MZ\0\0\x01\x02 not a document", 21));
    r = shell(selfdoc + " play binary.exe");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "selfdoc: binary.exe: too short: 21 bytes; a self-displaying file has at least 6463\n");
}

TEST_F(WhichFileIsAText, APipeIsReadAsStandardInputIs) {
    const std::string selfdoc = SELFDOC_BINARY;
    write("notes.txt", "Pipe notes\nsecond line\n");
    ASSERT_EQ(shell(selfdoc + " pack notes.txt --title '' -o untitled.exe").exitCode, 0);
    const std::string expected = shell(selfdoc + " play untitled.exe").out;
    Outcome r = shell("bash -c '" + selfdoc + " play <(cat notes.txt)'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    r = shell("(cat notes.txt > fifo &) ; timeout 20 " + selfdoc + " play fifo");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    r = shell("bash -c '" + selfdoc + " pack <(cat notes.txt) -o piped.exe'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBytes(path("piped.exe")), readBytes(path("untitled.exe")));
    // A pipe holds a document too, and is read no further than a text can be long.
    r = shell("bash -c '" + selfdoc + " play <(cat untitled.exe)'");
    EXPECT_EQ(r.out, expected);
    // A text longer than 4 MiB shows, to its last line.
    r = shell("bash -c '" + selfdoc + " play --keys End <(seq 1 700000)'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\n700000 "));
    r = shell("bash -c '" + selfdoc + " play <(head -c 4194305 /dev/zero)'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr(": too large: 4194305 bytes; a self-displaying file has at most 65344"));
    // Devices stay refused.
    r = shell(selfdoc + " play /dev/null");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "selfdoc: /dev/null: is a character device, not a regular file\n");
}

TEST_F(WhichFileIsAText, PackTitlesATextWithItsNameAndAFileNameRunsView) {
    const std::string selfdoc = SELFDOC_BINARY;
    write("notes.txt", "Notes\n");
    ASSERT_EQ(shell(selfdoc + " pack notes.txt -o notes.exe").exitCode, 0);
    EXPECT_THAT(shell(selfdoc + " info notes.exe").out, HasSubstr("title: \"notes.txt\""));
    // With no terminal here, view says so: the file was taken for view's.
    Outcome r = shell(selfdoc + " notes.txt");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "selfdoc: view needs a terminal on standard output and a terminal to read keys from\n");
    r = shell(selfdoc + " notes.exe --engine bogus");
    EXPECT_EQ(r.err, "selfdoc: view: --engine takes native or image, not 'bogus'\nTry 'selfdoc view --help'.\n");
    r = shell(selfdoc + " no-such-file");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "selfdoc: unknown command 'no-such-file', and no file of that name\n"
              "Run 'selfdoc --help' for the commands.\n");
}

}  // namespace
}  // namespace selfdoc
