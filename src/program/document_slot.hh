#pragma once
// The document slot of the viewer program: the section ".selfdoc" that `selfdoc pack --exe`
// fills in the copy it writes. Linked into the viewer program alone.

#include <cstdint>
#include <span>

namespace selfdoc {

// The slot as this program was loaded with it (documentSlotSize bytes).
std::span<const std::uint8_t> ownDocumentSlot();

}  // namespace selfdoc
