#include "program/image_engine_entry.hh"

#include "image_engine/run_image.hh"
#include "package/layout.hh"
#include "render/hotkey_table.hh"

namespace selfdoc {
namespace {

// The image's HotkeyTable stands in its segment at the layout's address: 20 key characters
// (0xFF a free slot, which no key reaches).
std::uint8_t runWatched(Pc& pc, DocumentPackage& package, const std::function<void(HotkeyQuery)>& tell) {
    return runImage(pc, package, [&tell](SegmentReader read) {
        if (!read) {
            tell({});
            return;
        }
        tell([read](std::uint8_t character) {
            if (character == HotkeyTable::freeSlot) return false;
            for (int slot = 0; slot < HotkeyTable::slots; ++slot) {
                if (read(static_cast<std::uint16_t>(layout::hotkeyKeys + slot)) == character) return true;
            }
            return false;
        });
    });
}

}  // namespace

ViewerEntry imageEngineEntry() { return &runWatched; }

}  // namespace selfdoc
