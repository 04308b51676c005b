#pragma once
// Some documents send the viewer round for ever without reading a key ("~/T" on the top page,
// a label command that lands on itself). The guard watches the departures that no key read
// separates and, once the same state comes round again, lets the reader out: between
// repetitions it waits for the next clock tick watching the keyboard, so the loop does not spin,
// a waiting Esc quits and any other key is read and acted on. Chains that do not repeat a state
// run exactly as written.

#include <array>
#include <cstddef>
#include <cstdint>

#include "control/next.hh"
#include "tools/prompt_field.hh"

namespace selfdoc {

struct Viewer;

// A tool that follows the viewer's runs (check's search for loops) hears of every departure
// the guard passes, before the guard looks at it, and of every time the reader had the
// keyboard. It may stop the run by throwing, as a machine does.
class GuardWatch {
public:
    virtual void departing(Next departure) = 0;
    virtual void keyboardWatched() = 0;

protected:
    ~GuardWatch() = default;
};

class RepetitionGuard {
public:
    // A key was read by the main loop: whatever came before is no repetition.
    void keyRead() { restart(); }
    // The reader had the keyboard all the same: a pause of the document read a key, or
    // automatic scrolling watched the keyboard before a step. Chains through either are
    // paced by the reader or the clock and left by a key as written, so they are no loop.
    void keyboardWatched() {
        if (watch_) watch_->keyboardWatched();
        restart();
    }
    void setWatch(GuardWatch* watch) { watch_ = watch; }
    // A departure the viewer is about to take; returns it, or where the reader's key leads.
    Next depart(Viewer& viewer, Next departure);
    // True once the departures since the last key read have come round to a state seen before.
    bool looping() const { return looping_; }

private:
    void restart() {
        sinceKey_ = false;
        looping_ = false;
    }

    // The state compared, byte for byte as the image lays it out and compares it: the
    // departure; topLine and columnOffset; textAttribute; the flag bytes from pendingMotion to
    // showPosition; searchLength, the search field's capacity, its positions and terminator.
    // All the markup can change while no key is read. Bytes, not a digest of them: two states
    // are the same only when they are, on both engines.
    static constexpr std::size_t flagBytes = 8;
    static constexpr std::size_t searchBytes = 2 + 1 + FieldCapacity::search + 1;
    static constexpr std::size_t fingerprintSize = 1 + 4 + 1 + flagBytes + searchBytes;
    using Fingerprint = std::array<std::uint8_t, fingerprintSize>;
    static Fingerprint fingerprintOf(const Viewer& viewer, Next departure);

    GuardWatch* watch_ = nullptr;
    bool sinceKey_ = false;
    bool looping_ = false;
    Fingerprint saved_{};
    std::uint32_t power_ = 1;
    std::uint32_t steps_ = 0;
};

}  // namespace selfdoc
