/*
 * Reads packed files from memory and checks both outcomes: a damaged file is refused with one
 * exact message, and a sound one becomes a package whose segment, header fields and line starts
 * can be queried. The damaged files are made afresh from one small base document, which also
 * serves as the sound file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "package/document_package.hh"
#include "package/packer.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::BrokenFile;
using fixtures::Bytes;

class BrokenFileRead : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFileRead, IsRefusedWithItsReason) {
    Bytes file = fixtures::brokenFilesBase();
    // The change is made to a fresh copy, so one case cannot affect another.
    GetParam().breakIt(file);
    auto read = DocumentPackage::read(file);
    // This has to stop the test, because taking the error out of an accepted result would throw.
    ASSERT_TRUE(std::holds_alternative<PackageError>(read)) << "accepted";
    EXPECT_EQ(std::get<PackageError>(read).message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Layout, BrokenFileRead, ::testing::ValuesIn(fixtures::brokenFiles()),
                         [](const auto& info) { return info.param.name; });

TEST(DocumentPackageRead, LoadsTheImageAtItsLoadAddresses) {
    const Bytes file = fixtures::brokenFilesBase();
    auto read = DocumentPackage::read(file);
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
    const auto& package = std::get<DocumentPackage>(read);
    // The segment can be compared with the file's own bytes because the file was packed with the
    // same viewer image that reading installs.
    const auto segment = package.segment().all();
    // Byte at file offset f lies at load address f + 0xC0, from the image on; the rest is zero.
    EXPECT_TRUE(std::equal(file.begin() + 0x40, file.end(), segment.begin() + 0x100));
    EXPECT_TRUE(std::all_of(segment.begin() + 0x100 + (file.size() - 0x40), segment.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // CD 20 is the int 20h instruction that DOS puts at the start of the program segment prefix.
    EXPECT_EQ(segment[0], 0xCD);
    EXPECT_EQ(segment[1], 0x20);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 0x40, package.mzHeader().begin()));
    EXPECT_EQ(package.fileSize(), 6486u);
    EXPECT_EQ(package.textLength(), 17);
    EXPECT_EQ(package.entryCount(), 4);
    EXPECT_EQ(package.lineTableAddress(), 0x1A0E);
    // The lines take 5, 5 and 7 bytes with their CR LF, which gives the steps to 0x1A02, 0x1A07
    // and 0x1A0E. The last entry is the end of the text, where the table itself begins.
    EXPECT_EQ(package.lineStart(0), 0x19FD);
    EXPECT_EQ(package.lineStart(1), 0x1A02);
    EXPECT_EQ(package.lineStart(2), 0x1A07);
    EXPECT_EQ(package.lineStart(3), 0x1A0E);
}

TEST(DocumentPackageRead, AcceptsTheEmptyDocument) {
    auto packed = packDocument({}, {});
    auto read = DocumentPackage::read(std::get<Bytes>(packed));
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
    const auto& package = std::get<DocumentPackage>(read);
    EXPECT_EQ(package.fileSize(), 6463u);
    EXPECT_EQ(package.entryCount(), 1);
    EXPECT_EQ(package.lineTableAddress(), 0x19FD);
    EXPECT_EQ(package.lineStart(0), 0x19FD);
}

}  // namespace
}  // namespace selfdoc
