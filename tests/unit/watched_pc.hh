#pragma once
// A virtual PC seen through a window: every call is passed on to the VirtualPc, and the
// calls that move the text window or start the status bar are noted with the clock tick
// they came at, so a test can measure the viewer's timing against the virtual clock.

#include <cstdint>
#include <vector>

#include "pc/forwarding_pc.hh"
#include "pc/virtual_pc.hh"

namespace selfdoc {

class WatchedPc final : public ForwardingPc {
public:
    explicit WatchedPc(VirtualPc& pc) : ForwardingPc(pc), pc_(pc) {}

    // Ticks of the one-line scrolls of the text window (rows 1 to 23), up and down alike.
    const std::vector<std::uint64_t>& scrollTicks() const { return scrollTicks_; }
    // Ticks at which a drawing of the status bar began (the cursor set to row 24, column 0).
    const std::vector<std::uint64_t>& statusBarTicks() const { return statusBarTicks_; }

    void setCursorPosition(CursorPosition position) override {
        if (position == CursorPosition{24, 0}) statusBarTicks_.push_back(tick());
        ForwardingPc::setCursorPosition(position);
    }
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        noteScroll(window, lines);
        ForwardingPc::scrollWindowUp(window, lines, fill);
    }
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        noteScroll(window, lines);
        ForwardingPc::scrollWindowDown(window, lines, fill);
    }

private:
    std::uint64_t tick() const { return pc_.moments() / VirtualPc::callsPerTick; }
    void noteScroll(ScreenWindow window, std::uint8_t lines) {
        if (window.top == 1 && window.bottom == 23 && lines == 1) scrollTicks_.push_back(tick());
    }

    VirtualPc& pc_;
    std::vector<std::uint64_t> scrollTicks_;
    std::vector<std::uint64_t> statusBarTicks_;
};

}  // namespace selfdoc
