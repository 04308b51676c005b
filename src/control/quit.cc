#include "control/quit.hh"

#include "base/screen_geometry.hh"
#include "control/viewer.hh"

namespace selfdoc {

Next quitViewer(Viewer& v) {
    v.pc.scrollWindowDown({ScreenSize::statusRow, 0, ScreenSize::statusRow, ScreenSize::lastColumn}, 0,
                          Attribute::exitStatusRow);
    v.screen.setCursor(ScreenSize::lastTextRow, 0);
    if (v.mouseDriver) v.pc.showMouseCursor();
    v.pc.terminate(0);
    return Next::programEnded;
}

}  // namespace selfdoc
