#include "control/quit.hh"

#include "control/viewer.hh"

namespace selfdoc {

Next quitViewer(Viewer& v) {
    v.pc.scrollWindowDown({24, 0, 24, 79}, 0, Attribute::exitStatusRow);
    v.screen.setCursor(23, 0);
    if (v.mouseDriver) v.pc.showMouseCursor();
    v.pc.terminate(0);
    return Next::programEnded;
}

}  // namespace selfdoc
