/*
 * Keeps a short history of polls, each with the writes that followed it, and searches it for an
 * earlier state equal to the present one. `polled` opens an entry and `written` adds to the
 * newest, so calls must arrive in program order, with `roundAt` asked before the new poll is
 * recorded.
 */
#include "image_engine/wait_loop.hh"

#include <algorithm>

namespace selfdoc {

bool isPoll(std::uint8_t number, const Registers& before) {
    return (number == 0x16 && before.ah() == 0x01) || (number == 0x1A && before.ah() == 0x00);
}

void WaitLoop::written(std::uint32_t address, std::uint8_t before, std::uint8_t after) {
    if (polls_.empty()) return;
    Poll& last = polls_.back();
    if (last.tooManyWrites) return;
    // The 33rd write drops the list; the mark then rules out every round containing this poll.
    if (last.writes.size() == mostWrites) {
        last.tooManyWrites = true;
        last.writes.clear();
        return;
    }
    last.writes.push_back({address, before, after});
}

void WaitLoop::polled(std::uint8_t number, const Registers& before, const Registers& after) {
    if (polls_.size() == longestRound) polls_.erase(polls_.begin());
    polls_.push_back({number, before, after, {}, false});
}

// True when every byte written since poll `first` holds again what it held at that poll.
bool WaitLoop::memoryAsAt(std::size_t first) const {
    // One entry per address, pairing its first `before` with its latest `after`: writes 5 to 6,
    // then 6 to 5, count as unchanged.
    std::vector<ByteWrite> firstWrites;
    for (std::size_t at = first; at < polls_.size(); ++at) {
        if (polls_[at].tooManyWrites) return false;
        for (const ByteWrite& w : polls_[at].writes) {
            const auto seen = std::find_if(firstWrites.begin(), firstWrites.end(),
                                           [&](const ByteWrite& f) { return f.address == w.address; });
            if (seen == firstWrites.end()) {
                firstWrites.push_back(w);
            } else {
                seen->after = w.after;
            }
        }
    }
    return std::all_of(firstWrites.begin(), firstWrites.end(), [](const ByteWrite& w) { return w.before == w.after; });
}

std::optional<std::vector<WaitLoop::Poll>> WaitLoop::roundAt(std::uint8_t number, const Registers& before) const {
    // Tries the shortest round first: with A B A B recorded and A due, length 1 starts at B and
    // fails, length 2 returns A B.
    for (std::size_t length = 1; length <= polls_.size(); ++length) {
        const std::size_t first = polls_.size() - length;
        const Poll& start = polls_[first];
        if (start.number != number || !(start.before == before) || !memoryAsAt(first)) continue;
        return std::vector<Poll>(polls_.begin() + static_cast<std::ptrdiff_t>(first), polls_.end());
    }
    return std::nullopt;
}

}  // namespace selfdoc
