// Writing the text out over files that exist already: the run directory is seeded before
// the viewer starts, which the golden screens cannot do.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/forwarding_pc.hh"
#include "viewer_run_fixture.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using WriteOut = ViewerRunTest;

// The viewer gets bare line feeds and must write CR LF, with the markup kept as typed. The 30
// bytes of text thus become 32 in the file, and the tests compare against that form byte for byte.
constexpr std::string_view text = "A short text\n~/F{with markup}\n";
constexpr std::string_view stored = "A short text\r\n~/F{with markup}\r\n";

// The temporary stream closes at the end of its statement, so the content is on disk before the
// permissions change. With the default of none, both permission steps are skipped.
void seed(const fs::path& path, const std::string& content, fs::perms remove = fs::perms::none,
          fs::perms add = fs::perms::none) {
    std::ofstream(path, std::ios::binary) << content;
    if (remove != fs::perms::none) fs::permissions(path, remove, fs::perm_options::remove);
    if (add != fs::perms::none) fs::permissions(path, add, fs::perm_options::add);
}

// Binary mode keeps the carriage returns visible to the comparison. A file that cannot be opened
// reads as an empty string.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(WriteOut, ALongerFileIsReplacedByTheText) {
    // 5000 bytes against 32: if the old file were not cut off, its tail would show up in the
    // comparison.
    seed(directory / "OLD.TXT", std::string(5000, 'o'));
    EXPECT_EQ(play(text, "T \"OLD.TXT\" Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "OLD.TXT"), stored);
}

// A PC whose DOS refuses every creation, as DOS refuses one over a hidden file.
class CreationRefused final : public ForwardingPc {
public:
    using ForwardingPc::ForwardingPc;
    std::optional<FileHandle> createFile(std::span<const std::uint8_t>, std::uint16_t) override { return std::nullopt; }
};

TEST_F(WriteOut, AFileThatCannotBeCreatedButOpensIsWrittenOverItsStart) {
    const std::string old(100, 'h');
    seed(directory / "HIDDEN.TXT", old);
    script("T \"HIDDEN.TXT\" Enter");
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packDocument(bytes(text), bytes("Test"))));
    // This is a reference into read, which must therefore outlive the run below.
    DocumentPackage& document = std::get<DocumentPackage>(read);
    CreationRefused refusing(*pc);
    // The virtual PC runs the program, but the viewer is handed the refusing wrapper in place of
    // the lambda's own argument, so its file creations fail while other calls pass through.
    EXPECT_EQ(pc->run([&](Pc&) { return startViewer(refusing, document); }), RunEnd::waiting);
    // The first 32 bytes are the new text, and the remaining 68 of the old 100 stay.
    EXPECT_EQ(contentOf(directory / "HIDDEN.TXT"), std::string(stored) + old.substr(stored.size()));
}

TEST_F(WriteOut, AnExecutableFileIsReplacedByTheTextAloneAndKept) {
    const std::string old(100, 's');
    seed(directory / "BUILD.SH", old, fs::perms::none,
         fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // The name is typed in lower case, yet must reach the upper-case file.
    EXPECT_EQ(play(text, "T \"build.sh\" Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "BUILD.SH"), stored);
    EXPECT_EQ(contentOf(directory / "BUILD.SH~"), old);
    // The text does not become a program; the kept file still is one.
    EXPECT_EQ(fs::status(directory / "BUILD.SH").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_NE(fs::status(directory / "BUILD.SH~").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(WriteOut, EveryReplacedFileIsKept) {
    seed(directory / "NOTES.TXT", "first");
    seed(directory / "NOTES.TXT~", "older");
    seed(directory / "NOTES.TXT.~1~", "oldest");
    // The second T is confirmed without typing a name and writes the same file again. The first
    // write moves "first" to NOTES.TXT~ and "older" to number 2; the second moves "first" on to
    // number 3.
    EXPECT_EQ(play(text, "T \"NOTES.TXT\" Enter T Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "NOTES.TXT"), stored);
    // Newest first: NAME~, then the numbered ones from the highest number down.
    EXPECT_EQ(contentOf(directory / "NOTES.TXT~"), stored);
    EXPECT_EQ(contentOf(directory / "NOTES.TXT.~3~"), "first");
    EXPECT_EQ(contentOf(directory / "NOTES.TXT.~2~"), "older");
    EXPECT_EQ(contentOf(directory / "NOTES.TXT.~1~"), "oldest");
    // The file and its four kept predecessors, with nothing else left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 5);
}

TEST_F(WriteOut, AReadOnlyFileIsLeftAsItWas) {
    seed(directory / "RO.TXT", "kept", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    EXPECT_EQ(play(text, "T \"RO.TXT\" Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "RO.TXT"), "kept");
    // The refused write must not leave a handle open.
    EXPECT_EQ(pc->openFileHandles(), 0u);
}

}  // namespace
}  // namespace selfdoc
