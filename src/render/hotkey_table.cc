/*
 * Binds keys to search words for a document. The slots start out filled from the image;
 * defineHotkey then adds, replaces or frees one as a line is drawn, slotForKey finds the slot of a
 * typed key, and jumpToHotkey hands that slot's target to the text search.
 */
#include "render/hotkey_table.hh"

#include "control/key_translation.hh"
#include "control/viewer.hh"
#include "tools/search.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t quote = 0x22;

}  // namespace

// The slots' own buffers serve for the whole run, whatever address words the image holds.
HotkeyTable::HotkeyTable(const Segment& image) {
    for (int i = 0; i < slots; ++i) {
        keyChar[static_cast<std::size_t>(i)] = image.byte(static_cast<layout::Address>(layout::hotkeyKeys + i));
        for (int j = 0; j < targetSize; ++j) {
            target[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                image.byte(static_cast<layout::Address>(layout::hotkeyTargets + targetSize * i + j));
        }
    }
}

std::optional<int> HotkeyTable::findHotkeySlot(std::uint8_t c) const {
    for (int i = 0; i < slots; ++i) {
        if (keyChar[static_cast<std::size_t>(i)] == c) return i;
    }
    return std::nullopt;
}

std::optional<int> HotkeyTable::slotForKey(std::uint8_t c) const {
    // 0xFF marks a free slot, so without this test a typed 0xFF would match the first unused one.
    if (c == freeSlot) return std::nullopt;
    return findHotkeySlot(c);
}

std::uint8_t defineHotkey(Viewer& viewer, layout::Address& position) {
    HotkeyTable& table = viewer.hotkeys;
    ++position;  // the '='
    const std::uint8_t key = upperCase(viewer.byteAt(position++));
    const std::uint8_t next = viewer.byteAt(position++);
    if (next != quote) {
        // Without a quote after the key this is a deletion: the slot is freed, its target bytes
        // stay, and the byte after the key is drawn.
        if (auto slot = table.findHotkeySlot(key))
            table.keyChar[static_cast<std::size_t>(*slot)] = HotkeyTable::freeSlot;
        return next;
    }
    auto slot = table.findHotkeySlot(key);
    if (!slot) {
        slot = table.findHotkeySlot(HotkeyTable::freeSlot);
        if (!slot) return key;  // table full: the target is drawn as text
        table.keyChar[static_cast<std::size_t>(*slot)] = key;
    }
    auto& target = table.target[static_cast<std::size_t>(*slot)];
    std::size_t stored = 0;
    while (stored < HotkeyTable::targetLimit) {
        const std::uint8_t byte = upperCase(viewer.byteAt(position++));
        if (byte == quote) break;
        target[stored++] = byte;
    }
    // At most 10 characters are stored, so the NUL fits in the eleventh byte.
    target[stored] = 0;
    return 0;
}

Next jumpToHotkey(Viewer& viewer, int slot) {
    const auto& target = viewer.hotkeys.target[static_cast<std::size_t>(slot)];
    if (target[0] == 0) return Next::keyRead;
    std::uint16_t length = 0;
    for (std::size_t i = 0; i < target.size(); ++i) {
        viewer.searchField[i] = target[i];
        // The first NUL gives the length, 5 for INDEX; target[0] is not 0 here, so length 0 means
        // none met yet.
        if (target[i] == 0 && length == 0) length = static_cast<std::uint16_t>(i);
    }
    viewer.searchLength = length;
    return continueSearch(viewer);
}

}  // namespace selfdoc
