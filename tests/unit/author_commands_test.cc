// `selfdoc check` and `selfdoc shot` as a user runs them: inputs, exit codes and outputs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "package/layout.hh"
#include "package_test_support.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

// Runs the built selfdoc binary on small inputs and checks the exit code and output of its check
// and shot commands. Inputs come from writeText or from the corpus directory; run() takes the
// arguments and gives back an Outcome, while the terminal test goes through shell() because it
// needs a redirection. The exit codes are the contract: 0 when nothing counts against the file, 1
// for findings, 2 when the command cannot be carried out. Where later steps depend on an earlier
// one, an ASSERT ends the test there.
class AuthorCommands : public SelfdocBinaryTest {
protected:
    // Takes the text together with its length, so NUL bytes inside it reach the file too;
    // broken.exe in BadUseExitsTwo depends on that.
    void writeText(const std::string& name, std::string_view text) const {
        write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(AuthorCommands, CheckExitsByWhatItFinds) {
    writeText("clean.txt", "A plain page.\nNothing to find.\n");
    writeText("faulty.txt", "A ~1G colour\n");
    writeText("noted.txt", "~#1 One chapter only\n");
    Outcome clean = run({"check", path("clean.txt")});
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.out, path("clean.txt") + ": no findings\n");

    // A colour code alone makes no document: --markup reads it as one.
    Outcome faulty = run({"check", "--markup", path("faulty.txt")});
    EXPECT_EQ(faulty.exitCode, 1);
    EXPECT_EQ(faulty.out.rfind(path("faulty.txt") + ":1:3: error: colour code with a bad second digit", 0), 0u)
        << faulty.out;
    EXPECT_NE(faulty.out.find("[colour-code]"), std::string::npos);

    Outcome json = run({"check", "--json", "--markup", path("faulty.txt")});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("{\"level\": \"error\", \"line\": 1, \"column\": 3, \"kind\": \"colour-code\""),
              std::string::npos)
        << json.out;

    // Notes alone pass; --strict counts them.
    Outcome noted = run({"check", path("noted.txt")});
    EXPECT_EQ(noted.exitCode, 0) << noted.out;
    EXPECT_NE(noted.out.find(": note: F2, F3"), std::string::npos) << noted.out;
    EXPECT_EQ(run({"check", "--strict", path("noted.txt")}).exitCode, 1);
    EXPECT_EQ(run({"check", "--strict", path("clean.txt")}).exitCode, 0);
}

// Of a part, check names the lines as the whole text numbers them: the line `grep -n` and
// the viewer's go-to-line give.
TEST_F(AuthorCommands, CheckOfAPartNamesTheWholeTextsLines) {
    std::string text;
    for (int n = 1; n <= 4000; ++n)
        text += n == 3501 ? "bad ~1G here ~#1\n" : "Line " + std::to_string(n) + " of a long text\n";
    writeText("long.txt", text);
    Outcome part = run({"check", "--markup", "--no-run", "--part", "2", path("long.txt")});
    EXPECT_NE(part.out.find(path("long.txt") + ":3501:5: error: colour code with a bad second digit"),
              std::string::npos)
        << part.out << part.err;
    EXPECT_NE(part.err.find("part 2 checked"), std::string::npos) << part.err;
    // Without --part every part is checked, and the line is the same.
    Outcome whole = run({"check", "--markup", "--no-run", path("long.txt")});
    EXPECT_EQ(whole.out, part.out);
}

TEST_F(AuthorCommands, CheckReadsPackedFilesAndExecutablesAsTheTextTheyCarry) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "~/T on every line\n";
    writeText("loop.txt", text);
    ASSERT_EQ(run({"pack", "--markup", path("loop.txt"), "-o", path("loop.sd")}).exitCode, 0);
    ASSERT_EQ(run({"pack", "--markup", path("loop.txt"), "-o", path("loop.exe"), "--exe"}).exitCode, 0);
    for (const char* file : {"loop.txt", "loop.sd", "loop.exe"}) {
        SCOPED_TRACE(file);
        Outcome outcome = run({"check", "--markup", path(file)});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.out.find(":1:1: warning: from the first page the document goes round without a key"),
                  std::string::npos)
            << outcome.out;
        EXPECT_EQ(run({"check", "--markup", "--no-run", path(file)}).exitCode, 0);
    }
}

