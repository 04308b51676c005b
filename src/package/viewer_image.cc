/*
 * Gives access to the assembled viewer image and divides it into named ranges that are the same in
 * every packed file. One table of ranges drives both the comparison of a file's image with this
 * one and the overwriting of a loaded segment's image. A compile-time check proves that the table
 * covers the whole image except the title and the DocumentHeader, so both functions leave exactly
 * those two fields alone.
 */
#include "package/viewer_image.hh"

#include <algorithm>
#include <array>
#include <string_view>

namespace selfdoc {

// Assembled from src/dos/image.asm by the build.
namespace generated {
// The extern is needed: a const array at namespace scope would otherwise be private to this file
// and not link to the assembled bytes.
extern const std::uint8_t viewerImageBytes[layout::imageSize];
}  // namespace generated

// The span points at static storage, so it stays valid for the whole run and calling this
// repeatedly copies nothing.
std::span<const std::uint8_t, layout::imageSize> viewerImage() {
    return std::span<const std::uint8_t, layout::imageSize>(generated::viewerImageBytes, layout::imageSize);
}

namespace {

using layout::Address;

// Turns a load address into an index into the image: 0x0100 gives 0 and 0x19FC gives 6396, the
// last byte. An address below imageStart would wrap to a huge index.
constexpr std::size_t at(Address address) { return address - layout::imageStart; }

// Names that several ranges share. compareWithOwnImage merges ranges by name, so these must be
// spelled alike wherever they occur.
constexpr std::string_view viewerCodeName = "viewer code";
constexpr std::string_view zeroFillName = "zero fill";

// Kept in address order without gaps or overlaps, as itemsTileTheImage requires; a new or resized
// item must shift its neighbours to match. Data inside the code, such as the auto-scroll
// direction, splits the code range so that a change there is reported under its own name.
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
    // Walks the table with the address where the next item must start. The skips come before the
    // comparison because the item after a per-document field starts at that field's end. A gap, an
    // overlap, a wrong order or an empty item fails inside the loop; a table that stops short or
    // runs past the image fails at the final test.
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

std::vector<ImageItemDifference> compareWithOwnImage(std::span<const std::uint8_t, layout::imageSize> fileImage) {
    std::vector<ImageItemDifference> differences;
    for (const ImageItem& item : items) {
        std::uint32_t differing = 0;
        // The tiling check bounds these indexes to the image, and no item covers the title or the
        // DocumentHeader, so a file's own values there do not count as differences.
        for (std::size_t i = at(item.first); i < at(item.first) + item.size; ++i) {
            if (fileImage[i] != viewerImage()[i]) ++differing;
        }
        if (differing == 0) continue;
        // Adds to an earlier entry of the same name. With 3 changed bytes in the first code range
        // and 2 in the last, the result has one "viewer code" entry of 5 bytes, placed where the
        // first range put it.
        auto same = std::find_if(differences.begin(), differences.end(),
                                 [&](const ImageItemDifference& d) { return d.name == item.name; });
        if (same == differences.end()) {
            differences.push_back({item.name, differing});
        } else {
            same->bytes += differing;
        }
    }
    return differences;
}

// Copies item by item, not the image as a whole, because the image's zeros would erase the title
// and the DocumentHeader already in the segment.
void installOwnViewerImage(Segment& segment) {
    for (const ImageItem& item : items) {
        const auto own = viewerImage().subspan(at(item.first), item.size);
        std::copy(own.begin(), own.end(), segment.from(item.first).begin());
    }
}

}  // namespace selfdoc
