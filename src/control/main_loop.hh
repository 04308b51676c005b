#pragma once
// The steps of the main loop that other operations continue at or call.

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

// A colour code standing at the very start of the text is applied again.
void applyLeadingColourCode(Viewer& viewer);
// A pending quit, label or motion, in that order; goOn when nothing is pending.
Next checkFlags(Viewer& viewer);
// One key read, translated and dispatched.
Next readAndDispatchKey(Viewer& viewer);

}  // namespace selfdoc
