// What selfdoc reads and writes when it is handed the wrong kind of file: devices, FIFOs
// where a document is wanted, and endless files are refused at once; an output never replaces its input, a device or a
// directory, and a failed write leaves the old file whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A FIFO that nobody writes would hold a blocking open for good: the timeout turns such a
// hang into a failure.
const std::string hangGuard = "timeout 20 ";

// Every test starts with text.txt, two lines ended by LF, and doc.sdx packed from it, in the
// directory dir_. A test can thus name a good document at once and later compare the pair with
// what it wrote here.
class FileSafety : public SelfdocBinaryTest {
protected:
    void SetUp() override {
        // The base set-up comes first because write, path and run are the base fixture's. A failed
        // ASSERT below also keeps the test body from running, so no test works on a missing
        // doc.sdx.
        SelfdocBinaryTest::SetUp();
        write("text.txt", "one\ntwo\n");
        ASSERT_EQ(run({"pack", path("text.txt"), "-o", path("doc.sdx")}).exitCode, 0);
    }

    // A file of `size` zero bytes that takes no room on the disk.
    std::string sparse(const std::string& name, std::uintmax_t size) const {
        // resize_file needs a file that exists, so an empty one is made first. Growing it adds
        // zero bytes without writing them, which makes even 8 GiB quick.
        write(name, "");
        fs::resize_file(path(name), size);
        return path(name);
    }

    // Lists what is directly in dir_ under a name that starts with ".selfdoc-", the temporary
    // files of a write. Tests compare the list with an empty one instead of asking for a count, so
    // a failure prints the paths.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with(".selfdoc-")) names.push_back(entry.path().string());
        }
        return names;
    }
};

TEST_F(FileSafety, RefusesDevicesFifosAndEndlessFilesInEveryCommand) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = sparse("huge", std::uintmax_t{8} << 30);
    const std::string textPastLimit = sparse("text-past-limit", (std::uintmax_t{4} << 20) + 1);
    const std::string keysPastLimit = sparse("keys-past-limit", (std::uintmax_t{1} << 20) + 1);
    const std::string device = "is a character device, not a regular file";
    const std::string fifoKind = "is a FIFO, not a regular file";
    const std::string hugePackage = "too large: 8589934592 bytes; a self-displaying file has at most 65344";
    // A text to view is held to an eighth of the machine's memory; a file of NULs within it is
    // no text.
    const std::uint64_t memory = std::uint64_t(::sysconf(_SC_PHYS_PAGES)) * std::uint64_t(::sysconf(_SC_PAGESIZE));
    const std::uint64_t textLimit = std::max<std::uint64_t>(memory / 8, std::uint64_t{4} << 20);
    const std::string hugeText = (std::uint64_t{8} << 30) > textLimit
                                     ? "too large for a text: more than " + std::to_string(textLimit) + " bytes"
                                     : hugePackage;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases;
    for (const std::string command : {"info", "extract", "play", "view"}) {
        const bool takesText = command == "play" || command == "view";
        cases.push_back({{command, "/dev/zero"}, "/dev/zero: " + device});
        // A pipe is read to its end where a text may come (below).
        if (!takesText) cases.push_back({{command, fifo}, fifo + ": " + fifoKind});
        cases.push_back({{command, huge}, huge + ": " + (takesText ? hugeText : hugePackage)});
        cases.push_back({{command, dir_.string()}, dir_.string() + ": is a directory"});
    }
    cases.push_back({{"pack", "/dev/zero", "-o", path("out")}, "/dev/zero: " + device});
    // pack takes a text to the same bound, and a file that long of NULs is no text.
    cases.push_back({{"pack", huge, "-o", path("out")},
                     (std::uint64_t{8} << 30) > textLimit
                         ? huge + ": too large for a text to pack: more than " + std::to_string(textLimit) + " bytes"
                         : huge + ": not a text: it holds runs of NUL bytes"});
    cases.push_back(
        {{"pack", textPastLimit, "-o", path("out")}, textPastLimit + ": not a text: it holds runs of NUL bytes"});
    cases.push_back({{"play", path("doc.sdx"), "--keys-file", "/dev/zero"}, "/dev/zero: " + device});
    cases.push_back({{"play", path("doc.sdx"), "--keys-file", fifo}, fifo + ": " + fifoKind});
    cases.push_back({{"play", path("doc.sdx"), "--keys-file", keysPastLimit},
                     keysPastLimit + ": too large for a key script: more than 1048576 bytes"});
    for (const Case& c : cases) {
        const Outcome r = run(c.args, hangGuard);
        const std::string what = c.args[0] + " " + c.args[1] + (c.args.size() > 3 ? " " + c.args[3] : "");
        EXPECT_EQ(r.exitCode, 2) << what << "\n" << r.err;
        EXPECT_THAT(r.err, StartsWith("selfdoc: ")) << what;
        EXPECT_THAT(r.err, HasSubstr(c.err)) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_FALSE(fs::exists(path("out"))) << what;
    }
    // Right at the bounds the file is read, and judged by what it holds.
    fs::resize_file(textPastLimit, std::uintmax_t{4} << 20);
    EXPECT_THAT(run({"pack", "--markup", textPastLimit, "-o", path("out")}).err,
                HasSubstr("4194310 bytes as stored (CR LF line ends, tabs expanded, 2 bytes a line for the line "
                          "table), and one holds at most 58883"));
    write("keys-at-limit", std::string(std::size_t{1} << 20, ' '));
    EXPECT_EQ(run({"play", path("doc.sdx"), "--keys-file", path("keys-at-limit")}).exitCode, 0);
}

