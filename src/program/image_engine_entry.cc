/*
 * Runs the image engine and lets the front end look into the running viewer's segment. runWatched
 * gives runImage a callback; when that receives a reader and a writer, it wraps them as a hotkey
 * query and a ViewAccess and hands these to the ViewerWatch. An empty reader makes it hand over
 * empty ones instead, which withdraws the earlier access.
 */
#include "program/image_engine_entry.hh"

#include "image_engine/run_image.hh"
#include "package/layout.hh"
#include "render/hotkey_table.hh"

namespace selfdoc {
namespace {

// Low byte first: 0x34 then 0x12 gives 0x1234. The address wraps within 16 bits, so 0xFFFF is
// followed by 0.
std::uint16_t wordAt(const SegmentReader& read, std::uint16_t at) {
    return static_cast<std::uint16_t>(read(at) | read(static_cast<std::uint16_t>(at + 1)) << 8);
}

void setWord(const SegmentWriter& write, std::uint16_t at, std::uint16_t value) {
    write(at, static_cast<std::uint8_t>(value & 0xFF));
    write(static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(value >> 8));
}

// The image keeps its view, its search field and its insert mode at the layout's addresses.
ViewAccess viewIn(const SegmentReader& read, const SegmentWriter& write) {
    // Both functions hold their own copies of the reader and writer, and look at the segment on
    // each call, not once here. Setting leaves keysLocked out, so a view read and set back doesn't
    // touch the lock.
    return ViewAccess{[read] {
                          ViewState view;
                          view.topLine = static_cast<std::int16_t>(wordAt(read, layout::topLine));
                          view.columnOffset = static_cast<std::int16_t>(wordAt(read, layout::columnOffset));
                          view.keysLocked = read(layout::keysLocked) != 0;
                          for (std::size_t i = 0; i < view.searchField.size(); ++i) {
                              // The field's characters begin one byte after layout::searchField,
                              // here and in the setter alike.
                              view.searchField[i] = read(static_cast<std::uint16_t>(layout::searchField + 1 + i));
                          }
                          view.searchLength = wordAt(read, layout::searchLength);
                          view.insertMode = read(layout::insertMode);
                          return view;
                      },
                      [write](const ViewState& view) {
                          setWord(write, layout::topLine, static_cast<std::uint16_t>(view.topLine));
                          setWord(write, layout::columnOffset, static_cast<std::uint16_t>(view.columnOffset));
                          for (std::size_t i = 0; i < view.searchField.size(); ++i) {
                              write(static_cast<std::uint16_t>(layout::searchField + 1 + i), view.searchField[i]);
                          }
                          setWord(write, layout::searchLength, view.searchLength);
                          write(layout::insertMode, view.insertMode);
                      }};
}

// The image's HotkeyTable stands in its segment at the layout's address: 20 key characters
// (0xFF a free slot, which no key reaches).
std::uint8_t runWatched(Pc& pc, DocumentPackage& package, const ViewerWatch& watch) {
    return runImage(pc, package, [&watch](SegmentReader read, SegmentWriter write) {
        if (!read) {
            watch.tell({});
            watch.watch({});
            return;
        }
        watch.tell([read](std::uint8_t character) {
            // Refused before the search, since 0xFF would otherwise match a free slot and pass for
            // a defined hotkey.
            if (character == HotkeyTable::freeSlot) return false;
            for (int slot = 0; slot < HotkeyTable::slots; ++slot) {
                if (read(static_cast<std::uint16_t>(layout::hotkeyKeys + slot)) == character) return true;
            }
            return false;
        });
        watch.watch(viewIn(read, write));
    });
}

}  // namespace

ViewerEntry imageEngineEntry() { return &runWatched; }

}  // namespace selfdoc
