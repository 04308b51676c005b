#pragma once

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

// Blanks the status row, puts the cursor on row 23 and ends the program with exit code 0;
// the title bar and the text window stay as they are.
Next quitViewer(Viewer& viewer);

}  // namespace selfdoc
