#include "program/document_slot.hh"

#include "program/executable_package.hh"

namespace selfdoc {
namespace {

struct Slot {
    std::uint8_t package[layout::maxFileSize];
    std::uint8_t length[8];
    char mark[8];
};
static_assert(sizeof(Slot) == documentSlotSize);

// Initialised, so that the section takes its room in the file and is not left to be zeroed
// at load time.
[[gnu::section(".selfdoc"), gnu::used]] const Slot slot = {{}, {}, {'S', 'D', 'O', 'C', 'P', 'K', 'G', '1'}};

}  // namespace

std::span<const std::uint8_t> ownDocumentSlot() {
    const void* at = &slot;
    // The slot is written into the file after linking: hide its initial value from the
    // compiler, so that no read of it is folded into a constant.
    __asm__ __volatile__("" : "+r"(at));
    return {static_cast<const std::uint8_t*>(at), sizeof slot};
}

}  // namespace selfdoc
