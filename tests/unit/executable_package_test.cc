#include "cli/executable_package.hh"

#include <gtest/gtest.h>

#include <vector>

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t fill) { return std::vector<std::uint8_t>(n, fill); }

TEST(ExecutablePackage, JoinThenSplitGivesBothPartsBack) {
    const auto program = bytes(1000, 0x7F);
    const auto package = bytes(6463, 0x4D);
    const auto joined = joinExecutable(program, package);
    const auto found = appendedPackage(joined);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::vector<std::uint8_t>(found->begin(), found->end()), package);
    const auto viewer = programPart(joined);
    EXPECT_EQ(std::vector<std::uint8_t>(viewer.begin(), viewer.end()), program);
    // Packing an executable that already carries a document replaces the document.
    const auto again = joinExecutable(programPart(joined), bytes(7000, 0x5A));
    EXPECT_EQ(programPart(again).size(), program.size());
}

TEST(ExecutablePackage, TrailersThatCannotHoldAFileMarkNone) {
    auto withTrailer = [](std::uint64_t length, std::size_t before) {
        auto file = bytes(before, 1);
        for (int i = 0; i < 8; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        for (char c : std::string("SDOCPKG1")) file.push_back(static_cast<std::uint8_t>(c));
        return file;
    };
    EXPECT_FALSE(appendedPackage(withTrailer(0, 100)));                  // empty
    EXPECT_FALSE(appendedPackage(withTrailer(101, 100)));                // longer than the file
    EXPECT_FALSE(appendedPackage(withTrailer(70000, 80000)));            // larger than any package
    EXPECT_FALSE(appendedPackage(withTrailer(~std::uint64_t{0}, 100)));  // wraps
    EXPECT_TRUE(appendedPackage(withTrailer(100, 100)));
    EXPECT_FALSE(appendedPackage(bytes(15, 0)));
    auto noMark = withTrailer(10, 100);
    noMark.back() = '2';
    EXPECT_FALSE(appendedPackage(noMark));
    EXPECT_EQ(programPart(noMark).size(), noMark.size());
}

}  // namespace
}  // namespace selfdoc
