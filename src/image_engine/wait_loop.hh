#pragma once
// The program's waits, recognised so that the emulator need not run them. A wait is a loop
// that only asks the PC whether a key is waiting (INT 16h function 01h) or what the tick
// count is (INT 1Ah function 00h) until the answer changes. Once the program makes a poll in
// the very state (registers and memory) in which it made one a few polls before, and every
// poll in between got the answer it got then, the program is bound to go round the same polls
// again for as long as the answers stay the same: the engine then makes those polls itself,
// the same calls in the same order with the same registers, and lets the emulator go on only
// at the first answer that differs. The PC sees the calls the program makes, one for one; the
// machine's own wait (the terminal sleeps on a clock that stands still) is used as before,
// and a virtual PC's 1000 calls a tick cost what the C++ engine's cost.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image_engine/registers.hh"

namespace selfdoc {

// True for the two polls, which change nothing but the registers they answer in.
bool isPoll(std::uint8_t number, const Registers& before);

class WaitLoop {
public:
    // The longest round of polls recognised: the repetition guard's key test and two clock
    // reads take three.
    static constexpr std::size_t longestRound = 4;
    // The most bytes written between two polls of a round (return addresses, a counter).
    static constexpr std::size_t mostWrites = 32;

    struct ByteWrite {
        std::uint32_t address;
        std::uint8_t before;
        std::uint8_t after;
    };
    struct Poll {
        std::uint8_t number = 0;
        Registers before;
        Registers after;
        // What the program wrote from this poll to the next one, in order.
        std::vector<ByteWrite> writes;
        bool tooManyWrites = false;
    };

    // A call into the PC other than a poll, or anything else that breaks the round: start over.
    void forget() { polls_.clear(); }
    // True when a write needs to be told (a poll has been seen since the last forget).
    bool watching() const { return !polls_.empty(); }
    void written(std::uint32_t address, std::uint8_t before, std::uint8_t after);
    // A poll that the program made and the PC answered.
    void polled(std::uint8_t number, const Registers& before, const Registers& after);
    // The round that the program has come back to the start of, with this poll about to be
    // made in the state of the round's first poll; none when it has not.
    std::optional<std::vector<Poll>> roundAt(std::uint8_t number, const Registers& before) const;

private:
    bool memoryAsAt(std::size_t first) const;

    // The last polls, oldest first, at most longestRound of them.
    std::vector<Poll> polls_;
};

}  // namespace selfdoc
