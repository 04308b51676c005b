#pragma once
// The virtual PC's keyboard: a key script typed into a BIOS-like keyboard buffer on a
// virtual clock. Moments are counted in platform calls (the clock's finest unit).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/key_script.hh"
#include "pc/pc.hh"

namespace selfdoc {

class ScriptedKeyboard {
public:
    // The BIOS ring has 16 words and keeps one free: 15 keys wait at most. A key typed into
    // a full buffer is lost, as the BIOS drops it (with a beep).
    static constexpr std::size_t bufferCapacity = 15;

    explicit ScriptedKeyboard(std::vector<ScriptedKey> script = {}, std::uint64_t momentsPerTick = 1000);

    // Types, in script order, every timed key that is due at `now`.
    void typeDueKeys(std::uint64_t now);
    // The moment the next key of the script falls due, when it is a timed one.
    std::optional<std::uint64_t> nextDue() const;
    // True when the script has a next key and it waits for the program to ask for a key.
    bool nextIsUnmarked() const { return next_ < script_.size() && !script_[next_].waitTicks; }
    // Types the next key of the script now, and with it every timed key then due.
    void typeNext(std::uint64_t now);

    std::optional<KeyWord> peek() const;
    std::optional<KeyWord> take();
    std::size_t keysWaiting() const { return (tail_ + ring_.size() - head_) % ring_.size(); }
    std::size_t keysTyped() const { return next_; }
    std::size_t keysLost() const { return lost_; }

private:
    void type(KeyWord key);

    std::vector<ScriptedKey> script_;
    std::uint64_t momentsPerTick_;
    std::size_t next_ = 0;
    std::uint64_t lastTyped_ = 0;
    std::array<KeyWord, bufferCapacity + 1> ring_{};
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    std::size_t lost_ = 0;
};

}  // namespace selfdoc
