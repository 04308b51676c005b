// The terminal key decoder on any byte stream. The first input byte sets the decoder up and
// picks how the rest is cut into reads and where the escape wait runs out; the same bytes
// fed one at a time, with the waits at the same places, must decode alike, since a terminal
// may split its output anywhere.

#include <cstddef>
#include <string>
#include <vector>

#include "fuzz_targets.hh"
#include "terminal/key_decoder.hh"

namespace selfdoc::fuzz {
namespace {

// The longest sequence the decoder holds is 48 bytes; an ESC in front of it makes 49.
constexpr std::size_t mostHeld = 49;

struct Cut {
    std::size_t length;
    bool expireAfter;
};

// Reads of 1 to 16 bytes from a small generator seeded by the set-up byte.
std::vector<Cut> cutsFor(std::uint8_t seed, std::size_t size) {
    std::vector<Cut> cuts;
    std::uint32_t state = 0x9E3779B9u ^ (seed * 0x01000193u);
    for (std::size_t at = 0; at < size;) {
        state = state * 1664525u + 1013904223u;
        const std::size_t length = std::min<std::size_t>(1 + (state >> 28), size - at);
        cuts.push_back(Cut{length, ((state >> 20) & 3) == 0});
        at += length;
    }
    return cuts;
}

void checkHeld(const KeyDecoder& decoder) {
    if (decoder.heldBytes() > mostHeld) {
        checkFailed("the decoder holds " + std::to_string(decoder.heldBytes()) + " bytes");
    }
    check(decoder.holding() == (decoder.heldBytes() > 0), "holding() disagrees with heldBytes()");
}

void drain(KeyDecoder& decoder, std::vector<TerminalInput>& out) {
    while (const std::optional<TerminalInput> input = decoder.next()) out.push_back(*input);
}

std::vector<TerminalInput> decode(std::span<const std::uint8_t> bytes, const std::vector<Cut>& cuts, bool utf8,
                                  bool byteByByte) {
    KeyDecoder decoder(utf8);
    std::vector<TerminalInput> out;
    std::size_t at = 0;
    for (const Cut& cut : cuts) {
        const auto read = bytes.subspan(at, cut.length);
        at += cut.length;
        if (byteByByte) {
            for (std::size_t i = 0; i < read.size(); ++i) {
                decoder.feed(read.subspan(i, 1));
                checkHeld(decoder);
            }
        } else {
            decoder.feed(read);
            checkHeld(decoder);
        }
        drain(decoder, out);
        if (cut.expireAfter) {
            decoder.expire();
            check(!decoder.holding(), "the decoder still holds bytes after the escape wait ran out");
            drain(decoder, out);
        }
    }
    decoder.expire();
    check(!decoder.holding(), "the decoder still holds bytes after the escape wait ran out");
    drain(decoder, out);
    check(!decoder.next(), "the decoder gave an input after it was drained");
    return out;
}

}  // namespace

void keyDecoderTarget(std::span<const std::uint8_t> input) {
    if (input.empty()) return;
    const std::uint8_t setUp = input[0];
    const bool utf8 = (setUp & 1) == 0;
    const auto bytes = input.subspan(1);
    const std::vector<Cut> cuts = cutsFor(setUp, bytes.size());

    const std::vector<TerminalInput> inReads = decode(bytes, cuts, utf8, false);
    const std::vector<TerminalInput> oneByOne = decode(bytes, cuts, utf8, true);
    check(inReads.size() <= bytes.size(), "more inputs than bytes");
    check(inReads == oneByOne, "the inputs depend on how the bytes were cut into reads");
}

}  // namespace selfdoc::fuzz
