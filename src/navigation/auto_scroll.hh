#pragma once
// The document scrolling by itself, one line per period of clock ticks, until a key or a line
// that comes into view asks for something else.

#include "control/next.hh"

namespace selfdoc {

struct Viewer;

enum class ScrollDirection { forward, backward };

Next autoScroll(Viewer& viewer, ScrollDirection direction);

}  // namespace selfdoc
