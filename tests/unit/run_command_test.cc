// Running a command: the memory kept for the viewer, the interpreter found in the
// environment, and what "~/X" hands to DOS.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "package/layout.hh"
#include "pc/dos_environment.hh"
#include "tools/run_command.hh"
#include "viewer_run_fixture.hh"

namespace selfdoc {
namespace {

struct KeptCase {
    std::uint32_t textLength;
    std::uint32_t entryCount;
    std::uint16_t paragraphs;
};

TEST(KeptParagraphs, ThePackageRoundedUpToAWholeParagraphWithoutWrapping) {
    // The package ends at 0x19FD + textLength + 2 * entryCount.
    const std::vector<KeptCase> cases = {
        {0, 1, (0x19FD + 2 + 15) / 16},             // 0x19FF: 0x1A0 paragraphs
        {1, 1, 0x1A0},                              // 0x1A00 exactly
        {2, 1, 0x1A1},                              // one byte into the next paragraph
        {0xFFF0 - 0x19FD - 2, 1, 0xFFF},            // ends at 0xFFF0: 4095 paragraphs
        {0xFFF1 - 0x19FD - 2, 1, 0x1000},           // in the last 16 bytes of the segment
        {0x10000 - 0x19FD - 2 * 200, 200, 0x1000},  // up to the segment's very end
    };
    for (const KeptCase& c : cases) {
        EXPECT_EQ(keptParagraphs(static_cast<std::uint16_t>(c.textLength), static_cast<std::uint16_t>(c.entryCount)),
                  c.paragraphs)
            << "text " << c.textLength << ", entries " << c.entryCount;
    }
}

struct ComspecCase {
    const char* name;
    std::string block;  // NUL-terminated strings and the closing NUL
    std::optional<std::string> path;
};

std::string padding(std::size_t bytes) {
    // One variable taking exactly `bytes` bytes with its NUL.
    return "PAD=" + std::string(bytes - 5, 'x') + std::string(1, '\0');
}

using namespace std::string_literals;

TEST(FindComspec, TheValueAfterTheFirstEqualsSignThatCOMSPECPrecedes) {
    const std::vector<ComspecCase> cases = {
        {"alone", "COMSPEC=C:\\COMMAND.COM\0\0"s, "C:\\COMMAND.COM"},
        {"after other variables", "PATH=C:\\DOS;C:\\\0PROMPT=$P$G\0COMSPEC=C:\\4DOS.COM\0\0"s, "C:\\4DOS.COM"},
        {"a name ending in COMSPEC comes first", "MYCOMSPEC=A:\\X.COM\0COMSPEC=C:\\COMMAND.COM\0\0"s, "A:\\X.COM"},
        {"in a value", "NOTE=COMSPEC=B:\\Y.COM\0COMSPEC=C:\\COMMAND.COM\0\0"s, "B:\\Y.COM"},
        {"small letters", "comspec=C:\\COMMAND.COM\0\0"s, std::nullopt},
        {"no equals sign", "COMSPEC\0\0"s, std::nullopt},
        {"an empty value", "COMSPEC=\0\0"s, ""},
        {"none", "PATH=C:\\\0\0"s, std::nullopt},
        {"an empty block", "\0"s, std::nullopt},
        {"equals sign at byte 254", padding(247) + "COMSPEC=C:\\C.COM\0\0"s, "C:\\C.COM"},
        {"beyond the first 255 bytes", padding(300) + "COMSPEC=C:\\C.COM\0\0"s, "C:\\C.COM"},
        {"within 255 bytes before one beyond", padding(100) + "XCOMSPEC=A:\\\0"s + padding(300) + "COMSPEC=C:\\\0\0"s,
         "A:\\"},
        {"the block ends without NUL", "COMSPEC=C:\\CMD"s, "C:\\CMD"},
    };
    for (const ComspecCase& c : cases) {
        const std::vector<std::uint8_t> block(c.block.begin(), c.block.end());
        const auto found = findComspec(block);
        ASSERT_EQ(found.has_value(), c.path.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(std::string(found->begin(), found->end()), *c.path) << c.name;
        }
    }
}

using RunCommand = ViewerRunTest;

TEST_F(RunCommand, APackageEndingInTheLastSixteenBytesKeepsTheWholeSegment) {
    // Two lines, stored with CR LF, and three LineTable entries: the package ends at 0xFFF8.
    const std::string first = "~/X{ver}";
    const std::size_t filler = 0xFFF8 - layout::textStart - (first.size() + 2) - 2 - 2 * 3;
    pc->setEnvironmentBlock(bytes("COMSPEC=C:\\COMMAND.COM\0\0"s));
    EXPECT_EQ(play(first + "\n" + std::string(filler, 'y') + "\n", "a"), RunEnd::waiting);
    ASSERT_EQ(layout::textStart + package->textLength() + 2u * package->entryCount(), 0xFFF8u);
    // The command ran twice: after the key, the top shows it again.
    EXPECT_EQ(pc->memoryResizes(), (std::vector<std::uint16_t>{0x1000, 0x1000}));
    ASSERT_EQ(pc->executions().size(), 2u);
}

}  // namespace
}  // namespace selfdoc
