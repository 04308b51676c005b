#pragma once
// The viewer image every packed file carries at load addresses 0x0100-0x19FC: start-up code,
// notice, messages, tables, the initial value of every state field and the viewer's 8086
// code, assembled from src/dos/image.asm. The two per-document fields (the title and the
// DocumentHeader) are left zero here; the packer fills them in.

#include <cstdint>
#include <span>

#include "package/layout.hh"

namespace selfdoc {

// The image bytes; byte i lies at load address 0x0100 + i.
std::span<const std::uint8_t, layout::imageSize> viewerImage();

}  // namespace selfdoc
