#include "package/viewer_image.hh"

#include <algorithm>
#include <array>
#include <string_view>

namespace selfdoc {
namespace {

using layout::Address;

// mov sp,1870h; mov ax,4C00h; int 21h; int 20h. Our image carries no viewer code: run under
// DOS the file ends at once with exit code 0; selfdoc itself runs the viewer.
constexpr std::array<std::uint8_t, 14> startupStub = {0xBC, 0x70, 0x18, 0xB8, 0x00, 0x4C, 0xCD,
                                                      0x21, 0xCD, 0x20, 0x90, 0x90, 0x90, 0x90};

// Six lines of our own, then the two instruction lines that TYPE shows last.
constexpr std::string_view noticeText =
    "selfdoc 1.0.0, a self-displaying document\r\n"
    "This DOS program carries a text and the\r\n"
    "viewer that shows it. The text belongs to\r\n"
    "its author, the viewer to selfdoc's team.\r\n"
    "Copy and pass this file on freely, whole\r\n"
    "and unchanged. selfdoc is shared as C++ source.\r\n"
    "To view the contents of this file\r\n"
    "enter the name of the file from the DOS prompt.\r\n";
constexpr std::string_view pressAnyKeyText = "\r\nPress any key to continue.......$";
constexpr std::string_view wrongVideoModeText = "\aWrong video mode, cannot display text\r\n$";
constexpr std::string_view hiddenMessageText = "You found it: selfdoc 1.0.0, made in C++.";
constexpr std::string_view writeOutPromptText =
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n  ENTER: $";
constexpr std::string_view statusTemplate =
    "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 ";
constexpr std::string_view lineNumberPromptText = "\rEnter line number:";
constexpr std::string_view searchPromptText = "\rEnter string:";
constexpr std::array<std::uint8_t, 18> keyTableCodes = {0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48,
                                                        0x14, 0x21, 0x2E, 0x31, 0x1F, 0x16, 0x00, 0x10, 0x00};

// The handler addresses by dispatch index. They are our own choice: the image carries no
// viewer code, so they only mark plausible entry points inside the code regions, clear of
// the auto-scroll direction byte and of the table itself. Esc and Q share the quit handler.
constexpr std::array<Address, 18> dispatchAddresses = {
    0x0E10,  // 0 label jump
    0x0C88,  // 1 left
    0x0CA2,  // 2 right
    0x0CBC,  // 3 home
    0x0CC8,  // 4 end
    0x0C73,  // 5 quit
    0x0CE4,  // 6 page back
    0x0D06,  // 7 page forward
    0x0D22,  // 8 line forward
    0x0D4A,  // 9 line back
    0x0A40,  // 10 write out
    0x0F80,  // 11 find
    0x0FB6,  // 12 find again
    0x0FD0,  // 13 go to line
    0x0B10,  // 14 auto-scroll forward
    0x0B18,  // 15 auto-scroll backward
    0x0F20,  // 16 hotkey jump
    0x0C73,  // 17 quit
};

constexpr int hotkeySlots = 20;
constexpr int hotkeyTargetSize = 11;

static_assert(startupStub.size() == layout::notice - layout::startupCode);
static_assert(noticeText.size() == layout::noticeSize);
static_assert(noticeText.size() == layout::endOfFileMark - layout::notice);
static_assert(
    noticeText.ends_with("To view the contents of this file\r\n"
                         "enter the name of the file from the DOS prompt.\r\n"));
static_assert(pressAnyKeyText.size() == layout::wrongVideoModeMessage - layout::pressAnyKeyMessage);
static_assert(wrongVideoModeText.size() == layout::hiddenMessageDecoded - layout::wrongVideoModeMessage);
static_assert(hiddenMessageText.size() == layout::hiddenMessageSize);
static_assert(layout::hiddenMessage + layout::hiddenMessageSize + 1 == layout::videoSegment);
static_assert(layout::hotkeyTargets + hotkeySlots * hotkeyTargetSize == layout::viewerCode);
static_assert(writeOutPromptText.size() == layout::fileNameField - layout::writeOutPrompt);
static_assert(statusTemplate.size() == layout::statusWidth);
static_assert(layout::statusBar + layout::statusWidth + 39 == layout::keyTable);
static_assert(keyTableCodes.size() + 1 == layout::titleBar - layout::keyTable);
static_assert(layout::lineNumberField - layout::lineNumberPrompt == 81);
static_assert(layout::searchPrompt - layout::lineNumberField == 6);
static_assert(layout::topLine - layout::searchPrompt == 81);
static_assert(layout::viewerCode3 - layout::execParameterBlock == 14);

using Image = std::array<std::uint8_t, layout::imageSize>;

constexpr std::size_t at(Address address) { return address - layout::imageStart; }

constexpr void putText(Image& image, Address address, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) image[at(address) + i] = static_cast<std::uint8_t>(text[i]);
}

constexpr void putWord(Image& image, Address address, std::uint16_t value) {
    image[at(address)] = static_cast<std::uint8_t>(value);
    image[at(address) + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A 0x0D-led prompt padded with spaces to 80 bytes; the NUL after them is already there.
constexpr void putPrompt(Image& image, Address address, std::string_view text) {
    putText(image, address, text);
    for (std::size_t i = text.size(); i < 80; ++i) image[at(address) + i] = ' ';
}

constexpr Image buildImage() {
    Image image{};
    for (std::size_t i = 0; i < startupStub.size(); ++i) image[at(layout::startupCode) + i] = startupStub[i];
    putText(image, layout::notice, noticeText);
    image[at(layout::endOfFileMark)] = 0x1A;
    putText(image, layout::pressAnyKeyMessage, pressAnyKeyText);
    putText(image, layout::wrongVideoModeMessage, wrongVideoModeText);
    for (std::size_t i = 0; i < hiddenMessageText.size(); ++i) {
        image[at(layout::hiddenMessage) + i] = static_cast<std::uint8_t>(~hiddenMessageText[i]);
    }
    putWord(image, layout::videoSegment, 0xB000);
    putWord(image, layout::crtStatusPort, 0x03BA);
    image[at(layout::showPosition)] = 1;
    for (int slot = 0; slot < hotkeySlots; ++slot) {
        image[at(layout::hotkeyKeys) + slot] = 0xFF;
        putWord(image, static_cast<Address>(layout::hotkeyTargetAddresses + 2 * slot),
                static_cast<std::uint16_t>(layout::hotkeyTargets + hotkeyTargetSize * slot));
    }
    for (std::size_t i = 0; i < dispatchAddresses.size(); ++i) {
        putWord(image, static_cast<Address>(layout::dispatchTable + 2 * i), dispatchAddresses[i]);
    }
    putText(image, layout::writeOutPrompt, writeOutPromptText);
    image[at(layout::fileNameField)] = 64;
    image[at(layout::textAttribute)] = 0x1F;
    putText(image, layout::statusBar, statusTemplate);
    for (std::size_t i = 0; i < 39; ++i) image[at(layout::statusBar) + layout::statusWidth + i] = ' ';
    for (std::size_t i = 0; i < keyTableCodes.size(); ++i) image[at(layout::keyTable) + i] = keyTableCodes[i];
    image[at(layout::searchField)] = 63;
    putPrompt(image, layout::lineNumberPrompt, lineNumberPromptText);
    image[at(layout::lineNumberField)] = 4;
    putPrompt(image, layout::searchPrompt, searchPromptText);
    // Parameter block of DOS function 4Bh: environment segment 0, command tail, two FCBs in
    // the prefix; the segment words are filled in when a command runs.
    putWord(image, static_cast<Address>(layout::execParameterBlock + 2), layout::commandTail);
    putWord(image, static_cast<Address>(layout::execParameterBlock + 6), 0x005C);
    putWord(image, static_cast<Address>(layout::execParameterBlock + 10), 0x006C);
    return image;
}

constexpr Image image = buildImage();

constexpr std::string_view viewerCodeName = "viewer code";
constexpr std::string_view zeroFillName = "zero fill";

constexpr std::array<ImageItem, 52> items = {{
    {layout::startupCode, 14, "start-up code"},
    {layout::notice, 345, "notice"},
    {layout::endOfFileMark, 1, "end-of-file mark"},
    {layout::pressAnyKeyMessage, 35, "\"Press any key\" message"},
    {layout::wrongVideoModeMessage, 41, "\"Wrong video mode\" message"},
    {layout::hiddenMessageDecoded, 1, "hiddenMessageDecoded"},
    {layout::hiddenMessage, 42, "hidden message"},
    {layout::videoSegment, 2, "videoSegment"},
    {layout::crtStatusPort, 2, "crtStatusPort"},
    {layout::directCellOffset, 2, "directCellOffset"},
    {layout::pendingMotion, 1, "pendingMotion"},
    {layout::quitRequested, 1, "quitRequested"},
    {layout::outputHidden, 1, "outputHidden"},
    {layout::pendingLabel, 1, "pendingLabel"},
    {layout::pendingLabel + 1, 1, "reserved flag"},
    {layout::keysLocked, 1, "keysLocked"},
    {layout::outputPath, 1, "outputPath"},
    {layout::showPosition, 1, "showPosition"},
    {layout::hotkeyKeys, 20, "HotkeyTable key characters"},
    {layout::hotkeyTargetAddresses, 40, "HotkeyTable target addresses"},
    {layout::hotkeyTargets, 220, "HotkeyTable target buffers"},
    {layout::viewerCode, layout::autoScrollDirection - layout::viewerCode, viewerCodeName},
    {layout::autoScrollDirection, 1, "auto-scroll direction"},
    {layout::autoScrollDirection + 1, layout::dispatchTable - layout::autoScrollDirection - 1, viewerCodeName},
    {layout::dispatchTable, 36, "DispatchTable"},
    {layout::dispatchTable + 36, layout::insertMode - layout::dispatchTable - 36, viewerCodeName},
    {layout::insertMode, 1, "insertMode"},
    {layout::viewerCode2, 431, viewerCodeName},
    {layout::viewerCode2 + 431, 4, zeroFillName},
    {layout::writeOutPrompt, 118, "write-out prompt"},
    {layout::fileNameField, 1, "write-out PromptField capacity"},
    {layout::fileNameField + 1, 66, "write-out PromptField characters"},
    {layout::textAttribute, 1, "textAttribute"},
    {layout::statusBar, 80, "StatusBar"},
    {layout::statusBar + 80, 39, "spaces after the StatusBar"},
    {layout::keyTable, 18, "KeyTable"},
    {layout::keyTable + 18, 1, zeroFillName},
    // The 80 title bytes lie here: per document.
    {layout::titleBar + layout::titleWidth, 1, "TitleBar terminator"},
    {layout::searchLength, 2, "SearchField length"},
    {layout::searchField, 1, "SearchField capacity"},
    {layout::searchField + 1, 64, "SearchField characters"},
    {layout::lineNumberPrompt, 81, "line-number prompt"},
    {layout::lineNumberField, 1, "line-number PromptField capacity"},
    {layout::lineNumberField + 1, 5, "line-number PromptField characters"},
    {layout::searchPrompt, 81, "search prompt"},
    {layout::topLine, 6, "topLine, columnOffset and renderRow"},
    // The DocumentHeader lies here: per document.
    {layout::documentHeader + 6, layout::savedStack - layout::documentHeader - 6, "stack"},
    {layout::savedStack, 4, "saved stack"},
    {layout::savedStack + 4, 4, zeroFillName},
    {layout::commandTail, 129, "command tail"},
    {layout::execParameterBlock, 14, "DOS function 4Bh parameter block"},
    {layout::viewerCode3, layout::textStart - layout::viewerCode3, viewerCodeName},
}};

// Each item starts where the one before it ends, but at the two per-document fields.
constexpr bool itemsTileTheImage() {
    std::uint32_t next = layout::imageStart;
    for (const ImageItem& item : items) {
        if (next == layout::titleBar) next += layout::titleWidth;
        if (next == layout::documentHeader) next += 6;
        if (item.first != next || item.size == 0) return false;
        next += item.size;
    }
    return next == layout::textStart;
}
static_assert(itemsTileTheImage());

}  // namespace

std::span<const std::uint8_t, layout::imageSize> viewerImage() { return image; }

std::span<const ImageItem> constantImageItems() { return items; }

std::vector<ImageItemDifference> compareWithOwnImage(std::span<const std::uint8_t, layout::imageSize> fileImage) {
    std::vector<ImageItemDifference> differences;
    for (const ImageItem& item : items) {
        std::uint32_t differing = 0;
        for (std::size_t i = at(item.first); i < at(item.first) + item.size; ++i) {
            if (fileImage[i] != image[i]) ++differing;
        }
        if (differing == 0) continue;
        auto same = std::ranges::find(differences, item.name, &ImageItemDifference::name);
        if (same == differences.end()) {
            differences.push_back({item.name, differing});
        } else {
            same->bytes += differing;
        }
    }
    return differences;
}

void installOwnViewerImage(Segment& segment) {
    for (const ImageItem& item : items) {
        const auto own = std::span(image).subspan(at(item.first), item.size);
        std::ranges::copy(own, segment.from(item.first).begin());
    }
}

}  // namespace selfdoc
