#pragma once
// The keys a document defines: 20 slots of an upper-cased key character (0xFF free) and a
// target of up to 10 upper-cased characters. A target buffer keeps the bytes an earlier,
// longer target left after its NUL.

#include <array>
#include <cstdint>
#include <optional>

#include "base/hotkey_limits.hh"
#include "control/next.hh"
#include "package/segment.hh"

namespace selfdoc {

struct Viewer;

class HotkeyTable {
public:
    static constexpr int slots = HotkeyLimit::slots;
    static constexpr int targetLimit = HotkeyLimit::targetLength;
    static constexpr int targetSize = targetLimit + 1;  // characters, then the NUL
    static constexpr std::uint8_t freeSlot = 0xFF;

    explicit HotkeyTable(const Segment& image);

    // The lowest slot whose key character is c; with c = 0xFF, the lowest free slot.
    std::optional<int> findHotkeySlot(std::uint8_t c) const;
    // The slot a typed (upper-cased) character reaches; a free slot matches no key.
    std::optional<int> slotForKey(std::uint8_t c) const;

    std::array<std::uint8_t, slots> keyChar{};
    std::array<std::array<std::uint8_t, targetSize>, slots> target{};
};

// "~=": defines or deletes a hotkey from the position of the '='; returns the character to draw.
std::uint8_t defineHotkey(Viewer& viewer, layout::Address& position);
// The hotkey's search; an empty target goes back to the key read with nothing redrawn.
Next jumpToHotkey(Viewer& viewer, int slot);

}  // namespace selfdoc
