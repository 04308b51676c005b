#pragma once
// Moving the view: by one line with one BIOS scroll and one line drawn, by a page, sideways
// by 20 columns, to the top and to the end.

#include "base/screen_geometry.hh"
#include "control/next.hh"

namespace selfdoc {

struct Viewer;

constexpr int pageLines = ScreenSize::textRows;
constexpr int sidewaysStep = Sideways::step;
constexpr int sidewaysLimit = Sideways::limit;

void clampTopLine(Viewer& viewer);
// Both draw the incoming line with its markup; goOn unless that line leaves the page.
Next scrollForwardOneLine(Viewer& viewer);
Next scrollBackOneLine(Viewer& viewer);
// Line 0 at the first column, from the restart.
Next goToTop(Viewer& viewer);

// The handlers of the navigation keys.
Next columnsLeft(Viewer& viewer);
Next columnsRight(Viewer& viewer);
Next goToEnd(Viewer& viewer);
Next pageBack(Viewer& viewer);
Next pageForward(Viewer& viewer);
Next lineForward(Viewer& viewer);
Next lineBack(Viewer& viewer);

}  // namespace selfdoc
