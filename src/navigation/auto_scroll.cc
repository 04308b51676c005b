#include "navigation/auto_scroll.hh"

#include "control/key_codes.hh"
#include "control/viewer.hh"
#include "navigation/scrolling.hh"

namespace selfdoc {
namespace {

// The period P is kept as the mask of the tick bits that stay equal within one block of P
// ticks: 0x10000 - P.
class Period {
public:
    std::uint16_t mask() const { return static_cast<std::uint16_t>(0x10000u - ticks_); }
    void faster() {
        if (ticks_ > 1) ticks_ /= 2;
    }
    void slower() {
        if (ticks_ < 256) ticks_ *= 2;
    }

private:
    unsigned ticks_ = 8;
};

enum class KeyTest { step, endRun };

// Ins and Del change the speed, the space bar pauses; any other key ends the run and stays
// in the buffer for the main loop.
KeyTest testKeys(Viewer& viewer, Period& period) {
    while (auto key = viewer.pc.peekKey()) {
        if (scanCode(*key) == ScanCode::ins) {
            (void)viewer.pc.waitKey();
            period.faster();
        } else if (scanCode(*key) == ScanCode::del) {
            (void)viewer.pc.waitKey();
            period.slower();
        } else if (charCode(*key) == KeyChar::space) {
            (void)viewer.pc.waitKey();
            std::optional<KeyWord> next;
            while (!(next = viewer.pc.peekKey())) {
            }
            if (charCode(*next) != KeyChar::space) return KeyTest::endRun;
            (void)viewer.pc.waitKey();
            return KeyTest::step;
        } else {
            return KeyTest::endRun;
        }
    }
    return KeyTest::step;
}

// The step comes when the tick count enters the next block of P ticks.
void waitForNextBlock(Viewer& viewer, std::uint16_t mask) {
    const std::uint32_t start = viewer.pc.readTickCount();
    const std::uint16_t high = static_cast<std::uint16_t>(start >> 16);
    const std::uint16_t low = static_cast<std::uint16_t>(start) & mask;
    for (;;) {
        const std::uint32_t now = viewer.pc.readTickCount();
        if (static_cast<std::uint16_t>(now >> 16) != high || (static_cast<std::uint16_t>(now) & mask) != low) return;
    }
}

bool goesOn(std::uint8_t pendingMotion, ScrollDirection direction) {
    const std::uint8_t same =
        direction == ScrollDirection::forward ? PendingMotion::autoScrollForward : PendingMotion::autoScrollBackward;
    return pendingMotion == PendingMotion::none || pendingMotion == same;
}

}  // namespace

Next autoScroll(Viewer& viewer, ScrollDirection direction) {
    Period period;
    for (;;) {
        if (testKeys(viewer, period) == KeyTest::endRun) {
            viewer.state.pendingMotion = PendingMotion::none;
            return Next::statusUpdate;
        }
        viewer.guard.keyboardWatched();
        waitForNextBlock(viewer, period.mask());
        if (direction == ScrollDirection::forward) {
            if (Next next = scrollForwardOneLine(viewer); next != Next::goOn) return next;
        } else {
            if (viewer.state.topLine == 0) return Next::statusUpdate;
            if (Next next = scrollBackOneLine(viewer); next != Next::goOn) return next;
        }
        if (!goesOn(viewer.state.pendingMotion, direction)) return Next::statusUpdate;
    }
}

}  // namespace selfdoc
