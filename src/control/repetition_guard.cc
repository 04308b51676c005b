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

RepetitionGuard::Fingerprint RepetitionGuard::fingerprintOf(const Viewer& viewer, Next departure) {
    const ViewerState& state = viewer.state;
    Fingerprint fingerprint{};
    std::size_t at = 0;
    const auto byte = [&](std::uint8_t b) {
        SELFDOC_INVARIANT(at < fingerprint.size());
        fingerprint[at++] = b;
    };
    const auto word = [&](std::uint16_t w) {
        byte(static_cast<std::uint8_t>(w & 0xFF));
        byte(static_cast<std::uint8_t>(w >> 8));
    };
    byte(static_cast<std::uint8_t>(departure));
    word(static_cast<std::uint16_t>(state.topLine));
    word(static_cast<std::uint16_t>(state.columnOffset));
    byte(state.textAttribute);
    // pendingMotion, quitRequested, outputHidden, pendingLabel, the reserved byte (never
    // written, so always the same), keysLocked, outputPath, showPosition.
    for (std::uint8_t b : {state.pendingMotion, state.quitRequested, state.outputHidden, state.pendingLabel,
                           std::uint8_t{0}, state.keysLocked, state.outputPath, state.showPosition})
        byte(b);
    word(viewer.searchLength);
    byte(viewer.searchField.capacity());
    for (std::size_t i = 0; i <= FieldCapacity::search; ++i) byte(viewer.searchField[i]);
    SELFDOC_INVARIANT(at == fingerprint.size());
    return fingerprint;
}

// Brent's cycle finding: one saved state, compared with every departure and moved on at each
// power of two, finds any cycle without keeping a history.
Next RepetitionGuard::depart(Viewer& viewer, Next departure) {
    if (watch_) watch_->departing(departure);
    const Fingerprint now = fingerprintOf(viewer, departure);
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
    const std::uint32_t start = viewer.pc.readTickCount();
    for (;;) {
        if (auto key = viewer.pc.peekKey()) {
            if (charCode(*key) != KeyChar::esc) return Next::keyRead;
            (void)viewer.pc.waitKey();
            return quitViewer(viewer);
        }
        if (viewer.pc.readTickCount() != start || viewer.pc.readTickCount() != start) return departure;
    }
}

}  // namespace selfdoc
