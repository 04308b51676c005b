/*
 * Holds the steps that decide what the viewer does next: pending flags first, then one key. A key
 * becomes an index in readKey, the index picks a handler from a table, and the handler's Next
 * tells the main loop where to go on.
 */
#include "control/main_loop.hh"

#include <array>

#include "control/key_translation.hh"
#include "control/quit.hh"
#include "control/viewer.hh"
#include "navigation/auto_scroll.hh"
#include "navigation/scrolling.hh"
#include "render/hotkey_table.hh"
#include "render/label_jump.hh"
#include "render/page_render.hh"
#include "tools/go_to_line.hh"
#include "tools/search.hh"
#include "tools/write_out.hh"

namespace selfdoc {
namespace {

using Handler = Next (*)(Viewer&, std::uint8_t argument);

Next labelKey(Viewer& v, std::uint8_t digit) { return jumpToLabel(v, digit); }
Next quitKey(Viewer& v, std::uint8_t) { return quitViewer(v); }
Next homeKey(Viewer& v, std::uint8_t) { return goToTop(v); }
Next writeKey(Viewer& v, std::uint8_t) { return writeOut(v); }
Next findKey(Viewer& v, std::uint8_t) { return findText(v); }
Next continueKey(Viewer& v, std::uint8_t) { return continueSearch(v); }
Next lineNumberKey(Viewer& v, std::uint8_t) { return goToLine(v); }
Next scrollForwardKey(Viewer& v, std::uint8_t) { return autoScroll(v, ScrollDirection::forward); }
Next scrollBackwardKey(Viewer& v, std::uint8_t) { return autoScroll(v, ScrollDirection::backward); }
Next hotkeyKey(Viewer& v, std::uint8_t slot) { return jumpToHotkey(v, slot); }
// Makes a Handler out of a function that needs only the viewer, so moves need no wrapper of their
// own.
template <Next (*move)(Viewer&)>
Next navigationKey(Viewer& v, std::uint8_t) {
    return move(v);
}

// The order is fixed by the key table, where position p means index p + 1, and by DispatchIndex;
// moving an entry gives its key another action.
constexpr std::array<Handler, DispatchIndex::count> dispatchTable = {
    labelKey,                     // 0  F1 to F10
    navigationKey<columnsLeft>,   // 1  Left
    navigationKey<columnsRight>,  // 2  Right
    homeKey,                      // 3  Home
    navigationKey<goToEnd>,       // 4  End
    quitKey,                      // 5  Esc
    navigationKey<pageBack>,      // 6  PgUp
    navigationKey<pageForward>,   // 7  PgDn
    navigationKey<lineForward>,   // 8  Down
    navigationKey<lineBack>,      // 9  Up
    writeKey,                     // 10 T
    findKey,                      // 11 F
    continueKey,                  // 12 C
    lineNumberKey,                // 13 N
    scrollForwardKey,             // 14 Ctrl+S, Alt+S
    scrollBackwardKey,            // 15 U
    hotkeyKey,                    // 16 a hotkey
    quitKey,                      // 17 Q
};

}  // namespace

// Needs three bytes, the '~' and two more, so a shorter text is not parsed. The result is dropped:
// only the effect on the state counts.
void applyLeadingColourCode(Viewer& v) {
    if (v.package.textLength() >= 3 && v.byteAt(layout::textStart) == '~') {
        (void)parseColourCode(v, static_cast<layout::Address>(layout::textStart + 1));
    }
}

Next checkFlags(Viewer& v) {
    ViewerState& s = v.state;
    if (s.quitRequested) return quitViewer(v);
    if (s.pendingLabel) {
        // Copied and cleared before the jump, or the next check would jump again. The motion goes
        // too, so a label cancels waiting scrolling.
        const std::uint8_t digit = s.pendingLabel;
        s.pendingLabel = 0;
        s.pendingMotion = PendingMotion::none;
        return jumpToLabel(v, digit);
    }
    // Unlike goToTop below, automatic scrolling is not cleared here before it runs.
    if (s.pendingMotion == PendingMotion::autoScrollForward) return autoScroll(v, ScrollDirection::forward);
    if (s.pendingMotion == PendingMotion::autoScrollBackward) return autoScroll(v, ScrollDirection::backward);
    if (s.pendingMotion == PendingMotion::goToTop) {
        s.pendingMotion = PendingMotion::none;
        return goToTop(v);
    }
    return Next::goOn;
}

Next readAndDispatchKey(Viewer& v) {
    const TranslatedKey key = readKey(v);
    // Up keeps hidden text hidden, so a page that ended hidden draws its incoming line hidden.
    if (key.index != DispatchIndex::up) v.state.outputHidden = 0;
    // With the keys locked only F1 to F10 and Esc work; Q has index 17 and is ignored like the
    // rest, and the loop reads another key.
    if (v.state.keysLocked && key.index != DispatchIndex::labelJump && key.index != DispatchIndex::esc) {
        return Next::keyRead;
    }
    return dispatchTable[static_cast<std::size_t>(key.index)](v, key.argument);
}

}  // namespace selfdoc
