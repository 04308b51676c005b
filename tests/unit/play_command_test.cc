// `selfdoc play` as a user runs it, and the options it shares with the golden-screen driver.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/play_session.hh"
#include "package/packer.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

// Runs the selfdoc binary on a small packed document, doc.exe, which SetUp writes anew for each
// test: two lines of text under the title "Play".
class PlayCommand : public SelfdocBinaryTest {
protected:
    void SetUp() override {
        SelfdocBinaryTest::SetUp();
        const std::string text = "First line\r\nSecond line\r\n";
        const std::string title = "Play";
        auto packed = packDocument(std::vector<std::uint8_t>(text.begin(), text.end()),
                                   std::vector<std::uint8_t>(title.begin(), title.end()));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its doc.exe.
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(packed));
        const auto& bytes = std::get<std::vector<std::uint8_t>>(packed);
        write("doc.exe", bytes);
    }
    Outcome play(std::vector<std::string> args) const {
        // The arguments come by value, so the subcommand can be put in front without changing the
        // caller's list.
        args.insert(args.begin(), "play");
        return run(args);
    }
};

// Splits at LF and drops the LF itself. Whatever follows the last LF is left out: "a\nb" gives
// just "a", and a text without LF gives no lines. A row count thus also checks that the last row
// is ended.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// On the direct path most calls are CLI, IN, a store and STI; wherever the tick limit falls,
// the full trace still ends by saying how the run ended.
TEST_F(PlayCommand, TheFullTraceEndsWithTheRunWhereverTheTickLimitFalls) {
    std::string text;
    // 40 lines are more than the 25 rows of the screen, so the page keys have something to scroll.
    for (int line = 0; line < 40; ++line) text += "line " + std::to_string(line) + " of text\r\n";
    auto packed = packDocument(std::vector<std::uint8_t>(text.begin(), text.end()), {});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(packed));
    write("long.exe", std::get<std::vector<std::uint8_t>>(packed));
    // Moves the cut one tick at a time, so that the run is stopped at many different points of the
    // program's work.
    for (int ticks = 1; ticks <= 30; ++ticks) {
        const Outcome run = play({path("long.exe"), "--keys", "S PgDn PgDn PgUp PgDn", "--trace", "all", "--max-ticks",
                                  std::to_string(ticks)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_FALSE(lines.empty()) << "--max-ticks " << ticks;
        // rfind with position 0 looks at the start of the line alone, so this is a prefix test.
        EXPECT_EQ(lines.back().rfind("run ends: ", 0), 0u) << "--max-ticks " << ticks << ": " << lines.back();
    }
}

// The clock starts where --start-tick says, both words of it: a page that restarts itself
// makes the guard read the clock, and the trace shows what the BIOS answered.
TEST_F(PlayCommand, TheClockStartsAtTheStartTick) {
    write("again.txt", "~/T\n");
    // CX holds the high word of the tick count and DX the low word: 1000 is 03E8h in DX, and 65537
    // is 1 * 65536 + 1, so both words are 1. That last row would fail if the high word were
    // dropped.
    const struct {
        const char* tick;
        const char* answer;
    } rows[] = {{"0", "CX=0000h DX=0000h"}, {"1000", "CX=0000h DX=03E8h"}, {"65537", "CX=0001h DX=0001h"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tick);
        const Outcome run =
            play({path("again.txt"), "--markup", "--keys", "wait:2 Esc", "--start-tick", row.tick, "--trace", "all"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Finds the first clock read in the trace, which must still show the start tick itself.
        const auto read = run.err.find("1Ah AH=00h read tick count -> ");
        ASSERT_NE(read, std::string::npos) << run.err;
        // The searched text is 30 characters long, so the answer begins right after it; "AL=00h "
        // and the two registers make 7 + 17 = 24 characters.
        EXPECT_EQ(run.err.substr(read + 30, 24), std::string("AL=00h ") + row.answer);
    }
}

TEST_F(PlayCommand, PrintsTheScreenAsTwentyFiveRowsOfEightyGlyphs) {
    // No keys are given, so the program is left waiting for one; that counts as a normal end.
    const Outcome run = play({path("doc.exe")});
    EXPECT_EQ(run.exitCode, 0);  // ended waiting for a key
    const auto rows = linesOf(run.out);
    ASSERT_EQ(rows.size(), 25u);
    // The title is centred: 38 + 4 + 38 = 80.
    EXPECT_EQ(rows[0], std::string(38, ' ') + "Play" + std::string(38, ' '));
    EXPECT_EQ(rows[1], "First line" + std::string(70, ' '));
    // 80 glyphs but 88 bytes, as each of the four arrows takes three bytes in UTF-8. Comparing the
    // whole string avoids counting bytes as columns.
    EXPECT_EQ(rows[24],
              "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\u2191,\u2193,\u2192,\u2190,PgUp,PgDn,Home,End,"
              "Row=0001,Col=001 ");
    const auto attrs = linesOf(play({path("doc.exe"), "--keys", "Esc", "--screen", "attrs"}).out);
    ASSERT_EQ(attrs.size(), 25u);
    // Two hex digits a cell, so these four characters are the first two cells of the title row,
    // both with attribute 70h.
    EXPECT_EQ(attrs[0].substr(0, 4), "7070");
    // The keys end with Esc here, so the status row is seen after the program has quit: 80 cells
    // of attribute 17h, 160 characters.
    std::string clearedStatusRow;
    for (int i = 0; i < 80; ++i) clearedStatusRow += "17";
    EXPECT_EQ(attrs[24], clearedStatusRow);
}

TEST_F(PlayCommand, JsonTellsHowTheRunEnded) {
    // --trace without a value lists the DOS calls, and with JSON output they become a member of
    // the object. Quitting at once leaves a single call, the one that ends the program.
    Outcome run = play({path("doc.exe"), "--keys", "Esc", "--screen=json", "--trace"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\"ended\": \"quit\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"exit\": 0,"), std::string::npos);
    EXPECT_NE(run.out.find("\"cursor\": [23, 0]"), std::string::npos);
    EXPECT_NE(run.out.find("\"trace\": [\n    \"4Ch terminate 0\"\n  ]"), std::string::npos);

    // The run is cut off at the tick limit before the program ends, so there is no program exit
    // code to report and "exit" is null. The command itself still succeeds with 0, and without
    // --trace the member is absent.
    run = play({path("doc.exe"), "--keys", "C-s", "--max-ticks", "3", "--screen", "json"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\"ended\": \"tick-limit\""), std::string::npos);
    EXPECT_NE(run.out.find("\"exit\": null"), std::string::npos);
    EXPECT_NE(run.out.find("\"ticks\": 3,"), std::string::npos);
    EXPECT_EQ(run.out.find("\"trace\""), std::string::npos);
}

TEST_F(PlayCommand, AnUnsupportedModePrintsOnlyWhatDosPrinted) {
    // The program refuses mode 4 with a message and ends, which is still a successful run, so the
    // exit code is 0. Standard output holds the message as printed, bell and CR included, while
    // the trace goes to standard error with those bytes escaped.
    const Outcome run = play({path("doc.exe"), "--mode", "4", "--trace"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "\aWrong video mode, cannot display text\r\n");
    EXPECT_EQ(run.err, "09h print \"\\aWrong video mode, cannot display text\\r\\n\"\n20h end program\n");
}

TEST_F(PlayCommand, WritesTheDocumentIntoTheGivenDirectoryOnly) {
    std::filesystem::create_directory(path("out"));
    // T opens the write prompt, the quoted part is typed as the file name, Enter confirms it and
    // Esc quits.
    const Outcome run = play({path("doc.exe"), "--dir", path("out"), "--keys", "T \"text.txt\" Enter Esc"});
    EXPECT_EQ(run.exitCode, 0);
    // The written file matches the packed text byte for byte, CR LF included.
    EXPECT_EQ(readText(path("out/text.txt")), "First line\r\nSecond line\r\n");
}

TEST_F(PlayCommand, PrinterFilesFollowTheDosFileRules) {
    namespace fs = std::filesystem;
    const std::string printed = "First line\r\nSecond line\r\n";
    fs::create_directory(path("out"));
    write("outside", "outside");
    fs::create_symlink(path("outside"), path("out/LPT1"));
    // A link planted as a printer file is not followed: nothing outside the directory changes.
    const Outcome linked = play({path("doc.exe"), "--dir", path("out"), "--keys", "T \"LPT1\" Enter Esc"});
    EXPECT_EQ(linked.exitCode, 2);
    EXPECT_EQ(linked.err, "selfdoc: " + path("out") + "/LPT1: is a symbolic link; not followed, nothing written\n");
    // The target keeps its content and, as the next check shows, the link stays a link: it was
    // neither written through nor replaced.
    EXPECT_EQ(readText(path("outside")), "outside");
    EXPECT_TRUE(fs::is_symlink(path("out/LPT1")));

    // A printer file that is there already is kept, and so is an older one.
    write("out/LPT2", "first print");
    // Two runs over a file that already exists make three contents to keep. The oldest, "first
    // print", ends in LPT2.~1~, and the two equal prints are in LPT2 and LPT2~.
    for (int run = 0; run < 2; ++run) {
        const Outcome played = play({path("doc.exe"), "--dir", path("out"), "--keys", "T \"LPT2\" Enter Esc"});
        EXPECT_EQ(played.exitCode, 0) << played.err;
    }
    EXPECT_EQ(readText(path("out/LPT2")), printed);
    EXPECT_EQ(readText(path("out/LPT2~")), printed);
    EXPECT_EQ(readText(path("out/LPT2.~1~")), "first print");
    // Comparing the full list of names also shows that no other file is left behind. It is sorted
    // because a directory is read in no fixed order; '.' sorts before '~', so LPT2.~1~ comes
    // before LPT2~.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path("out"))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LPT1", "LPT2", "LPT2.~1~", "LPT2~"}));
}

TEST_F(PlayCommand, TheImageEngineRunsTheSameFileAndPrintsItsScreen) {
    // The native engine is the default, so the image engine has to be asked for.
    const Outcome run = play({path("doc.exe"), "--engine", "image", "--keys", "Esc"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linesOf(run.out).size(), 25u);
    EXPECT_EQ(run.err, "");
}

// The emulator library is opened when an image first runs; one that cannot be loaded or
// lacks a function ends the run with a message naming the package, as any image fault does.
TEST_F(PlayCommand, AnEmulatorLibraryThatCannotServeIsAClearError) {
    std::filesystem::create_directory(path("broken"));
    // 100 bytes are enough to hold an ELF header but do not start with its signature, so the
    // loader complains of an invalid header; a file shorter than the header would bring a
    // different message.
    write("broken/libx86emu.so.3", std::vector<std::uint8_t>(100, 'x'));
    const struct {
        std::string libraryPath;
        std::string said;
    } table[] = {
        {path("broken"), "selfdoc: image engine: the CPU emulator could not be loaded (" + path("broken") +
                             "/libx86emu.so.3: invalid ELF header): "},
        {SELFDOC_EMULATOR_WITHOUT_FUNCTIONS,
         "selfdoc: image engine: the CPU emulator libx86emu.so.3 has no function "
         "x86emu_new: "},
    };
    for (const auto& row : table) {
        // Set as a prefix to the command, so the library path applies to the started program and
        // not to the test itself.
        const std::string libraryPath = "LD_LIBRARY_PATH='" + row.libraryPath + "' ";
        // The base class is named because the variable being declared is also called run and hides
        // the method, even within its own initializer.
        const Outcome run =
            SelfdocBinaryTest::run({"play", path("doc.exe"), "--engine", "image", "--keys", "Esc"}, libraryPath);
        EXPECT_EQ(run.exitCode, 2) << row.libraryPath;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.said + "install the Debian package libx86emu3 (or libx86emu-dev)\n");
        // The C++ engine needs no emulator.
        EXPECT_EQ(SelfdocBinaryTest::run({"play", path("doc.exe"), "--keys", "Esc"}, libraryPath).exitCode, 0);
    }
}

TEST_F(PlayCommand, BadUseExitsTwoWithAMessage) {
    // Each message is compared whole, together with the hint line that follows it, so a change of
    // wording or of an accepted range has to be made here too.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } table[] = {
        {{}, "selfdoc: play: no FILE given\n"},
        {{"a", "b"}, "selfdoc: play: give one FILE\n"},
        {{"DOC", "--keys", "Ecs"}, "selfdoc: play: --keys: line 1, column 1: 'Ecs' is not a key\n"},
        {{"DOC", "--screen", "png"}, "selfdoc: play: --screen takes text, attrs or json, not 'png'\n"},
        {{"DOC", "--mode", "300"}, "selfdoc: play: --mode takes a video mode from 0 to 255, not '300'\n"},
        {{"DOC", "--segment", "8800"},
         "selfdoc: play: --segment takes a hexadecimal segment from 1 to 87F0, not '8800'\n"},
        {{"DOC", "--segment", "0x"}, "selfdoc: play: --segment takes a hexadecimal segment from 1 to 87F0, not '0x'\n"},
        {{"DOC", "--max-ticks", "0"},
         "selfdoc: play: --max-ticks takes a number of ticks from 1 to 1000000000, not '0'\n"},
        {{"DOC", "--env", "COMSPEC"}, "selfdoc: play: --env: 'COMSPEC' is not of the form NAME=VALUE\n"},
        {{"DOC", "--dir", "/nonexistent/dir"}, "selfdoc: play: --dir /nonexistent/dir: no such directory\n"},
        {{"DOC", "--keys"}, "selfdoc: play: option --keys needs a value\n"},
        {{"DOC", "--trace=yes"}, "selfdoc: play: --trace takes dos or all, not 'yes'\n"},
        {{"DOC", "--screens", "some"}, "selfdoc: play: --screens takes end or each, not 'some'\n"},
        {{"DOC", "--exec-fails=1"}, "selfdoc: play: option --exec-fails takes no value\n"},
        {{"DOC", "--colour"}, "selfdoc: play: unknown option --colour\n"},
        {{"DOC", "--engine", "qemu"}, "selfdoc: play: --engine takes native or image, not 'qemu'\n"},
    };
    for (const auto& [args, message] : table) {
        std::vector<std::string> withDoc;
        // The table is written without knowing the test's directory, so an argument equal to "DOC"
        // becomes the path of doc.exe here.
        for (const auto& arg : args) withDoc.push_back(arg == "DOC" ? path("doc.exe") : arg);
        const Outcome run = play(withDoc);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.err, std::string(message) + "Try 'selfdoc play --help'.\n");
        EXPECT_EQ(run.out, "");
    }
    // The length is given because the literal contains NULs: 2 letters, 2 NULs and 10 more
    // characters make 14. Without it the string would stop after "MZ".
    std::ofstream(path("bad.exe")) << std::string("MZ\0\0not really", 14);
    const Outcome bad = play({path("bad.exe")});
    EXPECT_EQ(bad.exitCode, 2);
    // A file that cannot be read as a document also exits with 2. Just the start of the message is
    // checked, which must name the file.
    EXPECT_EQ(bad.err.rfind("selfdoc: " + path("bad.exe") + ": ", 0), 0u) << bad.err;
    EXPECT_EQ(play({"--help"}).exitCode, 0);
}

// Calls the parser directly, without starting the binary, so the parsed values themselves can be
// checked.
TEST(PlaySettings, KeysFileEnvironmentAndDefaults) {
    // The process number in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::string keysFile =
        std::filesystem::temp_directory_path() / ("selfdoc-keys-" + std::to_string(::getpid()));
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the parser opens it.
    std::ofstream(keysFile) << "# comment\nF \"x\"  # find x\nwait:3 Esc\n";
    // Options with a value come in both forms, as two arguments and joined by '='. --env is given
    // twice on purpose: its values add up in order.
    const std::vector<std::string> args = {
        "FILE",     "--keys-file", keysFile, "--env", "COMSPEC=C:\\COMMAND.COM", "--env=PATH=C:\\",
        "--mode=7", "--exec-fails"};
    auto parsed = parsePlaySettings(args);
    // Removed before the first assertion, so a failing one does not leave the file behind. The
    // keys have been read by then.
    std::filesystem::remove(keysFile);
    // The message is evaluated on failure alone, when the variant holds the error text; on success
    // that std::get would throw.
    ASSERT_TRUE(std::holds_alternative<PlaySettings>(parsed)) << std::get<std::string>(parsed);
    const auto& settings = std::get<PlaySettings>(parsed);
    EXPECT_EQ(settings.positional, std::vector<std::string>{"FILE"});
    // Comments give no keys, and wait:3 is not a key of its own but the delay of the one after it,
    // so F, x and Esc make three.
    ASSERT_EQ(settings.keys.size(), 3u);
    // 0x011B is the BIOS key word for Esc: scan code 01 and character 1B.
    EXPECT_EQ(settings.keys[2], (ScriptedKey{0x011B, 3}));
    // A DOS environment block: each setting ends with a NUL, and one more NUL ends the block. That
    // makes 22 + 1 + 8 + 1 + 1 = 33 bytes, and the length is given because of the NULs inside.
    EXPECT_EQ(std::string(settings.environment.begin(), settings.environment.end()),
              std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0", 33));
    EXPECT_EQ(settings.mode, 7);
    EXPECT_FALSE(settings.executeLoads);
    const std::vector<std::string> image = {"--engine=image"};
    EXPECT_EQ(std::get<PlaySettings>(parsePlaySettings(image)).engine, Engine::image);

    // An empty argument list parses without error, so the parser does not itself demand a FILE,
    // although the play command does.
    const auto defaults = std::get<PlaySettings>(parsePlaySettings({}));
    EXPECT_EQ(defaults.mode, 3);
    EXPECT_EQ(defaults.maxTicks, 100000u);
    // With no settings, the block is just its closing NUL.
    EXPECT_EQ(defaults.environment, std::vector<std::uint8_t>{0});
    EXPECT_TRUE(defaults.keys.empty());
    EXPECT_TRUE(defaults.executeLoads);
    EXPECT_EQ(defaults.engine, Engine::native);

    // Unlike --env, the keys may be given once. The parser returns the bare message, without the
    // "selfdoc: play: " that the command prints before its errors.
    const std::vector<std::string> twice = {"--keys", "Esc", "--keys", "q"};
    EXPECT_EQ(std::get<std::string>(parsePlaySettings(twice)), "give the keys once, with --keys or --keys-file");
}

}  // namespace
}  // namespace selfdoc
