// Writing the text out over files that exist already: the run directory is seeded before
// the viewer starts, which the golden screens cannot do.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "viewer_run_fixture.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using WriteOut = ViewerRunTest;

constexpr std::string_view text = "A short text\n~/F{with markup}\n";
constexpr std::string_view stored = "A short text\r\n~/F{with markup}\r\n";

void seed(const fs::path& path, const std::string& content, fs::perms remove = fs::perms::none,
          fs::perms add = fs::perms::none) {
    std::ofstream(path, std::ios::binary) << content;
    if (remove != fs::perms::none) fs::permissions(path, remove, fs::perm_options::remove);
    if (add != fs::perms::none) fs::permissions(path, add, fs::perm_options::add);
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(WriteOut, ALongerFileIsReplacedByTheText) {
    seed(directory / "OLD.TXT", std::string(5000, 'o'));
    EXPECT_EQ(play(text, "T \"OLD.TXT\" Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "OLD.TXT"), stored);
}

TEST_F(WriteOut, AFileThatCannotBeCreatedButOpensIsWrittenOverItsStart) {
    // A hidden file: creating it with attribute 0 is refused, opening it is not.
    const std::string old(100, 'h');
    seed(directory / "HIDDEN.TXT", old, fs::perms::none, fs::perms::others_exec);
    EXPECT_EQ(play(text, "T \"HIDDEN.TXT\" Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "HIDDEN.TXT"), std::string(stored) + old.substr(stored.size()));
}

TEST_F(WriteOut, AReadOnlyFileIsLeftAsItWas) {
    seed(directory / "RO.TXT", "kept", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    EXPECT_EQ(play(text, "T \"RO.TXT\" Enter"), RunEnd::waiting);
    EXPECT_EQ(contentOf(directory / "RO.TXT"), "kept");
    EXPECT_EQ(pc->openFileHandles(), 0u);
}

}  // namespace
}  // namespace selfdoc
