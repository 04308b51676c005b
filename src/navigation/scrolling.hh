#pragma once
// Moving the view: by one line with one BIOS scroll and one line drawn, by a page, sideways
// by 20 columns, to the top and to the end.

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

constexpr int pageLines = 23;        // the rows of the text window
constexpr int sidewaysStep = 20;     // columns a Left or Right moves
constexpr int sidewaysLimit = 1020;  // the column offset Right goes no further than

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
