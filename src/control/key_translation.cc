/*
 * Turns BIOS key words into the dispatch index and argument the viewer acts on. readKey waits
 * until a key has such a meaning, handling Alt+K and S itself, and tries the document's hotkeys
 * before the function keys and the scan code table, so a hotkey on S takes the place of the output
 * switch.
 */
#include "control/key_translation.hh"

#include "base/screen_geometry.hh"
#include "control/key_codes.hh"
#include "control/viewer.hh"

namespace selfdoc {
namespace {

// The message is stored with every bit inverted and turned back in place the first time.
void showHiddenMessage(Viewer& viewer) {
    Segment& image = viewer.package.segment();
    // The flag keeps the inversion to one time: a second pass would turn the bytes in the image
    // back to their stored form.
    if (viewer.state.hiddenMessageDecoded != 1) {
        for (std::uint32_t i = 0; i < layout::hiddenMessageSize; ++i) {
            auto at = static_cast<layout::Address>(layout::hiddenMessage + i);
            image.setByte(at, static_cast<std::uint8_t>(~image.byte(at)));
        }
        viewer.state.hiddenMessageDecoded = 1;
    }
    viewer.screen.placeHardwareCursor(ScreenSize::lastTextRow, 0);
    for (int c = 0; c <= 41; ++c) {
        viewer.screen.setCursor(ScreenSize::statusRow, c);
        viewer.screen.writeCell(image.byte(static_cast<layout::Address>(layout::hiddenMessage + c)), Attribute::bar);
    }
}

}  // namespace

KeyTable keyTableFromImage(const Segment& image) {
    KeyTable table{};
    for (std::size_t p = 0; p < table.size(); ++p)
        table[p] = image.byte(static_cast<layout::Address>(layout::keyTable + p));
    return table;
}

TranslatedKey readKey(Viewer& viewer) {
    for (;;) {
        const KeyWord key = viewer.pc.waitKey();
        if (key == altK) {
            showHiddenMessage(viewer);
            continue;
        }
        const std::uint8_t character = upperCase(charCode(key));
        if (auto slot = viewer.hotkeys.slotForKey(character)) {
            return {DispatchIndex::hotkey, static_cast<std::uint8_t>(*slot)};
        }
        const std::uint8_t scan = scanCode(key);
        if (scan >= ScanCode::f1 && scan <= ScanCode::f10) {
            // F1 to F9 give '1' to '9', so F3 is '1' + 2 = '3'; F10 follows F9 and gives '0'.
            const auto digit =
                scan == ScanCode::f10 ? std::uint8_t{'0'} : static_cast<std::uint8_t>('1' + (scan - ScanCode::f1));
            return {DispatchIndex::labelJump, digit};
        }
        if (character == 'S') {
            viewer.state.outputPath =
                viewer.state.outputPath == OutputPath::bios ? OutputPath::direct : OutputPath::bios;
            continue;
        }
        // Without this, a key with scan code 0 would match a table position holding 0.
        if (scan == 0) continue;
        // The last position would give index 18, which has no handler; our image holds 0 there.
        for (std::size_t p = 0; p + 1 < DispatchIndex::count; ++p) {
            // Table positions count from 0 but dispatch indexes here from 1: a match at position 4
            // gives 5.
            if (viewer.keyTable[p] == scan) return {static_cast<int>(p) + 1, 0};
        }
    }
}

}  // namespace selfdoc
