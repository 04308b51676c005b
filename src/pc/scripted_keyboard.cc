/*
 * Plays a key script into a ring buffer on the caller's clock: the next timed key falls due a wait
 * after the last typed one, and peek and take read from the ring's head.
 */
#include "pc/scripted_keyboard.hh"

#include <utility>

namespace selfdoc {

ScriptedKeyboard::ScriptedKeyboard(std::vector<ScriptedKey> script, std::uint64_t momentsPerTick)
    : script_(std::move(script)), momentsPerTick_(momentsPerTick) {}

std::optional<std::uint64_t> ScriptedKeyboard::nextDue() const {
    if (next_ >= script_.size() || !script_[next_].waitTicks) return std::nullopt;
    return lastTyped_ + *script_[next_].waitTicks * momentsPerTick_;
}

void ScriptedKeyboard::typeDueKeys(std::uint64_t now) {
    for (auto due = nextDue(); due && *due <= now; due = nextDue()) {
        // The due moment, not `now`, is the base of the next wait, so a late call delays no later
        // key.
        lastTyped_ = *due;
        type(script_[next_++].key);
    }
}

void ScriptedKeyboard::typeNext(std::uint64_t now) {
    if (next_ >= script_.size()) return;
    lastTyped_ = now;
    type(script_[next_++].key);
    typeDueKeys(now);
}

void ScriptedKeyboard::type(KeyWord key) {
    const std::size_t after = (tail_ + 1) % ring_.size();
    // Head equal to tail means empty, so the last free slot stays unused.
    if (after == head_) {
        ++lost_;
        return;
    }
    ring_[tail_] = key;
    tail_ = after;
}

std::optional<KeyWord> ScriptedKeyboard::peek() const {
    if (head_ == tail_) return std::nullopt;
    return ring_[head_];
}

std::optional<KeyWord> ScriptedKeyboard::take() {
    if (head_ == tail_) return std::nullopt;
    const KeyWord key = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    return key;
}

}  // namespace selfdoc
