/*
 * Checks the viewer program that stands before the text in a packed file: where its items lie,
 * their first values, its machine code at a few known points and the MZ header that starts it. The
 * fixture packs the base document and reads it back, so some tests look at the loaded segment and
 * others at the file's bytes, 0xC0 lower. The last tests change chosen bytes to see how comparing,
 * installing and reading treat them. The title and the DocumentHeader belong to the document; the
 * rest of the image belongs to the viewer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "package/document_package.hh"
#include "package/packer.hh"
#include "package/viewer_image.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using fixtures::bytesOf;

// A stretch of the image. Items with an empty value still take part in the check that the
// stretches join without gaps.
struct Item {
    const char* name;
    std::uint16_t address;
    Bytes value;  // empty: checked on its own below
    // Must stay below value: members are initialised in order of declaration, and this default
    // reads value. Items with an empty value have to give their size themselves.
    std::size_t size = value.size();
};

Bytes zeros(std::size_t n) { return Bytes(n, 0); }
Bytes text(std::string_view s) { return bytesOf(s); }
// Text, spaces and a closing NUL. The line-number prompt has 19 characters, so 61 spaces and the
// NUL make 81 bytes, which leads from 0x13BE to the next item at 0x140F.
Bytes padded(std::string_view s, std::size_t spaces) {
    Bytes out = bytesOf(s);
    out.insert(out.end(), spaces, ' ');
    out.push_back(0);
    return out;
}
// Low byte first, as the 8086 stores words: 0x03BA becomes BA 03.
Bytes words(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (const std::uint16_t v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return out;
}

// Every item of the image in address order, with its initial value in a file packed from
// "one\r\ntwo\r\nthree\r\n" with the title "T".
std::vector<Item> imageItems() {
    Bytes hotkeyAddresses;
    for (int slot = 0; slot < 20; ++slot) {
        // A slot takes 11 bytes: slot 0 lies at 0x0329, slot 1 at 0x0334. Twenty of them take 220
        // bytes and end at 0x0405, where the code starts.
        const Bytes w = words({static_cast<std::uint16_t>(0x0329 + 11 * slot)});
        hotkeyAddresses.insert(hotkeyAddresses.end(), w.begin(), w.end());
    }
    Bytes title = zeros(81);
    // A title of one character is centred at column (80 - 1) / 2 = 39.
    title[39] = 'T';
    return {
        {"startup code", 0x0100, {}, 14},
        {"notice", 0x010E, {}, 345},
        {"end-of-file mark", 0x0267, {0x1A}},
        {"press any key", 0x0268, text("\r\nPress any key to continue.......$")},
        {"wrong video mode", 0x028B, text("\aWrong video mode, cannot display text\r\n$")},
        {"hiddenMessageDecoded", 0x02B4, {0}},
        {"hidden message", 0x02B5, {}, 41},
        {"hidden message end", 0x02DE, {0}},
        {"videoSegment, crtStatusPort, directCellOffset", 0x02DF, words({0xB000, 0x03BA, 0})},
        {"flags", 0x02E5, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"hotkey keys", 0x02ED, Bytes(20, 0xFF)},
        {"hotkey target addresses", 0x0301, hotkeyAddresses},
        {"hotkey targets", 0x0329, zeros(220)},
        {"code before the auto-scroll direction", 0x0405, {}, 0x0B4B - 0x0405},
        {"auto-scroll direction", 0x0B4B, {0}},
        {"code before the DispatchTable", 0x0B4C, {}, 0x0C4F - 0x0B4C},
        {"DispatchTable", 0x0C4F, {}, 36},
        {"code after the DispatchTable", 0x0C73, {}, 0x1032 - 0x0C73},
        {"insertMode", 0x1032, {0}},
        {"code", 0x1033, {}, 431},
        {"zero", 0x11E2, zeros(4)},
        {"write-out prompt", 0x11E6,
         text("  If you want to write to a file enter the file name.\r\n"
              "  If you want to print the file enter LPT1 or LPT2\r\n\n  ENTER: $")},
        {"file-name field", 0x125C,
         [] {
             // The first byte is the field's capacity; the characters after it start out as zero.
             Bytes b = zeros(67);
             b[0] = 64;
             return b;
         }()},
        {"textAttribute", 0x129F, {0x1F}},
        {"status template", 0x12A0,
         text("Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 ")},
        {"spaces", 0x12F0, Bytes(39, ' ')},
        {"KeyTable",
         0x1317,
         {0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48, 0x14, 0x21, 0x2E, 0x31, 0x1F, 0x16, 0x00, 0x10, 0x00}},
        {"zero after the KeyTable", 0x1329, {0}},
        {"TitleBar", 0x132A, title},
        {"searchLength", 0x137B, words({0})},
        {"SearchField", 0x137D,
         [] {
             Bytes b = zeros(65);
             b[0] = 63;
             return b;
         }()},
        {"line-number prompt", 0x13BE, padded("\rEnter line number:", 61)},
        {"line-number field", 0x140F, {4, 0, 0, 0, 0, 0}},
        {"search prompt", 0x1415, padded("\rEnter string:", 66)},
        {"topLine, columnOffset, renderRow", 0x1466, zeros(6)},
        {"DocumentHeader", 0x146C, words({17, 4, 0x1A0E})},
        {"stack", 0x1472, zeros(1024)},
        {"saved stack", 0x1872, zeros(4)},
        {"zero", 0x1876, zeros(4)},
        {"command tail", 0x187A, zeros(129)},
        {"exec parameter block", 0x18FB, words({0, 0x187A, 0, 0x005C, 0, 0x006C, 0})},
        {"code", 0x1909, {}, 244},
    };
}

// Packs and reads the base document anew for each test, and keeps the file's bytes beside the
// package so that header and image can both be checked.
class ViewerImage : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = fixtures::brokenFilesBase();
        auto read = DocumentPackage::read(file_);
        // A fatal failure here keeps the test body from running, so the tests can use the package
        // without checking it again.
        ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
        package_.emplace(std::move(std::get<DocumentPackage>(read)));
    }
    // Copies n bytes from a load address, so that they can be compared with and printed like other
    // byte vectors.
    Bytes at(std::uint16_t address, std::size_t n) const {
        const auto bytes = package_->segment().from(address).first(n);
        return Bytes(bytes.begin(), bytes.end());
    }
    Bytes file_;
    // Empty until SetUp has read the file, as a package comes out of a successful read.
    std::optional<DocumentPackage> package_;
};

TEST_F(ViewerImage, HoldsEveryItemAtItsAddressWithItsInitialValue) {
    std::uint32_t next = 0x0100;
    for (const Item& item : imageItems()) {
        EXPECT_EQ(item.address, next) << item.name << ": a gap or an overlap before it";
        // Counts on from the item's stated address, not from the expected one, so a single gap is
        // reported once and does not carry on to the items after it.
        next = item.address + static_cast<std::uint32_t>(item.size);
        if (!item.value.empty()) {
            EXPECT_EQ(at(item.address, item.size), item.value) << item.name;
        }
    }
    // The image must end exactly where the text starts.
    EXPECT_EQ(next, 0x19FDu);
}

// mov sp,1870h; call main; mov ax,4C00h; int 21h; int 20h; the main routine stands in the
// first code region.
TEST_F(ViewerImage, StartupCodeSetsTheStackAndCallsTheViewer) {
    const Bytes startup = at(0x0100, 14);
    // The stack pointer is set to 0x1870, the last word but one of the area that ends at 0x1874,
    // and E8 opens the call. The two bytes after it are left out here because they depend on where
    // the main routine lies.
    EXPECT_EQ(Bytes(startup.begin(), startup.begin() + 4), (Bytes{0xBC, 0x70, 0x18, 0xE8}));
    EXPECT_EQ(Bytes(startup.begin() + 6, startup.end()), (Bytes{0xB8, 0x00, 0x4C, 0xCD, 0x21, 0xCD, 0x20, 0x00}));
    // A near call counts from the instruction after it. The call starts at 0x0103 and takes 3
    // bytes, so the base is 0x0106; the cast keeps the sum to 16 bits, as the processor does.
    const auto main = static_cast<std::uint16_t>(0x0106 + (startup[4] | startup[5] << 8));
    EXPECT_TRUE(main >= 0x0405 && main < 0x0B4B) << main;
}

// Each code region holds code from its start: no region is left empty.
TEST_F(ViewerImage, CodeRegionsHoldCode) {
    for (const std::uint16_t start : {0x0405, 0x0B4C, 0x0C73}) {
        const Bytes first = at(start, 4);
        EXPECT_NE(first, zeros(4)) << "region at " << start;
    }
}

TEST_F(ViewerImage, NoticeIsEightLinesEndingWithTheInstructions) {
    const Bytes notice = at(0x010E, 345);
    const std::string s(notice.begin(), notice.end());
    EXPECT_TRUE(
        s.ends_with("To view the contents of this file\r\nenter the name of the file from the DOS prompt.\r\n"));
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 8);
    EXPECT_EQ(s.find("\r\n\r\n"), std::string::npos);
    EXPECT_NE(s.find("selfdoc 1.0.0"), std::string::npos);
    // TYPE stops at the end-of-file mark and not before it.
    EXPECT_EQ(std::find(file_.begin(), file_.end(), 0x1A) - file_.begin(), 0x0267 - 0xC0);
}

TEST_F(ViewerImage, HiddenMessageIsStoredInverted) {
    std::string message;
    // ~ works on an int, and the cast keeps the low eight bits, which are the stored byte with its
    // bits flipped.
    for (const std::uint8_t b : at(0x02B5, 41)) message += static_cast<char>(~b);
    EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << message;
    EXPECT_NE(message.find("selfdoc"), std::string::npos) << message;
}

TEST_F(ViewerImage, DispatchTableNamesHandlersInsideTheCode) {
    std::set<std::uint16_t> handlers;
    for (int index = 0; index < 18; ++index) {
        // Entries are words, so the 18 of them fill the 36 bytes from 0x0C4F to 0x0C72.
        const std::uint16_t handler = package_->segment().word(static_cast<std::uint16_t>(0x0C4F + 2 * index));
        EXPECT_TRUE(handler >= 0x0405 && handler < 0x1032) << index;
        // The code range also spans the table itself and the byte at 0x0B4B, which are data; a
        // handler address there would run data as code.
        EXPECT_FALSE(handler >= 0x0C4F && handler < 0x0C73) << index;
        EXPECT_NE(handler, 0x0B4B) << index;
        handlers.insert(handler);
    }
    // 18 entries with 17 different addresses leave room for exactly one shared pair, which the
    // next check pins to entries 5 and 17.
    EXPECT_EQ(handlers.size(), 17u);  // Esc and Q share the quit handler
    EXPECT_EQ(package_->segment().word(0x0C4F + 2 * 5), package_->segment().word(0x0C4F + 2 * 17));
}

TEST_F(ViewerImage, MzHeaderHoldsTheConstantFields) {
    EXPECT_EQ(file_[0], 'M');
    EXPECT_EQ(file_[1], 'Z');
    const Bytes constant = words({0, 4});  // relocations, header paragraphs
    EXPECT_EQ(Bytes(file_.begin() + 6, file_.begin() + 10), constant);
    // In order: maximum extra paragraphs, SS, SP, checksum, IP, CS, relocation table offset and
    // overlay number. SS and CS are 0xFFF0, or -16 paragraphs: DOS adds the segment where the
    // image starts, 16 paragraphs after the program segment prefix, so both point to the prefix
    // and the image begins at offset 0x0100.
    EXPECT_EQ(Bytes(file_.begin() + 0x0C, file_.begin() + 0x1C),
              words({0xFFFF, 0xFFF0, 0x1870, 0, 0x0100, 0xFFF0, 0x0040, 0}));
    EXPECT_EQ(Bytes(file_.begin() + 0x1C, file_.begin() + 0x40), zeros(36));
}

TEST_F(ViewerImage, IsTheSameInEveryFileButTitleAndDocumentHeader) {
    // The other document differs in text length, line count and title, so a viewer byte that
    // depended on one of them would show up.
    auto other = packDocument(fixtures::syntheticText(30671, 787), bytesOf("Another title"));
    const Bytes& file = std::get<Bytes>(other);
    for (std::size_t offset = 0x40; offset < 0x193D; ++offset) {
        const std::size_t address = offset + 0xC0;
        // The title range covers the 80 columns and stops before the NUL at 0x137A, which must be
        // the same in both files.
        const bool perDocument = (address >= 0x132A && address < 0x137A) || (address >= 0x146C && address < 0x1472);
        if (!perDocument) {
            ASSERT_EQ(file[offset], file_[offset]) << "load address " << address;
        }
    }
}

// A file's image with the bytes at these load addresses changed, against our own.
std::vector<ImageItemDifference> differencesWith(const std::vector<std::uint16_t>& changed) {
    std::array<std::uint8_t, layout::imageSize> fileImage{};
    std::ranges::copy(viewerImage(), fileImage.begin());
    // A XOR with a value other than zero changes a byte whatever it held, so the address surely
    // differs. An address listed twice would change back.
    for (const std::uint16_t address : changed) fileImage[address - 0x0100] ^= 0x5A;
    return compareWithOwnImage(fileImage);
}

TEST(OwnViewerImage, ComparisonCountsEachConstantItemOnceAndLeavesThePerDocumentFieldsOut) {
    struct Case {
        // A vector, not an initializer_list: the list's array would end with the line that
        // builds the cases.
        std::vector<std::uint16_t> changed;
        std::vector<std::pair<std::string, std::uint32_t>> expected;
    };
    // Expected items stand in address order, whatever the order of the changes: 0x0C4F comes first
    // in its row, yet the item at 0x0B4B leads the result. Code changed in three separate regions
    // adds up to one "viewer code" item of 3 bytes. The addresses 0x1379 and 0x137A show the
    // border between the title, which is left out, and its terminator, which counts.
    const std::vector<Case> cases = {
        {{}, {}},
        {{0x132A, 0x1379, 0x146C, 0x1471}, {}},  // title and DocumentHeader
        {{0x0100}, {{"start-up code", 1}}},
        {{0x1317, 0x1328, 0x1329}, {{"KeyTable", 2}, {"zero fill", 1}}},
        {{0x137A}, {{"TitleBar terminator", 1}}},
        {{0x19FC, 0x0405, 0x1033}, {{"viewer code", 3}}},
        {{0x0C4F, 0x0B4B, 0x1032}, {{"auto-scroll direction", 1}, {"DispatchTable", 1}, {"insertMode", 1}}},
        {{0x125D, 0x11E6, 0x125C},
         {{"write-out prompt", 1}, {"write-out PromptField capacity", 1}, {"write-out PromptField characters", 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::uint32_t>> got;
        for (const ImageItemDifference& d : differencesWith(c.changed)) got.emplace_back(std::string(d.name), d.bytes);
        // The first row changes nothing, and front() on an empty vector is undefined, so 0 is
        // shown there.
        EXPECT_EQ(got, c.expected) << "first change at " << (c.changed.empty() ? 0 : c.changed.front());
    }
}

TEST(OwnViewerImage, InstallKeepsOnlyTheTitleAndTheDocumentHeader) {
    Segment segment;
    // The filler marks bytes that installing leaves alone. The counter is wider than an address,
    // as a 16-bit one would wrap to 0 before reaching the end of a 64 KB segment.
    for (std::uint32_t at = 0; at < layout::segmentSize; ++at) segment.setByte(static_cast<std::uint16_t>(at), 0xAA);
    installOwnViewerImage(segment);
    const auto own = viewerImage();
    for (std::uint32_t at = 0; at < layout::segmentSize; ++at) {
        const bool inImage = at >= 0x0100 && at < 0x19FD;
        const bool perDocument = (at >= 0x132A && at < 0x137A) || (at >= 0x146C && at < 0x1472);
        // Inside the image the viewer's byte is expected, while the document's fields and the
        // space around the image keep the filler. The image is indexed from 0x0100, so the range
        // is tested before it is read.
        const std::uint8_t expected = inImage && !perDocument ? own[at - 0x0100] : 0xAA;
        ASSERT_EQ(segment.byte(static_cast<std::uint16_t>(at)), expected) << "load address " << at;
    }
}

TEST(OwnViewerImage, ReaderRunsOurImageWithTheFilesTitleAndText) {
    Bytes file = fixtures::brokenFilesBase();
    // Addresses become file offsets by taking off 0xC0. Neither change touches a size or a
    // document field, so reading accepts the file.
    file[0x1317 - 0xC0 + 4] = 0x00;  // no Esc in the file's KeyTable
    file[0x125D - 0xC0] = '.';       // a name filled in
    auto read = DocumentPackage::read(file);
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
    const auto& package = std::get<DocumentPackage>(read);
    // The segment shows the viewer's own values, 0x01 for Esc and an empty name, and not the two
    // bytes changed in the file.
    EXPECT_EQ(package.segment().byte(0x1317 + 4), 0x01);
    EXPECT_EQ(package.segment().byte(0x125D), 0x00);
    EXPECT_EQ(package.title()[39], 'T');
    EXPECT_EQ(package.textLength(), 17);
    // The differences are kept in the package although the bytes were replaced. They come in
    // address order: 0x125D lies before the KeyTable at 0x1317, though it was changed second.
    ASSERT_EQ(package.foreignImage().size(), 2u);
    EXPECT_EQ(package.foreignImage()[0].name, "write-out PromptField characters");
    EXPECT_EQ(package.foreignImage()[1].name, "KeyTable");
}

}  // namespace
}  // namespace selfdoc
