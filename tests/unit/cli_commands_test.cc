// The selfdoc binary as a user runs it: exit codes, messages, and the files it writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "package_test_support.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using ::testing::HasSubstr;

using SelfdocBinary = SelfdocBinaryTest;

// Drives the selfdoc binary through pack, info and extract and compares exit codes, messages and
// the bytes of the files written. The usual path is to write a source, pack it, then read the
// result back with info or extract, so that one command checks another. Tables of cases cover
// refusals, most of them by their exact message. Sizes and counts are worked out from the input,
// so a change of the packed layout shows up here as a changed number.
TEST_F(SelfdocBinary, AnswersUsageAndRefusesBadUse) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;  // substrings expected
    };
    // An empty expected text matches any output, so it asserts nothing. "pack a.txt" names a file
    // that was never written: the missing -o is reported before the input is opened.
    const std::vector<Case> cases = {
        {{"--version"}, 0, "selfdoc 1.0.0\n", ""},
        {{"--help"}, 0, "extract", ""},
        {{}, 2, "", "Usage: selfdoc COMMAND"},
        {{"frobnicate"}, 2, "", "selfdoc: unknown command 'frobnicate'"},
        {{"pack"}, 2, "", "selfdoc: pack: needs exactly one TEXT file"},
        {{"pack", "a.txt"}, 2, "", "selfdoc: pack: needs an output file: -o OUT"},
        {{"pack", "a.txt", "-o"}, 2, "", "selfdoc: pack: option -o needs a value"},
        {{"pack", "--bogus"}, 2, "", "selfdoc: pack: unknown option --bogus"},
        {{"pack", "--help"}, 0, "Usage: selfdoc pack TEXT -o OUT", ""},
        {{"pack", path("missing.txt"), "-o", path("out")},
         2,
         "",
         "selfdoc: " + path("missing.txt") + ": cannot open: No such file or directory"},
        {{"info"}, 2, "", "selfdoc: info: needs exactly one FILE"},
        {{"info", dir_.string()}, 2, "", "selfdoc: " + dir_.string() + ": is a directory"},
        {{"extract", "--help"}, 0, "Usage: selfdoc extract FILE", ""},
        {{"extract", "--utf8=yes", "x"}, 2, "", "option --utf8 takes no value"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        // The case without arguments has no args[0], so it gets a label of its own.
        const std::string what = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.out)) << what;
        EXPECT_THAT(r.err, HasSubstr(c.err)) << what;
        // A command that succeeds must leave standard error empty, which the empty substring above
        // cannot show.
        if (c.exitCode == 0) {
            EXPECT_EQ(r.err, "") << what;
        }
    }
}

// After "--" every word is a file's name, one that starts with '-' too; before it, such a
// word is an option, and an unknown one.
TEST_F(SelfdocBinary, TakesAWordAfterTheOptionsEndAsAFileNamedLikeAnOption) {
    write("-x", "a line\n");
    const std::string selfdoc = std::string("'") + SELFDOC_BINARY + "'";
    EXPECT_EQ(shell(selfdoc + " pack -o doc.exe -- -x").exitCode, 0) << readText(path("stderr"));
    EXPECT_EQ(shell(selfdoc + " pack -o -y.exe -- -x").exitCode, 0) << readText(path("stderr"));
    for (const char* command : {"info", "extract", "check"}) {
        SCOPED_TRACE(command);
        const Outcome named = shell(selfdoc + " " + command + " -- -y.exe");
        EXPECT_EQ(named.exitCode, 0) << named.err;
        const Outcome refused = shell(selfdoc + " " + command + " -y.exe");
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_THAT(refused.err, HasSubstr("unknown option -y.exe"));
    }
    // After "--", "--" itself and "--help" are names too.
    const Outcome help = shell(selfdoc + " info -- --help");
    EXPECT_EQ(help.exitCode, 2);
    EXPECT_THAT(help.err, HasSubstr("--help: cannot open"));
}