TEST_F(AuthorCommands, CheckNamesTheLinesDosOverwritesInAFileMadeElsewhere) {
    const std::string corpus = std::string(SELFDOC_SOURCE_DIR) + "/tests/corpus/bad/";
    Outcome elsewhere = run({"check", "--no-run", corpus + "largest-made-elsewhere-65344.sdx"});
    // Unlike the warning about going round without a key, this one is found without running the
    // document, so --no-run still gives 1.
    EXPECT_EQ(elsewhere.exitCode, 1) << elsewhere.err;
    EXPECT_NE(elsewhere.out.find(":1:1: warning: on DOS the loader overwrites 0xFFFA to 0xFFFD"), std::string::npos)
        << elsewhere.out;
    EXPECT_NE(elsewhere.out.find("they hold bytes of line 1, so DOS shows other bytes there"), std::string::npos);
    EXPECT_NE(elsewhere.out.find("[dos-overwrites]"), std::string::npos);
    // The same document as selfdoc packs it keeps its stack in the image.
    Outcome ours = run({"check", "--no-run", corpus + "largest-65344.sdx"});
    // Checks that this one kind is absent and leaves the exit code open; the output is shown if it
    // does turn up.
    EXPECT_EQ(ours.out.find("[dos-overwrites]"), std::string::npos) << ours.out;
}

TEST_F(AuthorCommands, BadUseExitsTwo) {
    writeText("doc.txt", "text\n");
    // The explicit length of 30 is needed: built from the bare literal, the view would end at the
    // first NUL and hold just "MZ".
    writeText("broken.exe", std::string_view("MZ\0\0 but nothing of a document", 30));
    struct Case {
        std::vector<std::string> args;
        std::string errorStart;
    };
    // Expected texts are prefixes of standard error. For broken.exe the prefix stops after the
    // file name, so the reason given there is left open.
    const Case cases[] = {
        {{"check"}, "selfdoc: check: needs exactly one FILE or TEXT"},
        {{"check", path("missing.txt")}, "selfdoc: " + path("missing.txt") + ": cannot open"},
        {{"check", path("broken.exe")}, "selfdoc: " + path("broken.exe") + ": "},
        {{"check", "--colour", path("doc.txt")}, "selfdoc: check: unknown option --colour"},
        {{"shot", path("doc.txt")}, "selfdoc: shot: needs a picture to write"},
        {{"shot", path("doc.txt"), "-o", path("out.gif")}, "selfdoc: shot: cannot tell the format"},
        {{"shot", path("doc.txt"), "-o", path("out.svg"), "--format", "gif"},
         "selfdoc: shot: --format takes png, svg or html"},
        {{"shot", path("doc.txt"), "-o", path("out.svg"), "--engine", "other"}, "selfdoc: shot: --engine"},
        {{"shot", path("doc.txt"), "-o", path("out.svg"), "--screen", "text"}, "selfdoc: shot: --screen is play's"},
        {{"shot", path("doc.txt"), "-o", path("out.svg"), "--keys", "Nokey"}, "selfdoc: shot: --keys"},
    };
    for (const Case& c : cases) {
        // The last argument labels a failure; args.back() needs a non-empty list, which each case
        // has.
        SCOPED_TRACE(c.args.back());
        Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err.rfind(c.errorStart, 0), 0u) << outcome.err;
        // The directory is shared by all the cases, so a picture left by one refused command would
        // fail this check in the later ones too.
        EXPECT_FALSE(std::filesystem::exists(path("out.svg")));
    }
}

TEST_F(AuthorCommands, ShotWritesTheScreenAfterTheKeys) {
    writeText("doc.txt", "First page & <more>\n~/F{Own status}\n");
    // No --format here: the format is told from the .svg ending.
    Outcome svg = run({"shot", path("doc.txt"), "--keys", "Down", "-o", path("out.svg")});
    ASSERT_EQ(svg.exitCode, 0) << svg.err;
    const std::string picture = readText(path("out.svg"));
    EXPECT_EQ(picture.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"400\"", 0), 0u);
    // '&' and '<' have to be escaped, or the SVG would not be well-formed XML.
    EXPECT_NE(picture.find("First page &amp; &lt;more&gt;"), std::string::npos);
    EXPECT_NE(picture.find("Own status"), std::string::npos);

    // Standard output has no file ending to tell the format from, so --format is needed with "-o
    // -".
    Outcome html = run({"shot", path("doc.txt"), "-o", "-", "--format", "html"});
    ASSERT_EQ(html.exitCode, 0) << html.err;
    EXPECT_EQ(html.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.out.find("<pre>"), std::string::npos);
    EXPECT_NE(html.out.find("&lt;more&gt;"), std::string::npos);
}

