#include "render/label_jump.hh"

#include "control/viewer.hh"
#include "render/line_walk.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t cr = 0x0D;
// A line of a file without its CR would run on round the segment; one lap is all there is.
constexpr int scanLimit = static_cast<int>(layout::segmentSize);

}  // namespace

int bytesBeforeCr(const Viewer& viewer, int k) {
    const layout::Address start = viewer.lineStart(k);
    int n = 0;
    while (n < scanLimit && viewer.byteAt(static_cast<layout::Address>(start + n)) != cr) ++n;
    return n;
}

std::optional<int> matchLabelInLine(const Viewer& viewer, int line, int fromByte, std::uint8_t digit) {
    const layout::Address start = viewer.lineStart(line);
    int at = fromByte;
    auto take = [&]() { return viewer.byteAt(static_cast<layout::Address>(start + at++)); };
    while (at - fromByte < scanLimit) {
        const std::uint8_t first = take();
        if (first == cr) return std::nullopt;
        if (first != '~') continue;
        int tilde = at - 1;
        for (;;) {
            const std::uint8_t second = take();
            if (second == cr) return std::nullopt;
            if (second != '#') break;  // an escaped tilde or no label: on from the next byte
            const std::uint8_t name = take();
            if (name == cr) return std::nullopt;
            if (name == digit) return tilde;
            if (name != '~') break;
            tilde = at - 1;
        }
    }
    return std::nullopt;
}

Next jumpToLabel(Viewer& viewer, std::uint8_t digit) {
    const auto found = walkLines(viewer, viewer.state.topLine, byteAfterViewStart(viewer),
                                 [&](int k, int b) { return matchLabelInLine(viewer, k, b, digit); });
    // Neither is clamped: the label stands at the top left however near the end it lies.
    if (found) {
        viewer.state.topLine = static_cast<std::int16_t>(found->line);
        viewer.state.columnOffset = static_cast<std::int16_t>(found->byte);
    }
    return Next::fullRedisplay;
}

}  // namespace selfdoc