TEST_F(SelfdocBinary, PacksDescribesAndExtractsAUtf8Text) {
    write("menu.txt", "caf\xC3\xA9 ~#1\n~=k\"CAF\"\r\nlast line");
    Outcome r = run({"pack", path("menu.txt"), "-o", path("menu.exe"), "--title", "Men\xC3\xBC"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A label is an author's: the text is read as markup, and that is said.
    EXPECT_EQ(r.err,
              "selfdoc: " + path("menu.txt") +
                  ": read as markup for a label \"~#1\" on line 1: 2 tildes; --literal shows them as they are\n");
    const std::string stored = "caf\x82 ~#1\r\n~=k\"CAF\"\r\nlast line\r\n";
    EXPECT_EQ(readBytes(path("menu.exe")).size(), 6461u + 31 + 8);

    r = run({"info", path("menu.exe")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("size: 6500 bytes, 13 pages of 512 bytes\n"));
    EXPECT_THAT(r.out, HasSubstr("  bytes in last page   356 (0x0164)\n"));
    EXPECT_THAT(r.out, HasSubstr("  CS:IP                0xFFF0:0x0100\n"));
    EXPECT_THAT(r.out, HasSubstr("title: \"Men\xC3\xBC\", 4 characters from column 38\n"));
    EXPECT_THAT(r.out, HasSubstr("text: 31 bytes, 3 lines\nlineTableAddress: 0x1A1C\n"));
    EXPECT_THAT(r.out, HasSubstr("  labels               '1' 1\n"));
    EXPECT_THAT(r.out, HasSubstr("  hotkeys              1 definition, 0 deletions\n"));

    r = run({"extract", path("menu.exe")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, stored);
    r = run({"extract", path("menu.exe"), "--utf8", "-o", path("menu.utf8")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readText(path("menu.utf8")), "caf\xC3\xA9 ~#1\r\n~=k\"CAF\"\r\nlast line\r\n");
}

TEST_F(SelfdocBinary, RefusesTextsThatCannotBePacked) {
    write("euro.txt", "ab\n c\xC3\xA9\xE2\x82\xAC\n");
    write("large.txt", fixtures::syntheticText(58880, 1));
    write("short.txt", "x\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"pack", path("euro.txt"), "-o", path("out")},
         "selfdoc: " + path("euro.txt") +
             ": 1 character is not in code page 437; --translit transliterates it (what has no form there becomes '?', "
             "or what --replace C gives)\n" +
             "selfdoc: " + path("euro.txt") + ": \"\xE2\x82\xAC\" U+20AC is not in code page 437: line 2, column 4\n"},
        // Read as markup, a line keeps its bytes (shown as it is, it would be folded).
        {{"pack", "--markup", path("large.txt"), "-o", path("out")},
         "selfdoc: " + path("large.txt") +
             ": too long for one document: 58884 bytes as stored (CR LF line ends, tabs expanded, 2 bytes a line "
             "for the line table), and one holds at most 58883; its line 1 alone takes 58884, so no cut fits it: "
             "break the line\n"},
        {{"pack", path("short.txt"), "-o", path("out"), "--title", std::string(81, 'T')},
         "selfdoc: the title has 81 characters; at most 80 fit in the title bar\n"},
        {{"pack", path("short.txt"), "-o", path("out"), "--title", "1 \xE2\x82\xAC"},
         "selfdoc: the title, column 3: \"\xE2\x82\xAC\" U+20AC is not in code page 437\n"},
        {{"pack", path("short.txt"), "-o", path("no-such-dir/out")},
         "selfdoc: " + path("no-such-dir/out") + ": cannot create: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(path("out"))) << c.err;
    }
    // The largest text that fits.
    write("largest.txt", fixtures::syntheticText(58879, 1));
    const Outcome r = run({"pack", "--markup", path("largest.txt"), "-o", path("largest.exe")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBytes(path("largest.exe")).size(), 65344u);
    EXPECT_EQ(run({"info", path("largest.exe")}).exitCode, 0);
}

// Each character once, with how often and on which lines first, the hint first; a text in a
// script of its own stops the list after twenty.
TEST_F(SelfdocBinary, NamesEachRefusedCharacterOnce) {
    std::string text;
    for (int line = 0; line < 50; ++line) text += "\xE2\x82\xAC and \xE2\x80\x94\n";
    for (char32_t c = 0x4E00; c < 0x4E00 + 25; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    write("many.txt", text + "\n");
    const Outcome r = run({"pack", path("many.txt"), "-o", path("out")});
    EXPECT_EQ(r.exitCode, 2);
    const std::string where = "selfdoc: " + path("many.txt") + ": ";
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              where +
                  "125 characters are not in code page 437 (27 different); --translit transliterates them "
                  "(what has no form there becomes '?', or what --replace C gives)\n");
    EXPECT_NE(r.err.find(where + "\"\xE2\x82\xAC\" U+20AC is not in code page 437: 50 times, on lines 1, 2, 3, ...\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(where + "\"\xE4\xB8\x80\" U+4E00 is not in code page 437: line 51, column 1\n"),
              std::string::npos);
    EXPECT_TRUE(r.err.ends_with(where + "and 7 other characters\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 22);
}

TEST_F(SelfdocBinary, TakesCrAloneAsALineEnd) {
    // Five lines: CR ends "one", LF ends "two", and CR LF counts once after "three". The next CR
    // is not joined to the LF before it, so it ends an empty line.
    write("cr.txt", "one\rtwo\nthree\r\n\rfour");
    const Outcome r = run({"pack", path("cr.txt"), "-o", path("cr.exe")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(run({"extract", path("cr.exe")}).out, "one\r\ntwo\r\nthree\r\n\r\nfour\r\n");
}

TEST_F(SelfdocBinary, RefusesEveryBrokenFileWithItsReason) {
    for (const fixtures::BrokenFile& broken : fixtures::brokenFiles()) {
        // A fresh copy for each case, since breakIt changes it in place and damage from one case
        // must not carry over to the next.
        Bytes file = fixtures::brokenFilesBase();
        broken.breakIt(file);
        write(broken.name, file);
        for (const char* command : {"info", "extract"}) {
            const Outcome r = run({command, path(broken.name)});
            EXPECT_EQ(r.exitCode, 2) << command << " " << broken.name;
            EXPECT_EQ(r.err, "selfdoc: " + path(broken.name) + ": " + broken.message + "\n") << command;
            // extract must not send out any text before it has found the file sound.
            EXPECT_EQ(r.out, "") << command << " " << broken.name;
        }
    }
}

TEST_F(SelfdocBinary, KeepsEveryByteValueThroughPackAndExtract) {
    // CR only as the pair CR LF: a CR alone ends a line too.
    Bytes text;
    for (int value = 0; value < 256; ++value) {
        if (value == '\r') continue;
        if (value == '\n') text.push_back('\r');
        text.push_back(static_cast<std::uint8_t>(value));
    }
    text.push_back('\r');
    text.push_back('\n');
    write("all.txt", text);
    ASSERT_EQ(
        run({"pack", "--cp437", "--markup", "--tabs", "0", path("all.txt"), "-o", path("all.exe"), "--title", "all"})
            .exitCode,
        0);
    ASSERT_EQ(run({"extract", path("all.exe"), "-o", path("all.out")}).exitCode, 0);
    EXPECT_EQ(readBytes(path("all.out")), text);
    // Through UTF-8 and back gives the same file.
    ASSERT_EQ(run({"extract", "--utf8", path("all.exe"), "-o", path("all.utf8")}).exitCode, 0);
    ASSERT_EQ(
        run({"pack", "--markup", "--tabs=0", path("all.utf8"), "-o", path("again.exe"), "--title", "all"}).exitCode, 0);
    EXPECT_EQ(readBytes(path("again.exe")), readBytes(path("all.exe")));
}

TEST_F(SelfdocBinary, PacksTheSampleDocument) {
    // The path is joined from adjacent string literals, so SELFDOC_SOURCE_DIR must be defined as a
    // quoted string.
    ASSERT_EQ(run({"pack", SELFDOC_SOURCE_DIR "/docs/sample.txt", "--output=" + path("sample.sdx")}).exitCode, 0);
    const Outcome r = run({"info", path("sample.sdx")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // These counts follow docs/sample.txt: adding or removing a label or an F command there means
    // changing them here.
    EXPECT_THAT(r.out, HasSubstr("  labels               '1' 1, '2' 1\n"));
    EXPECT_THAT(r.out, HasSubstr("  commands             'F' 1\n"));
}

// What info says of the markup agrees with the programs it lists: a command that only Right
// brings into view counts as one other drawings reach; a listed program is the 123 bytes of
// it that run.
TEST_F(SelfdocBinary, InfoCountsTheCommandsOnlyOtherDrawingsReach) {
    write("hidden.txt", std::string(19, 'x') + "~~/X{dir}\n");
    ASSERT_EQ(run({"pack", "--markup", path("hidden.txt"), "-o", path("hidden.sdx")}).exitCode, 0);
    const Outcome hidden = run({"info", path("hidden.sdx")});
    EXPECT_EQ(hidden.exitCode, 0) << hidden.err;
    EXPECT_THAT(hidden.out, HasSubstr("  commands             none; other drawings reach 'X' 1\n"));
    EXPECT_THAT(hidden.out, HasSubstr("programs run          1\n  line 1, byte 20: \"dir\" (after Right"));

    const std::string command = std::string(123, 'a') + "bcdefgh";
    write("long.txt", "~/X{" + command + "}\n");
    ASSERT_EQ(run({"pack", path("long.txt"), "-o", path("long.sdx")}).exitCode, 0);
    const Outcome listed = run({"info", path("long.sdx")});
    EXPECT_THAT(listed.out, HasSubstr("  commands             'X' 1\n"));
    EXPECT_THAT(listed.out, HasSubstr(": \"" + std::string(123, 'a') +
                                      "\" (the first 123 of its 130 bytes, all that a command holds)\n"));
}

}  // namespace
}  // namespace selfdoc
