#include "navigation/scrolling.hh"

#include "control/viewer.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

// The top line that puts the last line on the window's last row.
std::int16_t lastPageTop(const Viewer& viewer) {
    return static_cast<std::int16_t>(viewer.entryCount() - 1 - pageLines);
}

// The one-line draw keeps the offset rule of the page, so the incoming row shows the same
// columns as the rows around it.
Next drawLineOnRow(Viewer& viewer, int line, int row) {
    viewer.state.renderRow = static_cast<std::uint16_t>(row);
    if (auto p = skipColumnOffset(viewer, viewer.lineStart(line))) return renderLine(viewer, *p);
    return Next::goOn;
}

}  // namespace

void clampTopLine(Viewer& viewer) {
    std::int16_t& top = viewer.state.topLine;
    if (top < 0) {
        top = 0;
    } else if (viewer.entryCount() <= pageLines) {
        top = 0;
    } else if (top > lastPageTop(viewer)) {
        top = lastPageTop(viewer);
    }
}

Next scrollForwardOneLine(Viewer& viewer) {
    if (viewer.entryCount() <= pageLines) return Next::goOn;
    if (viewer.state.topLine >= lastPageTop(viewer)) return Next::goOn;
    ++viewer.state.topLine;
    viewer.screen.scrollTextWindowUp();
    return drawLineOnRow(viewer, viewer.state.topLine + pageLines - 1, textWindow.bottom);
}

Next scrollBackOneLine(Viewer& viewer) {
    if (viewer.state.topLine <= 0) return Next::goOn;
    --viewer.state.topLine;
    viewer.screen.scrollTextWindowDown();
    return drawLineOnRow(viewer, viewer.state.topLine, textWindow.top);
}

Next goToTop(Viewer& viewer) {
    viewer.state.columnOffset = 0;
    viewer.state.topLine = 0;
    return Next::restart;
}

Next columnsLeft(Viewer& viewer) {
    auto offset = static_cast<std::int16_t>(viewer.state.columnOffset - sidewaysStep);
    viewer.state.columnOffset = offset < 0 ? std::int16_t{0} : offset;
    return Next::fullRedisplay;
}

// The limit is compared without sign, so an offset that a label jump left far out in a long
// line comes back to the limit instead of wrapping to a negative offset.
Next columnsRight(Viewer& viewer) {
    const auto offset = static_cast<std::uint16_t>(viewer.state.columnOffset + sidewaysStep);
    viewer.state.columnOffset =
        offset >= sidewaysLimit ? std::int16_t{sidewaysLimit} : static_cast<std::int16_t>(offset);
    return Next::fullRedisplay;
}

Next goToEnd(Viewer& viewer) {
    viewer.state.columnOffset = 0;
    viewer.state.topLine = lastPageTop(viewer);
    clampTopLine(viewer);
    return Next::fullRedisplay;
}

Next pageBack(Viewer& viewer) {
    if (viewer.state.topLine == 0) return Next::flagsCheck;
    viewer.state.topLine = static_cast<std::int16_t>(viewer.state.topLine - pageLines);
    clampTopLine(viewer);
    return Next::fullRedisplay;
}

Next pageForward(Viewer& viewer) {
    viewer.state.topLine = static_cast<std::int16_t>(viewer.state.topLine + pageLines);
    clampTopLine(viewer);
    return Next::fullRedisplay;
}

Next lineForward(Viewer& viewer) {
    if (Next next = scrollForwardOneLine(viewer); next != Next::goOn) return next;
    return Next::statusUpdate;
}

Next lineBack(Viewer& viewer) {
    if (viewer.state.topLine == 0) return Next::flagsCheck;
    if (Next next = scrollBackOneLine(viewer); next != Next::goOn) return next;
    return Next::statusUpdate;
}

}  // namespace selfdoc