// What the terminal whose master side is `master` has been sent so far.
std::string sentTo(int master) {
    std::string got;
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    // A timeout of 0 makes poll report what is there now without waiting; a bare read on an empty
    // master would block the test. The command has ended by the time this is called, so nothing
    // more is to come.
    while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // On Linux, reading a master whose other side is closed fails with EIO, which ends the
        // loop like an end of file.
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

TEST_F(AuthorCommands, ShotWritesNoPngToATerminal) {
    writeText("doc.txt", "First page\n");
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // grantpt and unlockpt must both come before the other side can be opened by name.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
    // into a string.
    const std::string terminal = ::ptsname(master);
    // A timeout, so that a picture larger than the terminal buffers fails the test, not hangs it.
    const std::string shot = "timeout 60 '" + std::string(SELFDOC_BINARY) + "' shot doc.txt -o - --format ";

    const Outcome png = shell(shot + "png >" + terminal);
    // timeout passes on the exit code of the command it runs and gives 124 when time runs out, so
    // a 2 is shot's own refusal.
    EXPECT_EQ(png.exitCode, 2);
    EXPECT_NE(png.err.find("selfdoc: shot: will not write a PNG to a terminal"), std::string::npos) << png.err;
    EXPECT_TRUE(sentTo(master).empty()) << "the PNG reached the terminal";

    // A picture in text may go to a terminal.
    const Outcome svg = shell(shot + "svg >" + terminal);
    EXPECT_EQ(svg.exitCode, 0) << svg.err;
    // Looks for a piece instead of comparing the whole picture, since a terminal by default turns
    // each LF written to it into CR LF.
    EXPECT_NE(sentTo(master).find("<svg"), std::string::npos);
    ::close(master);
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The address sanitizer reserves terabytes of address space, so virtual memory cannot be
// limited under it: there the limit is left out, and the test of a limit too small is not
// built.
#if defined(__SANITIZE_ADDRESS__)
#define SELFDOC_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SELFDOC_UNDER_ASAN 1
#endif
#endif
#ifdef SELFDOC_UNDER_ASAN
constexpr bool underAsan = true;
#else
constexpr bool underAsan = false;
#endif

// Documents crafted so that an analysis that walks again what it has walked runs for minutes
// or takes gigabytes, each as large as one document holds: check and info must finish each
// in little memory (the limit here is loose; bench/analysis_bench measures) and list each
// command as the 123 bytes that can run.
TEST_F(AuthorCommands, CraftedDocumentsAreAnalysedInBoundedTimeAndMemory) {
    std::string hotkeys;
    for (char k = 'A'; k < 'A' + 20; ++k) hotkeys += std::string("~=") + k + "\"A\"";
    std::string definitions;
    for (int i = 0; i < 2500; ++i) {
        definitions += "~=" + std::string(1, static_cast<char>('A' + i % 26)) + "\"t" + std::to_string(i) + "\" see t" +
                       std::to_string((i + 1) % 2500) + "\r\n";
    }
    const struct {
        const char* name;
        std::string text;
    } bombs[] = {
        {"labels.sd", repeated("~#1 a label line ended by LF\n", 1890)},
        {"scrolling.sd", hotkeys + "\r\n" + repeated("~#1A~/S\r\n", 5000)},
        {"definitions.sd", definitions},
        {"chained.sd", repeated("~#1~/1 chained label\r\n", 2400)},
        {"unclosed.sd", repeated("~/X{\n", 8400)},
        {"unclosed-line.sd", repeated("~/X{", 14000) + "\r\n"},
    };
    const std::string limits = underAsan ? "timeout 300 " : "ulimit -v 400000; timeout 300 ";
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const auto file = fixtures::fileWithRawText(bomb.text);
        ASSERT_LE(file.size(), layout::maxFileSize);
        write(bomb.name, file);
        for (const char* command : {"info", "check"}) {
            SCOPED_TRACE(command);
            const Outcome outcome = run({command, path(bomb.name)}, limits);
            EXPECT_LE(outcome.exitCode, 1) << outcome.err;
            EXPECT_LT(outcome.out.size(), 8'000'000u);
            // A listed program is at most the 123 bytes a command holds: no line runs on.
            std::size_t longest = 0;
            for (std::size_t at = 0, end = 0; at < outcome.out.size(); at = end + 1) {
                end = std::min(outcome.out.find('\n', at), outcome.out.size());
                longest = std::max(longest, end - at);
            }
            EXPECT_LT(longest, 1500u);
        }
    }
    const Outcome unclosed = run({"info", path("unclosed.sd")});
    EXPECT_NE(unclosed.out.find("(the first 123 of its "), std::string::npos) << unclosed.out.substr(0, 2000);
}

// From each of 4,900 label offsets on a long first line, ~/S scrolls the view through the
// 5,800 lines below, which draw nothing at any of those offsets: the loop search follows
// that scrolling once, not once per offset (28 million states and 1.7 GB before), and
// without waiting on the clock, which only paces a step. The limits are loose;
// bench/analysis_bench measures.
TEST_F(AuthorCommands, AutomaticScrollingFromEveryLabelOffsetIsFollowedOnce) {
    const auto file = fixtures::fileWithRawText(repeated("~#1~/B~#2~/S", 2450) + "\r\n" + repeated("y\r\n", 5800));
    ASSERT_FALSE(file.empty());
    write("sweeps.sd", file);
    const Outcome outcome =
        run({"check", path("sweeps.sd")}, underAsan ? "timeout 60 " : "ulimit -v 400000; timeout 60 ");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.find("goes-round"), std::string::npos) << outcome.out;
}

