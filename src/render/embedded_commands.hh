#pragma once
// "~/" and a letter: commands that a document gives its viewer as the line holding them is drawn.

#include "control/next.hh"
#include "package/layout.hh"

namespace selfdoc {

struct Viewer;

// From the position of the '/'. Returns goOn with `position` where the line goes on, in the
// same column; or the point the main loop goes on at when the command leaves the page or
// ends the program.
Next runEmbeddedCommand(Viewer& viewer, layout::Address& position);

}  // namespace selfdoc
