// Document programs as their readers run them: made by `selfdoc pack --exe`, the document in
// the program's own data, so that ELF tools keep it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program/executable_package.hh"
#include "program/viewer_program.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

// Packs one small UTF-8 text into an executable before each test, then runs that executable
// through a shell and compares its exit code, output and error text with exact strings. Later
// tests copy the program's bytes, alter them at offsets found from the document slot, and write
// the result out as a new file. Such files are both run directly and given to the selfdoc tool, so
// the two readers of a slot are held to the same answer. Every test depends on the pack in the
// set-up having succeeded.
class DocumentProgram : public SelfdocBinaryTest {
protected:
    // The fatal assertion matters here: when packing fails, GoogleTest skips the test body, so no
    // test goes on to run a program that was never made.
    void SetUp() override {
        SelfdocBinaryTest::SetUp();
        write("notes.txt", "Caf\xC3\xA9 \xE2\x96\x91 notes\nsecond line\n");
        const Outcome made = run({"pack", "--exe", path("notes.txt"), "-o", path("notes"), "--title", "Men\xC3\xBC"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
};

// The input had bare LF line ends; extracting gives CR LF, because the packed document holds its
// lines that way.
constexpr const char* utf8Text = "Caf\xC3\xA9 \xE2\x96\x91 notes\r\nsecond line\r\n";
// Piped, the text reads as on the screen: LF line ends.
constexpr const char* readableText = "Caf\xC3\xA9 \xE2\x96\x91 notes\nsecond line\n";

TEST_F(DocumentProgram, PipedItPrintsItsTextAndStrippedItStillDoes) {
    Outcome r = shell("./notes | cat");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readableText);
    // Each round copies the untouched program again, so each tool strips a full program and not
    // the result of the one before.
    for (const char* strip : {"strip", "strip --strip-all", "objcopy --strip-all"}) {
        ASSERT_EQ(shell(std::string("cp notes stripped && ") + strip + " stripped").exitCode, 0) << strip;
        // A redirect instead of a pipe: the output is still no terminal, and the exit code is the
        // program's own, not that of a last command in a pipe.
        r = shell("./stripped > text");
        EXPECT_EQ(r.exitCode, 0) << strip << r.err;
        EXPECT_EQ(readText(path("text")), readableText) << strip;
        EXPECT_EQ(run({"extract", path("stripped"), "--utf8"}).out, utf8Text) << strip;
    }
    // Asked for with --text, the document comes out in its code page bytes, 0x82 for the accented
    // letter and 0xB0 for the shade, with CR LF kept even though nothing is a terminal.
    EXPECT_EQ(shell("./notes --text").out, "Caf\x82 \xB0 notes\r\nsecond line\r\n");
}

TEST_F(DocumentProgram, SpeaksUnderItsOwnNameInUtf8) {
    // Renaming after packing shows that the name in the messages comes from how the program is
    // called, while the title was stored by pack.
    ASSERT_EQ(shell("mv notes my-notes").exitCode, 0);
    Outcome r = shell("./my-notes --help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("my-notes is a self-displaying document: \"Men\xC3\xBC\""), std::string::npos) << r.out;
    r = shell("./my-notes --bogus");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "my-notes: unknown option --bogus\nTry 'my-notes --help'.\n");
    EXPECT_EQ(shell("./my-notes --version").out, "my-notes (selfdoc 1.0.0)\n");
}

// "--" ends the options: a word after it is never taken as one (the program takes no file,
// so it is refused), and "--" alone changes nothing.
TEST_F(DocumentProgram, TakesNoOptionAfterTheEndOfTheOptions) {
    for (const char* after : {"--text", "--allow-commands", "notes.txt"}) {
        const Outcome r = shell(std::string("./notes -- ") + after);
        EXPECT_EQ(r.exitCode, 2) << after;
        EXPECT_EQ(r.out, "") << after;
        EXPECT_EQ(r.err, std::string("notes: takes no FILE, not '") + after + "'\nTry 'notes --help'.\n");
    }
    EXPECT_EQ(shell("./notes --text --").out, "Caf\x82 \xB0 notes\r\nsecond line\r\n");
    EXPECT_EQ(shell("./notes -- | cat").out, readableText);
}

