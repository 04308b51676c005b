#include "control/repetition_guard.hh"

#include "base/invariant.hh"

#include "control/key_codes.hh"
#include "control/quit.hh"
#include "control/viewer.hh"
#include "package/layout.hh"

namespace selfdoc {

// The fingerprint's parts are the image's runs of bytes.
static_assert(layout::columnOffset + 2 - layout::topLine == 4);
static_assert(layout::showPosition + 1 - layout::pendingMotion == 8);
static_assert(layout::reservedFlag == layout::pendingLabel + 1);
static_assert(layout::searchField + 1 + FieldCapacity::search + 1 - layout::searchLength ==
              2 + 1 + FieldCapacity::search + 1);

RepetitionGuard::Fingerprint RepetitionGuard::fingerprintOf(const Viewer& v, Next departure) {
    const ViewerState& s = v.state;
    Fingerprint f{};
    std::size_t at = 0;
    const auto byte = [&](std::uint8_t b) {
        SELFDOC_INVARIANT(at < f.size());
        f[at++] = b;
    };
    const auto word = [&](std::uint16_t w) {
        byte(static_cast<std::uint8_t>(w & 0xFF));
        byte(static_cast<std::uint8_t>(w >> 8));
    };
    byte(static_cast<std::uint8_t>(departure));
    word(static_cast<std::uint16_t>(s.topLine));
    word(static_cast<std::uint16_t>(s.columnOffset));
    byte(s.textAttribute);
    // pendingMotion, quitRequested, outputHidden, pendingLabel, the reserved byte (never
    // written, so always the same), keysLocked, outputPath, showPosition.
    for (std::uint8_t b : {s.pendingMotion, s.quitRequested, s.outputHidden, s.pendingLabel, std::uint8_t{0},
                           s.keysLocked, s.outputPath, s.showPosition})
        byte(b);
    word(v.searchLength);
    byte(v.searchField.capacity());
    for (std::size_t i = 0; i <= FieldCapacity::search; ++i) byte(v.searchField[i]);
    SELFDOC_INVARIANT(at == f.size());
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
