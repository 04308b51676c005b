#include "navigation/scrolling.hh"

#include "control/viewer.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

// The top line that puts the last line on the window's last row.
std::int16_t lastPageTop(const Viewer& v) { return static_cast<std::int16_t>(v.entryCount() - 1 - pageLines); }

// The one-line draw keeps the offset rule of the page, so the incoming row shows the same
// columns as the rows around it.
Next drawLineOnRow(Viewer& v, int line, int row) {
    v.state.renderRow = static_cast<std::uint16_t>(row);
    if (auto p = skipColumnOffset(v, v.lineStart(line))) return renderLine(v, *p);
    return Next::goOn;
}

}  // namespace

void clampTopLine(Viewer& v) {
    std::int16_t& top = v.state.topLine;
    if (top < 0) {
        top = 0;
    } else if (v.entryCount() <= pageLines) {
        top = 0;
    } else if (top > lastPageTop(v)) {
        top = lastPageTop(v);
    }
}

Next scrollForwardOneLine(Viewer& v) {
    if (v.entryCount() <= pageLines) return Next::goOn;
    if (v.state.topLine >= lastPageTop(v)) return Next::goOn;
    ++v.state.topLine;
    v.screen.scrollTextWindowUp();
    return drawLineOnRow(v, v.state.topLine + pageLines - 1, textWindow.bottom);
}

Next scrollBackOneLine(Viewer& v) {
    if (v.state.topLine <= 0) return Next::goOn;
    --v.state.topLine;
    v.screen.scrollTextWindowDown();
    return drawLineOnRow(v, v.state.topLine, textWindow.top);
}

Next goToTop(Viewer& v) {
    v.state.columnOffset = 0;
    v.state.topLine = 0;
    return Next::restart;
}

Next columnsLeft(Viewer& v) {
    auto offset = static_cast<std::int16_t>(v.state.columnOffset - sidewaysStep);
    v.state.columnOffset = offset < 0 ? std::int16_t{0} : offset;
    return Next::fullRedisplay;
}

// The limit is compared without sign, so an offset that a label jump left far out in a long
// line comes back to the limit instead of wrapping to a negative offset.
Next columnsRight(Viewer& v) {
    const auto offset = static_cast<std::uint16_t>(v.state.columnOffset + sidewaysStep);
    v.state.columnOffset = offset >= sidewaysLimit ? std::int16_t{sidewaysLimit} : static_cast<std::int16_t>(offset);
    return Next::fullRedisplay;
}

Next goToEnd(Viewer& v) {
    v.state.columnOffset = 0;
    v.state.topLine = lastPageTop(v);
    clampTopLine(v);
    return Next::fullRedisplay;
}

Next pageBack(Viewer& v) {
    if (v.state.topLine == 0) return Next::flagsCheck;
    v.state.topLine = static_cast<std::int16_t>(v.state.topLine - pageLines);
    clampTopLine(v);
    return Next::fullRedisplay;
}

Next pageForward(Viewer& v) {
    v.state.topLine = static_cast<std::int16_t>(v.state.topLine + pageLines);
    clampTopLine(v);
    return Next::fullRedisplay;
}

Next lineForward(Viewer& v) {
    if (Next next = scrollForwardOneLine(v); next != Next::goOn) return next;
    return Next::statusUpdate;
}

Next lineBack(Viewer& v) {
    if (v.state.topLine == 0) return Next::flagsCheck;
    if (Next next = scrollBackOneLine(v); next != Next::goOn) return next;
    return Next::statusUpdate;
}

}  // namespace selfdoc
