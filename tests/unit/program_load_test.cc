// What DOS does to the segment as it starts a file, done once for both engines: the prefix,
// and the loader's push below the initial stack pointer, which files selfdoc packs take in
// the image's own stack and files made elsewhere may take on their last document bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "authoring/dos_load_damage.hh"
#include "package/document_package.hh"
#include "package/mz_header.hh"
#include "package/packer.hh"
#include "package/program_load.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using ::testing::HasSubstr;

constexpr std::size_t lines = 100;

// A packed file of `fileSize` bytes in 100 lines.
Bytes packedOfSize(std::size_t fileSize) {
    const std::size_t textLength = fileSize - layout::fileSizeWithoutText - 2 * (lines + 1);
    auto packed = packDocument(fixtures::syntheticText(textLength, lines), fixtures::bytesOf("Load"));
    return std::get<Bytes>(packed);
}

DocumentPackage readFile(const Bytes& file) { return std::get<DocumentPackage>(DocumentPackage::read(file)); }

// As another packer makes it: the stack pointer at the end of the segment.
Bytes madeElsewhere(Bytes file) {
    fixtures::setWord(file, mz::stackPointer, 0xFFFE);
    return file;
}

TEST(ProgramLoad, PrefixIsLaidOutAsDosLaysIt) {
    Segment segment;
    for (std::uint32_t at = 0; at < programPrefixSize; ++at) segment.setByte(static_cast<layout::Address>(at), 0xAA);
    writeProgramPrefix(segment, 0x2340);
    EXPECT_EQ(segment.word(0x00), 0x20CD);  // INT 20h
    EXPECT_EQ(segment.word(0x02), 0x3340);  // the segment past the program's 64 KB
    EXPECT_EQ(segment.word(0x2C), 0x3340);  // the environment right above
    EXPECT_EQ(segment.byte(0x18), 0x01);
    EXPECT_EQ(segment.byte(0x1C), 0x02);
    EXPECT_EQ(segment.byte(0x1D), 0xFF);
    EXPECT_EQ(segment.word(0x32), 20);
    EXPECT_EQ(segment.word(0x34), 0x0018);
    EXPECT_EQ(segment.word(0x36), 0x2340);
    EXPECT_EQ(segment.byte(0x52), 0xCB);
    EXPECT_EQ(segment.byte(0x5D), ' ');
    EXPECT_EQ(segment.byte(0x77), ' ');
    EXPECT_EQ(segment.byte(0x78), 0x00);  // nothing of what stood there before is left
    EXPECT_EQ(segment.byte(0x81), 0x0D);
    EXPECT_EQ(segment.byte(0xFF), 0x00);
}

TEST(ProgramLoad, FilesWePackTakeTheLoadersPushInTheImageStack) {
    const Bytes file = packedOfSize(layout::maxFileSize);
    ASSERT_EQ(fixtures::wordAt(file, mz::stackPointer), layout::stackTop);
    DocumentPackage package = readFile(file);
    loadProgram(package.segment(), package.mzHeader(), 0x0F00);
    EXPECT_EQ(package.segment().word(layout::stackTop - 4), 0x0100);  // the entry, 0F00:0100
    EXPECT_EQ(package.segment().word(layout::stackTop - 2), 0x0F00);
    // The text and the LineTable, up to the last byte of the segment, are the file's.
    const auto loaded = package.segment().from(layout::textStart);
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), file.begin() + layout::textStart - layout::loadBias));
    EXPECT_FALSE(dosLoadDamage(package));
}

TEST(ProgramLoad, FileMadeElsewhereLosesWhatLiesBelowItsStackPointer) {
    DocumentPackage package = readFile(madeElsewhere(packedOfSize(layout::maxFileSize)));
    const std::uint16_t lastLineEntry = package.lineTableAddress() + 2 * (lines - 1);
    ASSERT_EQ(lastLineEntry, 0xFFFC);
    loadProgram(package.segment(), package.mzHeader(), 0x0192);
    EXPECT_EQ(package.segment().word(0xFFFA), 0x0100);
    EXPECT_EQ(package.lineStart(lines - 1), 0x0192);  // line 100 now starts in the image
    EXPECT_EQ(package.segment().word(0xFFFE), 0x0000 + layout::textStart + package.textLength());
}

struct DamageCase {
    std::size_t fileSize;
    std::string named;  // empty: nothing lost
};

TEST(ProgramLoad, InfoAndCheckNameTheLinesDosOverwrites) {
    // With 100 lines, the last entries are those of lines 99 and 100 and the end of the text;
    // the end alone bounds the lines and shows nothing.
    const DamageCase cases[] = {
        {layout::maxFileSize - 4, ""},
        {layout::maxFileSize - 3, "bytes of line 100 and the end of the text,"},
        {layout::maxFileSize - 2, "bytes of line 100 and the end of the text,"},
        {layout::maxFileSize, "bytes of lines 99 to 100,"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.fileSize);
        const auto damage = dosLoadDamage(readFile(madeElsewhere(packedOfSize(c.fileSize))));
        if (c.named.empty()) {
            EXPECT_FALSE(damage);
            continue;
        }
        ASSERT_TRUE(damage);
        EXPECT_THAT(damage->message, HasSubstr(c.named));
        EXPECT_THAT(damage->message, HasSubstr("0xFFFA to 0xFFFD, just below the initial stack pointer 0xFFFE"));
    }
}

}  // namespace
}  // namespace selfdoc
