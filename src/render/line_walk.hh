#pragma once
// The walk that the label jump and the text search share: the rest of the start line from a
// start byte, then the lines after it to the last, then from line 0 round to the start line,
// which is so searched a second time, whole.

#include <algorithm>
#include <optional>

#include "control/viewer.hh"
#include "render/label_jump.hh"

namespace selfdoc {

struct LinePlace {
    int line;
    int byte;
};

// The start byte of the label jump and of the search: one after the first byte the top line
// shows. The offset is read as a 16-bit position, since a label far out in a long line leaves
// it beyond 32767, and a negative start would read before the line's first byte.
inline int byteAfterViewStart(const Viewer& viewer) {
    return static_cast<std::uint16_t>(viewer.state.columnOffset + 1);
}

// match(k, b) gives the byte position of a match in line k from byte b, if any.
template <typename Match>
std::optional<LinePlace> walkLines(const Viewer& viewer, int startLine, int startByte, Match match) {
    const int lastLine = viewer.entryCount() - 2;
    if (startLine >= 0 && startLine <= lastLine && startByte < bytesBeforeCr(viewer, startLine)) {
        if (auto at = match(startLine, startByte)) return LinePlace{startLine, *at};
    }
    for (int k = std::max(startLine + 1, 0); k <= lastLine; ++k) {
        if (auto at = match(k, 0)) return LinePlace{k, *at};
    }
    for (int k = 0; k <= std::min(startLine, lastLine); ++k) {
        if (auto at = match(k, 0)) return LinePlace{k, *at};
    }
    return std::nullopt;
}

}  // namespace selfdoc
