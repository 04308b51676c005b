#include "control/repetition_guard.hh"

#include "control/key_codes.hh"
#include "control/quit.hh"
#include "control/viewer.hh"

namespace selfdoc {

RepetitionGuard::Fingerprint RepetitionGuard::fingerprintOf(const Viewer& v, Next departure) {
    const ViewerState& s = v.state;
    Fingerprint f;
    f.kind = departure;
    f.topLine = s.topLine;
    f.columnOffset = s.columnOffset;
    f.flags = std::uint32_t{s.textAttribute} | std::uint32_t{s.pendingMotion} << 8 |
              std::uint32_t{s.pendingLabel} << 16 | std::uint32_t{s.outputHidden != 0} << 24 |
              std::uint32_t{s.showPosition != 0} << 25 | std::uint32_t{s.keysLocked != 0} << 26 |
              std::uint32_t{s.quitRequested != 0} << 27;
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i <= v.searchField.capacity(); ++i) hash = (hash ^ v.searchField[i]) * 16777619u;
    f.searchHash = hash ^ v.searchLength;
    return f;
}

// Brent's cycle finding: one saved state, compared with every departure and moved on at each
// power of two, finds any cycle without keeping a history.
Next RepetitionGuard::depart(Viewer& v, Next departure) {
    if (watch_) watch_->departing(departure);
    const Fingerprint now = fingerprintOf(v, departure);
    if (!sinceKey_) {
        sinceKey_ = true;
        looping_ = false;
        saved_ = now;
        power_ = 1;
        steps_ = 0;
        return departure;
    }
    if (!looping_) {
        if (now == saved_) {
            looping_ = true;
        } else {
            if (++steps_ == power_) {
                saved_ = now;
                steps_ = 0;
                if (power_ < (1u << 30)) power_ *= 2;
            }
            return departure;
        }
    }
    // Each key test is followed by two clock reads in a row: a machine that sleeps while a
    // program reads a clock that stands still then sleeps until the tick, instead of
    // alternating key tests and clock reads at full speed.
    const std::uint32_t start = v.pc.readTickCount();
    for (;;) {
        if (auto key = v.pc.peekKey()) {
            if (charCode(*key) != KeyChar::esc) return Next::keyRead;
            (void)v.pc.waitKey();
            return quitViewer(v);
        }
        if (v.pc.readTickCount() != start || v.pc.readTickCount() != start) return departure;
    }
}

}  // namespace selfdoc
