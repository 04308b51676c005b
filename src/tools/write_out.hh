#pragma once
// The T key: the whole text as stored, markup included, to a file or printer the reader names.

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

Next writeOut(Viewer& viewer);

}  // namespace selfdoc
