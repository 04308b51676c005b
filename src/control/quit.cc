/*
 * Leaves the screen ready for DOS, ends the program and tells the main loop so.
 */
#include "control/quit.hh"

#include "base/screen_geometry.hh"
#include "control/viewer.hh"

namespace selfdoc {

Next quitViewer(Viewer& viewer) {
    // A line count of 0 blanks the whole window, here one row.
    viewer.pc.scrollWindowDown({ScreenSize::statusRow, 0, ScreenSize::statusRow, ScreenSize::lastColumn}, 0,
                               Attribute::exitStatusRow);
    viewer.screen.setCursor(ScreenSize::lastTextRow, 0);
    if (viewer.mouseDriver) viewer.pc.showMouseCursor();
    viewer.pc.terminate(0);
    return Next::programEnded;
}

}  // namespace selfdoc