TEST_F(FileSafety, ReadsTheDocumentADocumentProgramCarries) {
    const Outcome packed = run({"pack", "--exe", path("text.txt"), "-o", path("doc")});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const auto size = fs::file_size(path("doc"));
    // The program must be larger than the 65344 bytes allowed for a bare document. Otherwise the
    // commands below would not show that the limit is waived for a program that carries one.
    ASSERT_GT(size, 65344u);
    EXPECT_THAT(run({"info", path("doc")}).out, HasSubstr("executable: " + std::to_string(size) + " bytes"));
    // Extracted text has CR LF line ends although text.txt was written with LF alone.
    EXPECT_EQ(run({"extract", path("doc")}).out, "one\r\ntwo\r\n");
    EXPECT_EQ(run({"play", path("doc"), "--keys", "Esc"}).exitCode, 0);

    // Cut short, the program's document is damaged.
    fs::resize_file(path("doc"), size - 1);
    // Losing the single last byte is enough for info to call the document damaged, rather than to
    // take the file for something else.
    const Outcome r = run({"info", path("doc")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "selfdoc: " + path("doc") + ": the document in this file is damaged\n");
}

TEST_F(FileSafety, RefusesAnOutputThatIsTheInputADeviceOrADirectory) {
    const auto document = readBytes(path("doc.sdx"));
    fs::create_symlink(path("text.txt"), path("link-to-text"));
    fs::create_hard_link(path("doc.sdx"), path("doc-again.sdx"));
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct stat nullBefore {};
    ASSERT_EQ(::stat("/dev/null", &nullBefore), 0);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"pack", path("text.txt"), "-o", path("text.txt")}, path("text.txt") + ": is the file being read"},
        {{"pack", path("text.txt"), "--exe", "-o", path("text.txt")}, path("text.txt") + ": is the file being read"},
        {{"pack", path("text.txt"), "-o", path("link-to-text")},
         path("link-to-text") + ": is a symbolic link; not followed, nothing written"},
        {{"extract", path("doc.sdx"), "-o", path("doc.sdx")}, path("doc.sdx") + ": is the file being read"},
        {{"extract", path("doc.sdx"), "-o", path("doc-again.sdx")}, path("doc-again.sdx") + ": is the file being read"},
        {{"pack", path("text.txt"), "-o", "/dev/full"}, "/dev/full: is a character device, not a regular file"},
        {{"extract", path("doc.sdx"), "-o", "/dev/full"}, "/dev/full: is a character device, not a regular file"},
        {{"pack", path("text.txt"), "--exe", "-o", "/dev/null"},
         "/dev/null: is a character device, not a regular file"},
        {{"pack", path("text.txt"), "-o", fifo}, fifo + ": is a FIFO, not a regular file"},
        {{"pack", path("text.txt"), "-o", dir_.string()}, dir_.string() + ": is a directory"},
        {{"extract", path("doc.sdx"), "-o", dir_.string()}, dir_.string() + ": is a directory"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args, hangGuard);
        EXPECT_EQ(r.exitCode, 2) << c.err;
        EXPECT_EQ(r.err, "selfdoc: " + c.err + (c.err.ends_with("being read") ? "; give another output" : "") + "\n");
    }
    EXPECT_EQ(readText(path("text.txt")), "one\ntwo\n");
    EXPECT_EQ(readBytes(path("doc.sdx")), document);
    EXPECT_TRUE(fs::is_symlink(path("link-to-text")));
    struct stat nullAfter {};
    ASSERT_EQ(::stat("/dev/null", &nullAfter), 0);
    EXPECT_EQ(nullAfter.st_mode, nullBefore.st_mode);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(FileSafety, AFailedWriteLeavesTheOldOutputWhole) {
    write("old.sdx", "the old output\n");
    // 4 blocks of 512 bytes: less than any self-displaying file. With SIGXFSZ ignored, the
    // write past the limit fails instead of ending the process.
    const std::string smallDisk = "ulimit -f 4; trap '' XFSZ; ";
    // Both kinds of output are tried on the same old file. If the first run damaged it, the check
    // inside the loop reports that before the second starts.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack", path("text.txt"), "-o", path("old.sdx")},
          std::vector<std::string>{"pack", path("text.txt"), "--exe", "-o", path("old.sdx")}}) {
        const Outcome r = run(args, smallDisk);
        // args[2] is "-o" in the first run and "--exe" in the second, which is enough to tell them
        // apart.
        EXPECT_EQ(r.exitCode, 2) << args[2];
        EXPECT_EQ(r.err, "selfdoc: " + path("old.sdx") +
                             ": cannot write: No space left on device (file size limit reached)\n");
        EXPECT_EQ(readText(path("old.sdx")), "the old output\n");
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
    // The two lines of text.txt extract to 10 bytes and would fit under the limit of 2048. This
    // text has 4097 bytes, so extracting it must run into the limit. It is packed without one, to
    // give a whole input.
    write("doc.txt", std::string(4096, 'x') + "\n");
    ASSERT_EQ(run({"pack", path("doc.txt"), "-o", path("big.sdx")}).exitCode, 0);
    const Outcome r = run({"extract", path("big.sdx"), "-o", path("old.sdx")}, smallDisk);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(readText(path("old.sdx")), "the old output\n");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(FileSafety, PastTheFileSizeLimitEveryWriterSaysTheDiskIsFull) {
    // 20 blocks of 512 bytes, and no trap: selfdoc and the document programs ignore SIGXFSZ
    // themselves.
    const std::string limit = "ulimit -f 20; ";
    std::string big;
    // A line is 38 characters and an LF, so 500 of them are 19500 bytes, or 20000 once extracted
    // with CR LF. Both exceed the 20 * 512 = 10240 bytes allowed below.
    for (int i = 0; i < 500; ++i) big += "a line of forty bytes to fill the text\n";
    write("big.txt", big);
    // Both inputs are packed before the limit applies, since they are larger than it themselves.
    ASSERT_EQ(run({"pack", path("big.txt"), "-o", path("big.sdx")}).exitCode, 0);
    ASSERT_EQ(run({"pack", path("big.txt"), "--exe", "-o", path("big-program")}).exitCode, 0);
    fs::create_directory(path("printed"));
    const std::string full = "No space left on device (file size limit reached)";
    struct Case {
        std::string command;
        std::string message;
    };
    const std::string selfdoc = std::string("'") + SELFDOC_BINARY + "'";
    // The cases cover a file made by pack or extract, redirected standard output, a printer file
    // made by play, and a document program that prints its own text. File names are relative, so
    // the commands count on running in dir_, and the messages repeat the names as typed.
    const std::vector<Case> cases = {
        {selfdoc + " pack big.txt -o out.sdx", "selfdoc: out.sdx: cannot write: " + full},
        {selfdoc + " pack big.txt --exe -o out", "selfdoc: out: cannot write: " + full},
        {selfdoc + " extract big.sdx -o out.txt", "selfdoc: out.txt: cannot write: " + full},
        {selfdoc + " extract big.sdx > out.txt", "selfdoc: standard output: cannot write: " + full},
        {selfdoc + " play big.sdx --dir printed --keys 'T \"LPT1\" Enter'",
         "selfdoc: printed/LPT1: cannot write: " + full},
        {"./big-program --text > out.txt", "big-program: standard output: cannot write: " + full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Written anew for each case, so the check after the run never depends on an earlier case.
        // The first case has this file as its output; for the others it is a bystander.
        write("out.sdx", "old");
        const Outcome r = shell(limit + c.command);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(readText(path("out.sdx")), "old");
        std::vector<std::string> hidden;
        // Searches subdirectories too, unlike leftovers, because the LPT1 case writes into
        // printed. Any name with a leading dot counts here.
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path().string());
        }
        EXPECT_EQ(hidden, std::vector<std::string>{}) << "temporary files left behind";
    }
}