TEST_F(DocumentProgram, ADamagedDocumentSaysSo) {
    const auto program = readBytes(path("notes"));
    const std::size_t slot = *documentSlotOffset(program);
    // The trailer is the last part of the slot: eight bytes of document length, lowest byte first,
    // then the mark that the first row below spoils.
    const std::size_t trailer = slot + documentSlotSize - executableTrailerSize;
    auto setLength = [&](std::vector<std::uint8_t>& bytes, std::uint64_t length) {
        // A length of 1000, which is 0x3E8, is written as E8 03 and six zero bytes.
        for (std::size_t i = 0; i < 8; ++i) bytes[trailer + i] = static_cast<std::uint8_t>(length >> (8 * i));
    };
    const struct {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    } table[] = {
        {"a bad mark", [&](auto& bytes) { bytes[trailer + 8] = 'X'; }},
        {"a length past the limit", [&](auto& bytes) { setLength(bytes, 65345); }},
        {"cut: shorter than its header says", [&](auto& bytes) { setLength(bytes, 1000); }},
        {"no MZ signature", [&](auto& bytes) { bytes[slot] = 'X'; }},
    };
    for (const auto& row : table) {
        // A fresh copy for each row, so that one kind of damage is tested at a time.
        auto damaged = program;
        row.damage(damaged);
        write("damaged", damaged);
        ASSERT_EQ(shell("chmod +x damaged").exitCode, 0);
        const Outcome r = shell("./damaged");
        EXPECT_EQ(r.exitCode, 2) << row.name;
        EXPECT_EQ(r.err, "damaged: the document in this file is damaged\n") << row.name;
        EXPECT_EQ(r.out, "") << row.name;
        EXPECT_EQ(run({"info", path("damaged")}).exitCode, 2) << row.name;
    }
    // Read by selfdoc, a program whose slot's section header was altered is damaged too.
    auto resized = program;
    // The ELF64 header holds the file offset of the section header table in the eight bytes at
    // 0x28. They are little-endian, so the loop starts at the highest byte and shifts the others
    // in behind it.
    const std::size_t headers = [&] {
        std::uint64_t n = 0;
        for (int i = 8; i-- > 0;) n = n << 8 | resized[0x28 + static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(n);
    }();
    // Section headers are 64 bytes each, with the section's file offset at 0x18 and its size at
    // 0x20. The slot's header is the one whose offset equals the slot's.
    for (std::size_t at = headers; at + 64 <= resized.size(); at += 64) {
        std::uint64_t offset = 0;
        for (int i = 8; i-- > 0;) offset = offset << 8 | resized[at + 0x18 + static_cast<std::size_t>(i)];
        if (offset == slot) {
            // Flipping one bit changes the size by 16 up or down and leaves the slot's own bytes
            // as they were.
            resized[at + 0x20] ^= 0x10;  // the size
            break;
        }
    }
    write("resized", resized);
    const Outcome info = run({"info", path("resized")});
    EXPECT_EQ(info.exitCode, 2);
    EXPECT_EQ(info.err, "selfdoc: " + path("resized") + ": the document in this file is damaged\n");

    // The viewer program as built carries no document and says so.
    write("viewer", viewerProgram());
    ASSERT_EQ(shell("chmod +x viewer").exitCode, 0);
    const Outcome r = shell("./viewer");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "viewer: this viewer program carries no document; 'selfdoc pack --exe' makes one that does\n");
}

// A twin of a document program: the section header of its slot points at a second slot,
// appended, that holds a harmless document, while the loader maps the first.
TEST_F(DocumentProgram, TheToolsReadTheSlotThatRunsAndNameATwin) {
    // The command in this text makes the two documents tell apart: a count of one program run
    // below can only come from this slot.
    write("runs.txt", "the text that runs ~/X{echo hi}\n");
    write("harmless.txt", "a harmless text\n");
    for (const char* name : {"runs", "harmless"}) {
        const Outcome made = run({"pack", "--exe", path(std::string(name) + ".txt"), "-o", path(name)});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    auto twin = readBytes(path("runs"));
    const auto harmless = readBytes(path("harmless"));
    const std::size_t slot = *documentSlotOffset(twin);
    auto little = [&](std::size_t at) {
        std::uint64_t n = 0;
        for (int i = 8; i-- > 0;) n = n << 8 | twin[at + static_cast<std::size_t>(i)];
        return n;
    };
    bool pointed = false;
    for (std::size_t at = little(0x28); at + 64 <= twin.size() && !pointed; at += 64) {
        if (little(at + 0x18) != slot) continue;
        // The new offset is the file's present size, which is where the second slot will begin.
        // This must be done before the insert, which changes that size.
        for (std::size_t i = 0; i < 8; ++i) twin[at + 0x18 + i] = static_cast<std::uint8_t>(twin.size() >> (8 * i));
        pointed = true;
    }
    // Without a redirected header the file would be no twin, and the checks below would pass
    // without testing the choice between slots.
    ASSERT_TRUE(pointed);
    // The slot offset found in one program is used for the other as well, which relies on pack
    // placing the slot at the same offset in both.
    twin.insert(twin.end(), harmless.begin() + static_cast<std::ptrdiff_t>(slot),
                harmless.begin() + static_cast<std::ptrdiff_t>(slot + documentSlotSize));
    write("twin", twin);
    ASSERT_EQ(shell("chmod +x twin").exitCode, 0);

    const std::string runsText = "the text that runs ~/X{echo hi}\r\n";
    EXPECT_EQ(shell("./twin --text").out, runsText);  // what the program itself shows
    EXPECT_EQ(run({"extract", path("twin")}).out, runsText);
    // The text command gives the words as read: the markup is gone, and so is the space before it.
    EXPECT_EQ(run({"text", path("twin")}).out, "the text that runs\n");
    const Outcome info = run({"info", path("twin")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("programs run          1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nprogram: its bytes outside the document slot differ from selfdoc's own viewer "
                            "program"),
              std::string::npos)
        << info.out;
    const Outcome check = run({"check", "--no-run", path("twin")});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find(": warning: the program: its bytes outside the document slot differ"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("[foreign-program]"), std::string::npos) << check.out;

    // The program as pack made it is selfdoc's own: nothing said.
    EXPECT_EQ(run({"info", path("runs")}).out.find("\nprogram:"), std::string::npos);
    // The exact output also shows that a program straight from pack does not raise the
    // foreign-program warning.
    EXPECT_EQ(run({"check", "--no-run", path("harmless")}).out, path("harmless") + ": no findings\n");
}

}  // namespace
}  // namespace selfdoc
