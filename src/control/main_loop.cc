/*
 * Each key becomes an index into a table of handlers with one signature, and the Next a handler
 * returns tells the main loop where to go on. Work left pending in the state takes a second way
 * in: checkFlags turns it into the same operations before the loop reads a key. Label jumps,
 * automatic scrolling, going to the top and quitting can thus start from either side.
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

// These wrappers give the operations the one signature the table needs; only the label and hotkey
// handlers use the argument.
Next labelKey(Viewer& viewer, std::uint8_t digit) { return jumpToLabel(viewer, digit); }
Next quitKey(Viewer& viewer, std::uint8_t) { return quitViewer(viewer); }
Next homeKey(Viewer& viewer, std::uint8_t) { return goToTop(viewer); }
Next writeKey(Viewer& viewer, std::uint8_t) { return writeOut(viewer); }
Next findKey(Viewer& viewer, std::uint8_t) { return findText(viewer); }
Next continueKey(Viewer& viewer, std::uint8_t) { return continueSearch(viewer); }
Next lineNumberKey(Viewer& viewer, std::uint8_t) { return goToLine(viewer); }
Next scrollForwardKey(Viewer& viewer, std::uint8_t) { return autoScroll(viewer, ScrollDirection::forward); }
Next scrollBackwardKey(Viewer& viewer, std::uint8_t) { return autoScroll(viewer, ScrollDirection::backward); }
Next hotkeyKey(Viewer& viewer, std::uint8_t slot) { return jumpToHotkey(viewer, slot); }
template <Next (*move)(Viewer&)>
Next navigationKey(Viewer& viewer, std::uint8_t) {
    return move(viewer);
}

// The position is the dispatch index, so the order must match DispatchIndex: a scan code found at
// position 0 of the key table gets index 1, Left. A row too few would still compile and leave a
// null pointer at the end.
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

void applyLeadingColourCode(Viewer& viewer) {
    // Three bytes leave room for the tilde and two more after it; shorter texts are not looked at.
    if (viewer.package.textLength() >= 3 && viewer.byteAt(layout::textStart) == '~') {
        (void)parseColourCode(viewer, static_cast<layout::Address>(layout::textStart + 1));
    }
}

Next checkFlags(Viewer& viewer) {
    ViewerState& state = viewer.state;
    if (state.quitRequested) return quitViewer(viewer);
    if (state.pendingLabel) {
        const std::uint8_t digit = state.pendingLabel;
        // The digit is copied first, then the flag is cleared so that this request is taken once.
        // A label also cancels a waiting motion: with label 3 and autoScrollForward both set, only
        // the jump happens.
        state.pendingLabel = 0;
        state.pendingMotion = PendingMotion::none;
        return jumpToLabel(viewer, digit);
    }
    // Both scrolling motions are still set when autoScroll starts, whereas goToTop below starts
    // with nothing pending.
    if (state.pendingMotion == PendingMotion::autoScrollForward) return autoScroll(viewer, ScrollDirection::forward);
    if (state.pendingMotion == PendingMotion::autoScrollBackward) return autoScroll(viewer, ScrollDirection::backward);
    if (state.pendingMotion == PendingMotion::goToTop) {
        state.pendingMotion = PendingMotion::none;
        return goToTop(viewer);
    }
    return Next::goOn;
}

Next readAndDispatchKey(Viewer& viewer) {
    const TranslatedKey key = readKey(viewer);
    // Up keeps hidden text hidden, so a page that ended hidden draws its incoming line hidden.
    if (key.index != DispatchIndex::up) viewer.state.outputHidden = 0;
    // Locked keys leave only labels and Esc: Q has index 17 and is ignored, though it shares Esc's
    // handler. An ignored key has already cleared outputHidden above.
    if (viewer.state.keysLocked && key.index != DispatchIndex::labelJump && key.index != DispatchIndex::esc) {
        return Next::keyRead;
    }
    return dispatchTable[static_cast<std::size_t>(key.index)](viewer, key.argument);
}

}  // namespace selfdoc
