// `selfdoc pack` on the texts people write: UTF-8 with typography, tabs, Latin-1.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using PackText = SelfdocBinaryTest;

// Packs small texts with the real command and compares what it says and what it stores. Each row
// of the table goes the same way: the text is written to a file and packed with the row's options,
// and where that should succeed it is extracted again to compare the stored bytes. A second test
// tries tab widths that must be refused.
TEST_F(PackText, ReportsWhatItChangedOrRefusesAllAtOnce) {
    // A \x escape takes every hex digit that follows, so a literal must be split before a letter
    // such as b, as after \x94 in the first row. Columns in the messages count characters, not
    // bytes: on that text's second line the last character is at column 5, though eight bytes come
    // before it.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        int exitCode;
        // Code page 437 bytes with CR LF line ends. With --encoding latin1 the byte EF is an i
        // with two dots and is stored as 8B; without the option EF itself is kept.
        std::string stored;  // the text as extracted; empty when refused
        // The whole of stderr is compared, so an empty string asks for silence.
        std::string err;     // "@" stands for the text's path
    } table[] = {
        {"several bad characters, one run",
         "a\xE2\x80\x94"
         "b\n\xE2\x80\x9Cq\xE2\x80\x9D \xE4\xB8\xAD\n",
         {},
         2,
         "",
         "selfdoc: @: 4 characters are not in code page 437 (4 different); --translit transliterates them (what "
         "has no form there becomes '?', or what --replace C gives)\n"
         "selfdoc: @: \"\xE2\x80\x94\" U+2014 is not in code page 437: line 1, column 2\n"
         "selfdoc: @: \"\xE2\x80\x9C\" U+201C is not in code page 437: line 2, column 1\n"
         "selfdoc: @: \"\xE2\x80\x9D\" U+201D is not in code page 437: line 2, column 3\n"
         "selfdoc: @: \"\xE4\xB8\xAD\" U+4E2D is not in code page 437: line 2, column 5\n"},
        {"--translit",
         "a\xE2\x80\x94"
         "b \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\xA6 \xE2\x84\xA2\xC2\xA9 5\xE2\x82\xAC\n",
         {"--translit"},
         0,
         "a--b \"q\" ... TM(C) 5EUR\r\n",
         "selfdoc: @: 7 characters not in code page 437 transliterated\n"},
        {"--translit: other scripts in Latin letters, the rest replaced",
         "\xE2\x80\x94\xD0\x96\xD1\x83\xD0\xBA \xF0\x9F\x98\x80\n",
         {"--translit"},
         0,
         "--Zhuk ?\r\n",
         "selfdoc: @: 5 characters not in code page 437 changed: 4 transliterated, 1 replaced by '?'\n"},
        {"--replace sets what stands for them",
         "a\xF0\x9F\x98\x80\n",
         {"--translit", "--replace", "*"},
         0,
         "a*\r\n",
         "selfdoc: @: 1 character not in code page 437 replaced by '*'\n"},
        {"--replace '' drops them",
         "a\xF0\x9F\x98\x80\n",
         {"--translit", "--replace="},
         0,
         "a\r\n",
         "selfdoc: @: 1 character not in code page 437 dropped\n"},
        {"--replace alone is refused",
         "a\n",
         {"--replace", "*"},
         2,
         "",
         "selfdoc: pack: --replace works with --translit\nTry 'selfdoc pack --help'.\n"},
        {"--replace takes no tilde",
         "a\n",
         {"--translit", "--replace", "~"},
         2,
         "",
         "selfdoc: pack: --replace takes one printable character that code page 437 has (not '~'), or '' to "
         "drop, not '~'\nTry 'selfdoc pack --help'.\n"},
        {"tabs to multiples of 8", "a\tb\n12345678\tc\n", {}, 0, "a       b\r\n12345678        c\r\n", ""},
        {"--tabs 4", "a\tb\n", {"--tabs", "4"}, 0, "a   b\r\n", ""},
        {"--tabs 0 keeps them", "a\tb\n", {"--tabs", "0"}, 0, "a\tb\r\n", ""},
        {"--tabs 80, the widest", "a\tb\n", {"--tabs", "80"}, 0, "a" + std::string(79, ' ') + "b\r\n", ""},
        {"a Latin-1 text",
         "na\xEFve\ncaf\xE9\n",
         {},
         0,
         "na\xEFve\r\ncaf\xE9\r\n",
         "selfdoc: @: not UTF-8 (byte 0xEF on line 1, byte 3): read as code page 437, as ICU's charset detector is "
         "sure of no other; --encoding ISO-8859-2 reads it as its best guess (confidence 50 of 100), or any other "
         "ICU converter name\n"},
        {"--encoding reads it as that charset",
         "na\xEFve\ncaf\xE9\n",
         {"--encoding", "latin1"},
         0,
         "na\x8Bve\r\ncaf\x82\r\n",
         ""},
        {"--encoding names no converter",
         "a\n",
         {"--encoding", "no-such"},
         2,
         "",
         "selfdoc: pack: --encoding: ICU has no converter named 'no-such'\nTry 'selfdoc pack --help'.\n"},
        {"--cp437 asks for it: no notice", "caf\xE9\n", {"--cp437"}, 0, "caf\xE9\r\n", ""},
    };
    for (const auto& row : table) {
        write("text.txt", row.text);
        // The rows share one output name. Without this, a refused row would find the file of a row
        // before it and fail the check that nothing was written.
        std::filesystem::remove(path("out"));
        std::vector<std::string> args = {"pack", path("text.txt"), "-o", path("out")};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Outcome r = run(args);
        std::string err = row.err;
        // A message can name the text on several lines, five in the first row, so the search goes
        // on until no "@" is left.
        for (std::size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, path("text.txt"));
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name;
        EXPECT_EQ(r.err, err) << row.name;
        if (row.exitCode != 0) {
            EXPECT_FALSE(std::filesystem::exists(path("out"))) << row.name;
            continue;
        }
        // Given no -o, extract writes to stdout, where the line ends and code page bytes can be
        // compared as they are.
        const Outcome extracted = run({"extract", path("out")});
        EXPECT_EQ(extracted.out, row.stored) << row.name;
    }
}

TEST_F(PackText, RefusesABadTabWidth) {
    write("text.txt", "a\n");
    // -1 and 81 lie just outside the range whose ends, 0 and 80, the table above accepts. -1 must
    // also be taken as the value of --tabs although it starts with a dash: the message quotes it
    // as a width, not as an unknown option.
    for (const char* width : {"-1", "81", "x", ""}) {
        const Outcome r = run({"pack", path("text.txt"), "-o", path("out"), "--tabs", width});
        EXPECT_EQ(r.exitCode, 2) << width;
        EXPECT_EQ(r.err, "selfdoc: pack: --tabs takes a number of columns from 0 to 80, not '" + std::string(width) +
                             "'\nTry 'selfdoc pack --help'.\n");
    }
}

}  // namespace
}  // namespace selfdoc
