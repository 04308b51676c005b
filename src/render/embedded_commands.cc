#include "render/embedded_commands.hh"

#include <algorithm>

#include "control/key_codes.hh"
#include "control/quit.hh"
#include "control/viewer.hh"
#include "navigation/scrolling.hh"
#include "render/text_in_braces.hh"
#include "tools/run_command.hh"
#include "tools/search.hh"

namespace selfdoc {
namespace {

constexpr std::size_t barTextLimit = layout::statusWidth;  // the title's width too
constexpr std::size_t searchTextLimit = FieldCapacity::search;

// "~/H" and "~/F": the bar's area is blanked first; without a '{' the byte after the letter is
// dropped and the bar waits for its next drawing.
template <std::size_t N>
bool setBarText(Viewer& viewer, layout::Address& position, std::array<std::uint8_t, N>& bar, std::size_t blanked) {
    std::fill_n(bar.begin(), blanked, std::uint8_t{' '});
    if (viewer.byteAt(position++) != '{') return false;
    std::size_t stored = 0;
    takeTextInBraces(viewer.memory, position, [&](std::uint8_t b) {
        if (stored < barTextLimit) bar[stored++] = b;
        return true;
    });
    return true;
}

// Keys typed before the pause are thrown away; the key that ends it passes no translation and
// no lock, and only Esc does anything with it.
Next waitForKey(Viewer& viewer) {
    while (viewer.pc.peekKey()) (void)viewer.pc.waitKey();
    const KeyWord key = viewer.pc.waitKey();
    viewer.guard.keyboardWatched();
    if (charCode(key) == KeyChar::esc) return quitViewer(viewer);
    return Next::goOn;
}

Next searchForText(Viewer& viewer, layout::Address& position) {
    PromptField& field = viewer.searchField;
    std::size_t stored = 0;
    takeTextInBraces(viewer.memory, position, [&](std::uint8_t b) {
        field[stored++] = b;
        return stored < searchTextLimit;
    });
    // Two NULs after the text, as far as the field reaches: position 63 is the terminator.
    for (std::size_t i = stored; i < stored + 2 && i <= searchTextLimit; ++i) field[i] = 0;
    viewer.state.topLine = static_cast<std::int16_t>(viewer.state.topLine + 1);
    return startSearch(viewer);
}

}  // namespace

Next runEmbeddedCommand(Viewer& viewer, layout::Address& position) {
    ViewerState& state = viewer.state;
    ++position;  // the '/'
    const std::uint8_t letter = viewer.byteAt(position++);
    switch (letter) {
        case 'U':
            return Next::lineBackThenRedisplay;
        case 'D':
            return Next::lineForwardThenRedisplay;
        case 'T':
            return goToTop(viewer);
        case 'S':
            state.pendingMotion = PendingMotion::autoScrollForward;
            break;
        case 'B':
            state.pendingMotion = PendingMotion::autoScrollBackward;
            break;
        case 'Q':
            state.quitRequested = 0xFF;
            break;
        case 'O':
            state.outputHidden = 0xFF;
            break;
        case 'N':
            state.outputHidden = 0;
            break;
        case 'W':
            return waitForKey(viewer);
        case 'X':
            if (runCommand(viewer, position) == CommandEnd::leaveLoop) return quitViewer(viewer);
            return goToTop(viewer);
        case 'H':
            if (setBarText(viewer, position, viewer.screen.titleBar, viewer.screen.titleBar.size()))
                viewer.screen.drawTitleBar();
            break;
        case 'F':
            if (setBarText(viewer, position, viewer.screen.statusBar, StatusColumns::helpAreaEnd + 1))
                viewer.screen.drawStatusBar();
            break;
        case 'P':
            state.keysLocked = 1;
            break;
        case 'R':
            state.keysLocked = 0;
            break;
        case 'Z':
            state.pendingMotion = PendingMotion::goToTop;
            break;
        case '{':
            return searchForText(viewer, position);
        default:
            if (letter >= '0' && letter <= '9') state.pendingLabel = letter;
            break;
    }
    return Next::goOn;
}

}  // namespace selfdoc
