#pragma once
// The viewer image every packed file carries at load addresses 0x0100-0x19FC: start-up stub,
// notice, messages, tables and the initial value of every state field. The two per-document
// fields (the title and the DocumentHeader) are left zero here; the packer fills them in.

#include <cstdint>
#include <span>

#include "package/layout.hh"

namespace selfdoc {

// The image bytes; byte i lies at load address 0x0100 + i.
std::span<const std::uint8_t, layout::imageSize> viewerImage();

}  // namespace selfdoc
