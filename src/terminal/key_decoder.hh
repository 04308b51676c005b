#pragma once
// Turns the bytes a terminal sends into BIOS key words, and picks out its answers to the
// start-up queries. Pure: bytes in, inputs out; the caller owns the clock and calls
// expire() when no byte has followed a held prefix within the escape wait.
//
// Understood: plain and control bytes, UTF-8 (or Latin-1) characters, ESC as the Alt
// prefix, CSI and SS3 keys of xterm, VTE, Konsole, urxvt, the Linux console, tmux and
// screen in both cursor modes with their modifier encodings (CSI 1;m X, CSI n;m ~, SS3 m X,
// urxvt's $ ^ @ finals), xterm's CSI 27;m;c ~, the kitty keyboard protocol (CSI c;m u) and
// presses of xterm's SGR mouse reports (CSI < b;x;y M). A character is given with the scan
// code of the key that types it on a German PC keyboard (characterKeyWord).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "pc/pc.hh"

namespace selfdoc {

struct TerminalInput {
    enum class Kind : std::uint8_t {
        key,               // `key` holds the BIOS key word
        kittyFlags,        // CSI ? flags u: `value` holds the flags
        deviceAttributes,  // CSI ? ... c, the answer to the primary device attributes query
        modeReport,        // CSI ? mode ; state $ y: `mode` and `value` (0 not known, 1 set, 2 reset, 3, 4 permanent)
        cursorReport,      // CSI row ; column R, while one is expected: `mode` the row, `value` the column (from 1)
        untypable,         // a character that code page 437 does not have: no PC key types it
        mousePress,        // CSI < b ; x ; y M (SGR mouse): `key` the button code b, `mode` x, `value` y (from 1)
    };
    Kind kind = Kind::key;
    KeyWord key = 0;
    int mode = 0;
    int value = 0;
    friend bool operator==(const TerminalInput&, const TerminalInput&) = default;

    static TerminalInput ofKey(KeyWord key) { return {Kind::key, key, 0, 0}; }
};

class KeyDecoder {
public:
    // `utf8` false reads bytes 0x80 to 0xFF as Latin-1 characters.
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // While set, CSI row;column R is the answer to a cursor position query, not Ctrl+F3.
    void expectCursorReport(bool expected) { expectCursorReport_ = expected; }
    // Takes the bytes of one read.
    void feed(std::span<const std::uint8_t> bytes);
    // The next decoded input, in the order the bytes came.
    std::optional<TerminalInput> next();
    // Bytes are held that more bytes may complete: an ESC, a sequence cut short, part of a
    // UTF-8 character. The caller waits the escape delay for more, then calls expire().
    bool holding() const { return !held_.empty(); }
    std::size_t heldBytes() const { return held_.size(); }
    // No more bytes came: what is held is taken as it stands (a lone ESC is Esc, ESC [ is
    // Alt+[, a cut sequence is dropped).
    void expire();

private:
    struct Step {
        enum class Outcome : std::uint8_t { complete, incomplete } outcome = Outcome::complete;
        std::size_t length = 0;              // bytes consumed when complete
        std::optional<TerminalInput> input;  // nothing: the bytes mean nothing and are dropped
        bool altApplied = false;             // an ESC prefix was taken as Alt with this key
        bool cutLong = false;                // a sequence too long to hold: the rest of it follows
    };
    static Step complete(std::size_t length, std::optional<TerminalInput> input);
    static Step incomplete();

    void decodeHeld(bool final);
    Step decodeAt(std::size_t at, bool final) const;
    Step decodeEscape(std::size_t at, bool final) const;
    Step decodeEscapeEscape(std::size_t at, bool final) const;
    // The sequence that starts with ESC [ or ESC O at `at`; `extraModifiers` adds the Alt
    // of an ESC prefix.
    Step decodeCsi(std::size_t at, std::uint8_t extraModifiers, bool final) const;
    Step decodeLinuxFunctionKey(std::size_t at, std::uint8_t extraModifiers, bool final) const;
    Step decodeSs3(std::size_t at, std::uint8_t extraModifiers, bool final) const;
    Step decodeNonAscii(std::size_t at, bool final) const;

    bool utf8_;
    bool expectCursorReport_ = false;
    // The parameters and final byte of a sequence cut for its length are still to come, and
    // are dropped: a long answer of the terminal must not turn into keys.
    bool skippingRest_ = false;
    std::vector<std::uint8_t> held_;
    std::deque<TerminalInput> ready_;
};

}  // namespace selfdoc