TEST_F(FileSafety, AReplacedFileKeepsItsMode) {
    write("kept.sdx", "old\n");
    fs::permissions(path("kept.sdx"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run({"pack", path("text.txt"), "-o", path("kept.sdx")}).exitCode, 0);
    EXPECT_EQ(fs::status(path("kept.sdx")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readBytes(path("kept.sdx")), readBytes(path("doc.sdx")));

    // --exe adds the execute bits that the read bits allow, on the new file alone.
    ASSERT_EQ(run({"pack", path("text.txt"), "--exe", "-o", path("kept.sdx")}, "umask 022; ").exitCode, 0);
    EXPECT_EQ(fs::status(path("kept.sdx")).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_EQ(run({"pack", path("text.txt"), "--exe", "-o", path("new")}, "umask 022; ").exitCode, 0);
    EXPECT_EQ(fs::status(path("new")).permissions(), fs::perms::owner_all | fs::perms::group_read |
                                                         fs::perms::group_exec | fs::perms::others_read |
                                                         fs::perms::others_exec);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Another user's link in a shared directory (sticky, writable by all, as /tmp) names the
// output: no write lands on the file it points to, nor creates the one a dangling link names.
TEST_F(FileSafety, NoWriteFollowsALinkPlantedInASharedDirectory) {
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    write("victim", "the victim's file\n");
    std::string longText;
    for (int line = 0; line < 6000; ++line) longText += "line " + std::to_string(line) + " of a long text\n";
    write("long.txt", longText);
    const bool haveHtml = run({"html", path("doc.sdx"), "-o", path("page.html")}).exitCode == 0;
    struct Case {
        std::vector<std::string> args;
        std::string planted;  // the link's name in the shared directory
    };
    const auto in = [&](const std::string& name) { return (shared / name).string(); };
    std::vector<Case> cases = {
        {{"pack", path("text.txt"), "-o", in("out.sdx")}, "out.sdx"},
        {{"pack", path("text.txt"), "--exe", "-o", in("out")}, "out"},
        {{"pack", path("long.txt"), "--split", "-o", in("part.exe")}, "part02.exe"},
        {{"shot", path("doc.sdx"), "-o", in("shot.svg")}, "shot.svg"},
        {{"text", path("doc.sdx"), "-o", in("out.txt")}, "out.txt"},
        {{"extract", path("doc.sdx"), "-o", in("out.txt")}, "out.txt"},
    };
    if (haveHtml) cases.push_back({{"html", path("doc.sdx"), "-o", in("page.html")}, "page.html"});
    for (const bool dangling : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args[0] + " " + c.planted + (dangling ? " (dangling)" : ""));
            const std::string victim = dangling ? path("not-yet") : path("victim");
            fs::create_symlink(victim, in(c.planted));
            const Outcome r = run(c.args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_THAT(r.err, HasSubstr(in(c.planted) + ": is a symbolic link; not followed, nothing written"));
            EXPECT_EQ(readText(path("victim")), "the victim's file\n");
            EXPECT_FALSE(fs::exists(path("not-yet")));
            EXPECT_TRUE(fs::is_symlink(in(c.planted)));
            for (const auto& entry : fs::directory_iterator(shared)) {
                if (entry.path().filename() != c.planted) fs::remove(entry.path());
            }
            fs::remove(in(c.planted));
        }
    }
    // Without a link the same outputs are written, there and over what they wrote before.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const Outcome r = run(c.args);
            EXPECT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(in("part02.exe")));
    EXPECT_EQ(readText(path("victim")), "the victim's file\n");
}

}  // namespace
}  // namespace selfdoc
