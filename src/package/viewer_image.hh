#pragma once
// The viewer image every packed file carries at load addresses 0x0100-0x19FC: start-up code,
// notice, messages, tables, the initial value of every state field and the viewer's 8086
// code, assembled from src/dos/image.asm. The two per-document fields (the title and the
// DocumentHeader) are left zero here; the packer fills them in.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "package/layout.hh"
#include "package/segment.hh"

namespace selfdoc {

// The image bytes; byte i lies at load address 0x0100 + i.
std::span<const std::uint8_t, layout::imageSize> viewerImage();

// One item of the image that is the same in every file. Some names (the viewer code, the zero
// fill) stand for several ranges.
struct ImageItem {
    layout::Address first;
    std::uint16_t size;
    std::string_view name;
};

struct ImageItemDifference {
    std::string_view name;
    std::uint32_t bytes;  // how many of the item's bytes differ from ours
};

// The constant items in which a file's image (its bytes from load address 0x0100 on) differs
// from ours, each name once, in the order of its first range. Empty for a file we made.
std::vector<ImageItemDifference> compareWithOwnImage(std::span<const std::uint8_t, layout::imageSize> fileImage);

// Lays our own image over 0x0100-0x19FC of the segment and keeps only the per-document fields
// (the 80 title bytes and the DocumentHeader) that the segment held. After it, no byte of a
// file's image outside those fields can reach the viewer.
void installOwnViewerImage(Segment& segment);

}  // namespace selfdoc
