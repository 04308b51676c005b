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
bool setBarText(Viewer& v, layout::Address& p, std::array<std::uint8_t, N>& bar, std::size_t blanked) {
    std::fill_n(bar.begin(), blanked, std::uint8_t{' '});
    if (v.byteAt(p++) != '{') return false;
    std::size_t stored = 0;
    takeTextInBraces(v.memory, p, [&](std::uint8_t b) {
        if (stored < barTextLimit) bar[stored++] = b;
        return true;
    });
    return true;
}

// Keys typed before the pause are thrown away; the key that ends it passes no translation and
// no lock, and only Esc does anything with it.
Next waitForKey(Viewer& v) {
    while (v.pc.peekKey()) (void)v.pc.waitKey();
    const KeyWord key = v.pc.waitKey();
    v.guard.keyboardWatched();
    if (charCode(key) == KeyChar::esc) return quitViewer(v);
    return Next::goOn;
}

Next searchForText(Viewer& v, layout::Address& p) {
    PromptField& field = v.searchField;
    std::size_t stored = 0;
    takeTextInBraces(v.memory, p, [&](std::uint8_t b) {
        field[stored++] = b;
        return stored < searchTextLimit;
    });
    // Two NULs after the text, as far as the field reaches: position 63 is the terminator.
    for (std::size_t i = stored; i < stored + 2 && i <= searchTextLimit; ++i) field[i] = 0;
    v.state.topLine = static_cast<std::int16_t>(v.state.topLine + 1);
    return startSearch(v);
}

}  // namespace

Next runEmbeddedCommand(Viewer& v, layout::Address& p) {
    ViewerState& s = v.state;
    ++p;  // the '/'
    const std::uint8_t letter = v.byteAt(p++);
    switch (letter) {
        case 'U':
            return Next::lineBackThenRedisplay;
        case 'D':
            return Next::lineForwardThenRedisplay;
        case 'T':
            return goToTop(v);
        case 'S':
            s.pendingMotion = PendingMotion::autoScrollForward;
            break;
        case 'B':
            s.pendingMotion = PendingMotion::autoScrollBackward;
            break;
        case 'Q':
            s.quitRequested = 0xFF;
            break;
        case 'O':
            s.outputHidden = 0xFF;
            break;
        case 'N':
            s.outputHidden = 0;
            break;
        case 'W':
            return waitForKey(v);
        case 'X':
            if (runCommand(v, p) == CommandEnd::leaveLoop) return quitViewer(v);
            return goToTop(v);
        case 'H':
            if (setBarText(v, p, v.screen.titleBar, v.screen.titleBar.size())) v.screen.drawTitleBar();
            break;
        case 'F':
            if (setBarText(v, p, v.screen.statusBar, StatusColumns::helpAreaEnd + 1)) v.screen.drawStatusBar();
            break;
        case 'P':
            s.keysLocked = 1;
            break;
        case 'R':
            s.keysLocked = 0;
            break;
        case 'Z':
            s.pendingMotion = PendingMotion::goToTop;
            break;
        case '{':
            return searchForText(v, p);
        default:
            if (letter >= '0' && letter <= '9') s.pendingLabel = letter;
            break;
    }
    return Next::goOn;
}

}  // namespace selfdoc