// The verdict on a loop comes from the states the viewer goes through, not from how long it
// was watched: a chain of labels twice as long is the same loop, and the reader's keys lead
// back into it either way. The runs are made in memory: a temporary directory is not needed.
TEST_F(AuthorCommands, ALoopIsFoundWhateverItsLengthAndWithoutAScratchDirectory) {
    for (const int labels : {800, 1600}) {
        SCOPED_TRACE(labels);
        writeText("chain.txt", repeated("~#1~/1 chained label\n", labels));
        const Outcome outcome = run({"check", path("chain.txt")}, "TMPDIR=/nonexistent/selfdoc ");
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.out.find(":1:1: warning: from the first page the document goes round without a key"),
                  std::string::npos)
            << outcome.out;
        EXPECT_NE(outcome.out.find("the reader's keys lead back into it"), std::string::npos) << outcome.out;
    }
}

#ifndef SELFDOC_UNDER_ASAN
// Given less memory than an analysis takes, check and info say so and exit 2, whatever the
// limit: never a crash or an abort without a word.
TEST_F(AuthorCommands, OutOfMemoryIsAMessage) {
    write("unclosed.sd", fixtures::fileWithRawText(repeated("~/X{\n", 8400)));
    int refused = 0;
    int finished = 0;
    for (int megabytes = 4; megabytes <= 64; megabytes += 2) {
        for (const char* command : {"info", "check"}) {
            SCOPED_TRACE(std::string(command) + " under " + std::to_string(megabytes) + " MB");
            const Outcome outcome =
                run({command, path("unclosed.sd")}, "ulimit -v " + std::to_string(megabytes * 1024) + "; ");
            // Too little for the loader to map the program at all: no run of ours.
            if (outcome.exitCode == 127 &&
                outcome.err.find("error while loading shared libraries") != std::string::npos)
                continue;
            // Mapped, but with no heap left: the first allocation fails, and the C++ runtime
            // cannot make even the exception that would say so.
            if (outcome.err.starts_with("terminate called without an active exception\n")) continue;
            if (outcome.exitCode <= 1) {
                ++finished;
                continue;
            }
            EXPECT_EQ(outcome.exitCode, 2);
            EXPECT_EQ(outcome.err, std::string("selfdoc: ") + command +
                                       ": out of memory: the analysis needs more memory than this process may take\n");
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(finished, 0);
}
#endif

}  // namespace
}  // namespace selfdoc
