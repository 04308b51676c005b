#include "control/key_translation.hh"

#include "base/screen_geometry.hh"
#include "control/key_codes.hh"
#include "control/viewer.hh"

namespace selfdoc {
namespace {

// The message is stored with every bit inverted and turned back in place the first time.
void showHiddenMessage(Viewer& v) {
    Segment& image = v.package.segment();
    if (v.state.hiddenMessageDecoded != 1) {
        for (std::uint32_t i = 0; i < layout::hiddenMessageSize; ++i) {
            auto at = static_cast<layout::Address>(layout::hiddenMessage + i);
            image.setByte(at, static_cast<std::uint8_t>(~image.byte(at)));
        }
        v.state.hiddenMessageDecoded = 1;
    }
    v.screen.placeHardwareCursor(ScreenSize::lastTextRow, 0);
    for (int c = 0; c <= 41; ++c) {
        v.screen.setCursor(ScreenSize::statusRow, c);
        v.screen.writeCell(image.byte(static_cast<layout::Address>(layout::hiddenMessage + c)), Attribute::bar);
    }
}

}  // namespace

KeyTable keyTableFromImage(const Segment& image) {
    KeyTable table{};
    for (std::size_t p = 0; p < table.size(); ++p)
        table[p] = image.byte(static_cast<layout::Address>(layout::keyTable + p));
    return table;
}

TranslatedKey readKey(Viewer& v) {
    for (;;) {
        const KeyWord key = v.pc.waitKey();
        if (key == altK) {
            showHiddenMessage(v);
            continue;
        }
        const std::uint8_t character = upperCase(charCode(key));
        if (auto slot = v.hotkeys.slotForKey(character)) {
            return {DispatchIndex::hotkey, static_cast<std::uint8_t>(*slot)};
        }
        const std::uint8_t scan = scanCode(key);
        if (scan >= ScanCode::f1 && scan <= ScanCode::f10) {
            const auto digit =
                scan == ScanCode::f10 ? std::uint8_t{'0'} : static_cast<std::uint8_t>('1' + (scan - ScanCode::f1));
            return {DispatchIndex::labelJump, digit};
        }
        if (character == 'S') {
            v.state.outputPath = v.state.outputPath == OutputPath::bios ? OutputPath::direct : OutputPath::bios;
            continue;
        }
        if (scan == 0) continue;
        // The last position would give index 18, which has no handler; our image holds 0 there.
        for (std::size_t p = 0; p + 1 < DispatchIndex::count; ++p) {
            if (v.keyTable[p] == scan) return {static_cast<int>(p) + 1, 0};
        }
    }
}

}  // namespace selfdoc
