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
KeyTest testKeys(Viewer& v, Period& period) {
    while (auto key = v.pc.peekKey()) {
        if (scanCode(*key) == ScanCode::ins) {
            (void)v.pc.waitKey();
            period.faster();
        } else if (scanCode(*key) == ScanCode::del) {
            (void)v.pc.waitKey();
            period.slower();
        } else if (charCode(*key) == KeyChar::space) {
            (void)v.pc.waitKey();
            std::optional<KeyWord> next;
            while (!(next = v.pc.peekKey())) {
            }
            if (charCode(*next) != KeyChar::space) return KeyTest::endRun;
            (void)v.pc.waitKey();
            return KeyTest::step;
        } else {
            return KeyTest::endRun;
        }
    }
    return KeyTest::step;
}

// The step comes when the tick count enters the next block of P ticks.
void waitForNextBlock(Viewer& v, std::uint16_t mask) {
    const std::uint32_t start = v.pc.readTickCount();
    const std::uint16_t high = static_cast<std::uint16_t>(start >> 16);
    const std::uint16_t low = static_cast<std::uint16_t>(start) & mask;
    for (;;) {
        const std::uint32_t now = v.pc.readTickCount();
        if (static_cast<std::uint16_t>(now >> 16) != high || (static_cast<std::uint16_t>(now) & mask) != low) return;
    }
}

bool goesOn(std::uint8_t pendingMotion, ScrollDirection direction) {
    const std::uint8_t same =
        direction == ScrollDirection::forward ? PendingMotion::autoScrollForward : PendingMotion::autoScrollBackward;
    return pendingMotion == PendingMotion::none || pendingMotion == same;
}

}  // namespace

Next autoScroll(Viewer& v, ScrollDirection direction) {
    Period period;
    for (;;) {
        if (testKeys(v, period) == KeyTest::endRun) {
            v.state.pendingMotion = PendingMotion::none;
            return Next::statusUpdate;
        }
        v.guard.keyboardWatched();
        waitForNextBlock(v, period.mask());
        if (direction == ScrollDirection::forward) {
            if (Next next = scrollForwardOneLine(v); next != Next::goOn) return next;
        } else {
            if (v.state.topLine == 0) return Next::statusUpdate;
            if (Next next = scrollBackOneLine(v); next != Next::goOn) return next;
        }
        if (!goesOn(v.state.pendingMotion, direction)) return Next::statusUpdate;
    }
}

}  // namespace selfdoc
