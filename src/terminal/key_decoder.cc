/*
 * Turns the terminal's input bytes into PC key words and terminal reports. feed appends to held_
 * and decodes what is whole; a sequence cut off at the end stays held until more bytes come or
 * expire settles it, which is how a lone Esc comes out. The decode methods only look at held_ and
 * return a Step: how many bytes to drop and what input, if any, they make. decodeHeld alone
 * removes bytes and fills the ready_ queue that next empties. A control sequence goes through
 * scanCsi, which finds its end, then csiReport, then csiKey.
 */
#include "terminal/key_decoder.hh"

#include <algorithm>
#include <array>

#include "codepage/cp437.hh"
#include "pc/pc_key_words.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr KeyWord escKey = 0x011B;
// Longest control sequence held; anything longer is no key and is dropped.
constexpr std::size_t longestSequence = 48;
// Marks a parameter that was left out, as distinct from a 0 that was sent.
constexpr int noNumber = -1;

// The keypad keys in the order of kitty's codes 57399 to 57416: 0 to 9, then . / * - + Enter = ,
// Laid out by hand: the digits on the first row, the other keys on the second.
// clang-format off
constexpr std::array<KeyWord, 18> keypadWords = {
    0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939,
    0x532E, 0x352F, 0x372A, 0x4A2D, 0x4E2B, 0x1C0D, 0x0D3D, 0x332C,
};
// clang-format on
enum KeypadIndex : std::size_t {
    // Indexes 0 to 9 are the digits, so the names start at 10 and must keep the order of
    // keypadWords.
    kpDecimal = 10,
    kpDivide,
    kpMultiply,
    kpSubtract,
    kpAdd,
    kpEnter,
    kpEqual,
    kpSeparator
};

// The parameters of a control sequence: fields split by ';', sub-fields by ':'.
struct Parameters {
    static constexpr std::size_t maxFields = 4;
    static constexpr std::size_t maxSubs = 3;
    std::array<std::array<int, maxSubs>, maxFields> values{};
    // Counts the fields seen, stored or not: "1;2;3;4;5" gives 5 while `values` keeps the first
    // four.
    std::size_t count = 0;

    Parameters() {
        for (auto& field : values) field.fill(noNumber);
    }
    // Only `field` is range-checked; `sub` must be below maxSubs.
    int get(std::size_t field, std::size_t sub = 0) const { return field < maxFields ? values[field][sub] : noNumber; }
};

// "1;5:3" gives values[0][0] = 1, values[1][0] = 5, values[1][1] = 3 and a count of 2. Fields and
// sub-fields beyond the array are read past without being stored.
Parameters parseParameters(std::span<const std::uint8_t> bytes) {
    Parameters parameters;
    std::size_t field = 0;
    std::size_t sub = 0;
    bool any = false;
    for (std::uint8_t byte : bytes) {
        if (byte == ';') {
            ++field;
            sub = 0;
        } else if (byte == ':') {
            ++sub;
        } else if (byte >= '0' && byte <= '9') {
            any = true;
            if (field < Parameters::maxFields && sub < Parameters::maxSubs) {
                int& value = parameters.values[field][sub];
                if (value == noNumber) value = 0;
                // Digits stop counting once the value reaches 1000000, so it stays at 9999999 or
                // less and cannot overflow an int.
                if (value < 1000000) value = value * 10 + (byte - '0');
            }
        }
    }
    // An empty list counts 0 fields, but a lone ';' counts 2 empty ones.
    parameters.count = any || field > 0 ? field + 1 : 0;
    return parameters;
}

// The parameter is one more than the modifier bits: 6 gives 5, Ctrl and Shift. The mask drops
// kitty's higher bits such as Caps Lock and Num Lock; a missing parameter or a 0 gives no
// modifier.
std::uint8_t modifiersOf(int parameter) { return parameter >= 1 ? static_cast<std::uint8_t>((parameter - 1) & 7) : 0; }

// Shared by CSI and SS3 sequences. A CSI that ends in 'R' gets here only after csiReport has
// declined it as a cursor report.
std::optional<NamedKey> letterKey(std::uint8_t final) {
    switch (final) {
        case 'A':
            return NamedKey::up;
        case 'B':
            return NamedKey::down;
        case 'C':
            return NamedKey::right;
        case 'D':
            return NamedKey::left;
        case 'H':
            return NamedKey::home;
        case 'F':
            return NamedKey::end;
        case 'E':
            return NamedKey::begin;
        case 'P':
            return NamedKey::f1;
        case 'Q':
            return NamedKey::f2;
        case 'R':
            return NamedKey::f3;
        case 'S':
            return NamedKey::f4;
        case 'Z':
            return NamedKey::backTab;
        default:
            return std::nullopt;
    }
}

// The keys of CSI n ~, with the Shift that the Linux console and urxvt put into the
// number for F3 to F10 (their Shift+F1 and Shift+F2 send F11's and F12's numbers).
struct TildeKey {
    NamedKey key;
    std::uint8_t modifiers;
};

std::optional<TildeKey> tildeKey(int number) {
    static constexpr struct {
        int number;
        TildeKey key;
    } keys[] = {
        {1, {NamedKey::home, 0}},
        {2, {NamedKey::insert, 0}},
        {3, {NamedKey::del, 0}},
        {4, {NamedKey::end, 0}},
        {5, {NamedKey::pageUp, 0}},
        {6, {NamedKey::pageDown, 0}},
        {7, {NamedKey::home, 0}},
        {8, {NamedKey::end, 0}},
        {11, {NamedKey::f1, 0}},
        {12, {NamedKey::f2, 0}},
        {13, {NamedKey::f3, 0}},
        {14, {NamedKey::f4, 0}},
        {15, {NamedKey::f5, 0}},
        {17, {NamedKey::f6, 0}},
        {18, {NamedKey::f7, 0}},
        {19, {NamedKey::f8, 0}},
        {20, {NamedKey::f9, 0}},
        {21, {NamedKey::f10, 0}},
        {23, {NamedKey::f11, 0}},
        {24, {NamedKey::f12, 0}},
        {25, {NamedKey::f3, modifier::shift}},
        {26, {NamedKey::f4, modifier::shift}},
        {28, {NamedKey::f5, modifier::shift}},
        {29, {NamedKey::f6, modifier::shift}},
        {31, {NamedKey::f7, modifier::shift}},
        {32, {NamedKey::f8, modifier::shift}},
        {33, {NamedKey::f9, modifier::shift}},
        {34, {NamedKey::f10, modifier::shift}},
    };
    // Numbers outside the table, and noNumber when the parameter is missing, match no entry and
    // make no key.
    for (const auto& entry : keys) {
        if (entry.number == number) return entry.key;
    }
    return std::nullopt;
}

// Gives 0, the "no key" value of this code, when code page 437 lacks the character.
KeyWord characterWord(char32_t character) {
    const std::optional<std::uint8_t> byte = unicodeToCp437(character);
    return byte ? characterKeyWord(*byte) : KeyWord{0};
}

// A character that no key of the PC types: the reader hears the bell.
TerminalInput untypable() { return TerminalInput{TerminalInput::Kind::untypable, 0, 0, 0}; }

// Whether a kitty key code names a character (not one of its private-use keys).
bool isCharacterCode(int code) { return code >= 0xA0 && code <= 0x10FFFF && !(code >= 0xE000 && code <= 0xF8FF); }

// A character key with modifiers, as kitty (CSI c;m u) and xterm (CSI 27;m;c ~) report it.
KeyWord modifiedCharacterWord(int code, std::uint8_t modifiers) {
    // The code was left out of the sequence.
    if (code < 0) return 0;
    if (code < 0x80) {
        const auto byte = static_cast<std::uint8_t>(code);
        // Alt is tested first, so Ctrl+Alt with a character gives the Alt word.
        if (modifiers & modifier::alt) return altKeyWord(byte);
        if (modifiers & modifier::ctrl) return ctrlKeyWord(byte);
        if (byte == 0x09 && (modifiers & modifier::shift)) return namedKeyWord(NamedKey::backTab, 0);
        // Kitty reports the unshifted letter along with Shift: 'a' (0x61) becomes 'A' (0x41).
        // Other characters keep their code, whatever Shift says.
        if ((modifiers & modifier::shift) && byte >= 'a' && byte <= 'z') {
            return asciiKeyWord(static_cast<std::uint8_t>(byte - 0x20));
        }
        return asciiKeyWord(byte);
    }
    constexpr int keypadFirst = 57399;
    constexpr int keypadLeft = 57417;
    // Modifiers play no part here: code 57404 is index 5, the keypad's 5, with or without Shift.
    if (code >= keypadFirst && code < keypadFirst + static_cast<int>(keypadWords.size())) {
        return keypadWords[static_cast<std::size_t>(code - keypadFirst)];
    }
    // Eleven codes, 57417 to 57427, in the order of the table below. These keys do take the
    // modifiers.
    if (code >= keypadLeft && code <= keypadLeft + 10) {
        constexpr std::array<NamedKey, 11> keys = {
            NamedKey::left, NamedKey::right, NamedKey::up,     NamedKey::down, NamedKey::pageUp, NamedKey::pageDown,
            NamedKey::home, NamedKey::end,   NamedKey::insert, NamedKey::del,  NamedKey::begin,
        };
        return namedKeyWord(keys[static_cast<std::size_t>(code - keypadLeft)], modifiers);
    }
    // Kitty's other private-use codes are modifier, media and higher function keys.
    if (code >= 0xE000 && code <= 0xF8FF) return 0;
    if (code > 0x10FFFF) return 0;
    // Outside ASCII the modifiers are dropped and the plain character stands.
    return characterWord(static_cast<char32_t>(code));
}

std::optional<KeyWord> ss3KeypadWord(std::uint8_t final) {
    // The letters 'p' to 'y' are the digits 0 to 9: 'u' is index 5.
    if (final >= 'p' && final <= 'y') return keypadWords[final - 'p'];
    switch (final) {
        case 'n':
            return keypadWords[kpDecimal];
        case 'o':
            return keypadWords[kpDivide];
        case 'j':
            return keypadWords[kpMultiply];
        case 'm':
            return keypadWords[kpSubtract];
        case 'k':
            return keypadWords[kpAdd];
        case 'M':
            return keypadWords[kpEnter];
        case 'X':
            return keypadWords[kpEqual];
        case 'l':
            return keypadWords[kpSeparator];
        default:
            return std::nullopt;
    }
}

// A control sequence CSI ... read whole: its marker ('?', '<' ...), intermediate byte,
// final byte, parameters, and length from the ESC.
struct CsiSequence {
    // whole; unfinished: the bytes held end inside it; cut: too long to hold, the rest
    // follows; broken: a byte no sequence holds there.
    enum class Ending : std::uint8_t { whole, unfinished, cut, broken } ending = Ending::whole;
    std::uint8_t marker = 0;
    std::uint8_t intermediate = 0;
    std::uint8_t finalByte = 0;
    Parameters parameters;
    std::size_t length = 0;
};

// What a whole sequence means: nothing (dropped), a key, or a terminal's answer.
struct Decoded {
    std::optional<TerminalInput> input;
    bool altApplied = false;  // the ESC prefix's Alt went into the key
};

// Reads the sequence at the start of `bytes` (ESC [ ...) to its final byte.
CsiSequence scanCsi(std::span<const std::uint8_t> bytes) {
    CsiSequence sequence;
    // Stores how the scan ended and the bytes it covers; the returned sequence is a copy.
    const auto ended = [&sequence](CsiSequence::Ending ending, std::size_t length) {
        sequence.ending = ending;
        sequence.length = length;
        return sequence;
    };
    // Past ESC and '['. The caller must have made sure that a third byte is there, since it is
    // read at once.
    std::size_t position = 2;
    if (bytes[position] >= 0x3C && bytes[position] <= 0x3F) sequence.marker = bytes[position++];
    const std::size_t parametersStart = position;
    std::size_t parametersEnd = position;
    for (;; ++position) {
        // The end of the bytes is tested before the byte is read, and before the length: 48 bytes
        // without a final byte are still unfinished, and only a 49th makes the sequence cut.
        if (position == bytes.size()) return ended(CsiSequence::Ending::unfinished, position);
        if (position >= longestSequence) return ended(CsiSequence::Ending::cut, position);
        const std::uint8_t byte = bytes[position];
        if (byte >= 0x30 && byte <= 0x3F) {
            // Parameters cannot follow an intermediate byte. The length stops short of the
            // offending byte, so decoding starts again at it.
            if (sequence.intermediate) return ended(CsiSequence::Ending::broken, position);
            parametersEnd = position + 1;
        } else if (byte >= 0x20 && byte <= 0x2F) {
            // urxvt ends its Shift keys with '$'; in a DEC private answer '$' leads the final.
            if (byte == '$' && !sequence.marker && !sequence.intermediate) {
                sequence.finalByte = byte;
                break;
            }
            sequence.intermediate = byte;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            sequence.finalByte = byte;
            break;
        } else {
            // A control byte or one above 0x7E breaks the sequence and is left in place, so an ESC
            // here can begin a new sequence.
            return ended(CsiSequence::Ending::broken, position);
        }
    }
    // The span ends after the last parameter byte, leaving out marker, intermediate and final.
    sequence.parameters = parseParameters(bytes.subspan(parametersStart, parametersEnd - parametersStart));
    return ended(CsiSequence::Ending::whole, position + 1);
}

// The terminal's answers and mouse presses; nothing when the sequence is a key's.
std::optional<Decoded> csiReport(const CsiSequence& sequence, std::uint8_t extraModifiers, bool expectCursorReport) {
    // An empty Decoded settles the sequence as dropped; nullopt passes it on to csiKey.
    const Parameters& parameters = sequence.parameters;
    const std::uint8_t finalByte = sequence.finalByte;
    if (sequence.marker == '?') {
        // An ESC stood before the answer. Dropping it here leaves altApplied false, so
        // decodeEscapeEscape gives Esc alone and the answer is decoded in the next round, without
        // the modifier.
        if (extraModifiers) return Decoded{};
        if (finalByte == 'u' && !sequence.intermediate)
            return Decoded{TerminalInput{TerminalInput::Kind::kittyFlags, 0, 0, std::max(parameters.get(0), 0)}};
        if (finalByte == 'c' && !sequence.intermediate)
            return Decoded{TerminalInput{TerminalInput::Kind::deviceAttributes, 0, 0, 0}};
        // CSI ? 2026 ; 2 $ y reports mode 2026 with the state 2. A missing state counts as 0; a
        // missing mode stays noNumber.
        if (finalByte == 'y' && sequence.intermediate == '$') {
            return Decoded{
                TerminalInput{TerminalInput::Kind::modeReport, 0, parameters.get(0), std::max(parameters.get(1), 0)}};
        }
        return Decoded{};
    }
    if (sequence.marker == '<' && !sequence.intermediate && finalByte == 'M' && parameters.count == 3 &&
        !extraModifiers) {
        // A press (or a wheel notch: b 64 and 65); releases and motion end in 'm' or add 32.
        return Decoded{TerminalInput{TerminalInput::Kind::mousePress,
                                     static_cast<KeyWord>(std::max(parameters.get(0), 0)),
                                     std::max(parameters.get(1), 1), std::max(parameters.get(2), 1)}};
    }
    // Key sequences have neither marker nor intermediate, so what is left with one is dropped.
    if (sequence.marker || sequence.intermediate) return Decoded{};
    // CSI 1 ; 2 R is both Shift+F3 and a cursor at row 1, column 2. The bytes cannot tell them
    // apart; only the expectation of a report does.
    if (finalByte == 'R' && expectCursorReport && parameters.count == 2 && !extraModifiers) {
        return Decoded{TerminalInput{TerminalInput::Kind::cursorReport, 0, std::max(parameters.get(0), 1),
                                     std::max(parameters.get(1), 1)}};
    }
    return std::nullopt;
}

// The key of a sequence that ends in a letter, '~', '^', '@', '$' or kitty's 'u'.
Decoded csiKey(const CsiSequence& sequence, std::uint8_t extraModifiers) {
    const Parameters& parameters = sequence.parameters;
    const std::uint8_t finalByte = sequence.finalByte;
    std::optional<KeyWord> key;
    bool named = false;
    if (const std::optional<NamedKey> letter = letterKey(finalByte)) {
        // In CSI 1 ; 5 A the second field holds the modifiers: Up with Ctrl.
        key = namedKeyWord(*letter, modifiersOf(parameters.get(1)) | extraModifiers);
        named = true;
    } else if (finalByte >= 'a' && finalByte <= 'd') {
        // urxvt's Shift with the arrows.
        constexpr std::array<NamedKey, 4> arrows = {NamedKey::up, NamedKey::down, NamedKey::right, NamedKey::left};
        key = namedKeyWord(arrows[finalByte - 'a'], modifier::shift | extraModifiers);
        named = true;
    } else if (finalByte == '~' && parameters.get(0) == 27 && parameters.count >= 3) {
        key = modifiedCharacterWord(parameters.get(2), modifiersOf(parameters.get(1)) | extraModifiers);
    } else if (finalByte == '~' || finalByte == '^' || finalByte == '@' || finalByte == '$') {
        if (const std::optional<TildeKey> tilde = tildeKey(parameters.get(0))) {
            std::uint8_t modifiers = tilde->modifiers | extraModifiers;
            // With '~' the modifiers come as a parameter, with the other finals the final byte
            // itself names them: CSI 3 ; 5 ~ and CSI 3 ^ both give Ctrl+Delete.
            if (finalByte == '~') modifiers |= modifiersOf(parameters.get(1));
            if (finalByte == '^') modifiers |= modifier::ctrl;
            if (finalByte == '@') modifiers |= modifier::ctrl | modifier::shift;
            if (finalByte == '$') modifiers |= modifier::shift;
            key = namedKeyWord(tilde->key, modifiers);
            named = true;
        }
    } else if (finalByte == 'u') {
        // Kitty: code[:alternates] ; modifiers[:event] ; text. Event 3 is a release.
        if (parameters.get(1, 1) == 3) return Decoded{};
        key = modifiedCharacterWord(parameters.get(0), modifiersOf(parameters.get(1)) | extraModifiers);
        // Only a character rings the bell. A modifier or media key also has no word, but is
        // dropped in silence.
        if (*key == 0 && isCharacterCode(parameters.get(0))) return Decoded{untypable()};
    }
    if (!key || *key == 0) return Decoded{};
    // Alt counts as applied for named keys only. ESC before CSI 97 u is therefore read as Esc,
    // then 'a', and not as Alt+A.
    return Decoded{TerminalInput::ofKey(*key), extraModifiers != 0 && named};
}

}  // namespace

void KeyDecoder::feed(std::span<const std::uint8_t> bytes) {
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    decodeHeld(false);
}

std::optional<TerminalInput> KeyDecoder::next() {
    if (ready_.empty()) return std::nullopt;
    TerminalInput input = ready_.front();
    ready_.pop_front();
    return input;
}

// With `final` set the decoders no longer wait for more bytes, so each unfinished sequence is
// settled and held_ ends up empty.
void KeyDecoder::expire() { decodeHeld(true); }

void KeyDecoder::decodeHeld(bool final) {
    std::size_t at = 0;
    while (at < held_.size()) {
        // The tail of a sequence that was cut as too long. The flag is a member because the tail
        // may arrive over several feeds.
        if (skippingRest_) {
            const std::uint8_t byte = held_[at];
            // Bytes from 0x20 to 0x7E belong to the tail and are consumed. One from 0x40 up is its
            // final byte and ends the skipping; a control byte or one above 0x7E ends it too, but
            // stays to be decoded.
            if (byte >= 0x20 && byte <= 0x7E) ++at;
            if (byte < 0x20 || byte > 0x3F) skippingRest_ = false;
            continue;
        }
        const Step step = decodeAt(at, final);
        // The bytes from `at` on stay held and are decoded again from their start when more
        // arrive.
        if (step.outcome == Step::Outcome::incomplete) break;
        if (step.input) ready_.push_back(*step.input);
        if (step.cutLong) skippingRest_ = true;
        // A complete step covers at least one byte, so the loop advances.
        at += step.length;
    }
    // Erased once, after the loop, because the offsets count from the start of held_.
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
}

KeyDecoder::Step KeyDecoder::complete(std::size_t length, std::optional<TerminalInput> input) {
    return Step{Step::Outcome::complete, length, input, false};
}

KeyDecoder::Step KeyDecoder::incomplete() { return Step{Step::Outcome::incomplete, 0, std::nullopt, false}; }

KeyDecoder::Step KeyDecoder::decodeAt(std::size_t at, bool final) const {
    const std::uint8_t b = held_[at];
    if (b == esc) return decodeEscape(at, final);
    if (b < 0x80) return complete(1, TerminalInput::ofKey(asciiKeyWord(b)));
    return decodeNonAscii(at, final);
}

KeyDecoder::Step KeyDecoder::decodeEscape(std::size_t at, bool final) const {
    // A single ESC may be the Esc key or the start of a sequence; only the lack of further bytes
    // decides.
    if (at + 1 == held_.size()) return final ? complete(1, TerminalInput::ofKey(escKey)) : incomplete();
    const std::uint8_t c = held_[at + 1];
    // Alt+[ and Alt+O send the same two bytes as CSI and SS3, so these tests come before the Alt
    // branch and the two decoders sort it out on expiry.
    if (c == '[') return decodeCsi(at, 0, final);
    if (c == 'O') return decodeSs3(at, 0, final);
    if (c == esc) return decodeEscapeEscape(at, final);
    // The Linux console sends Shift+Tab as ESC Tab; Alt+Tab rarely reaches a program.
    if (c == 0x09) return complete(2, TerminalInput::ofKey(namedKeyWord(NamedKey::backTab, 0)));
    if (c < 0x80) return complete(2, TerminalInput::ofKey(altKeyWord(c)));
    // Alt with a character outside ASCII: the PC has no such key; the character stands.
    Step character = decodeNonAscii(at + 1, final);
    // The ESC goes with the character, or with the malformed bytes, that it stood before.
    if (character.outcome == Step::Outcome::complete) ++character.length;
    return character;
}

KeyDecoder::Step KeyDecoder::decodeEscapeEscape(std::size_t at, bool final) const {
    // Covers the first ESC only; the second is decoded afresh in the next round.
    const Step lone = complete(1, TerminalInput::ofKey(escKey));
    // Two ESCs may still turn out to be Alt with a key sequence.
    if (at + 2 == held_.size()) return final ? lone : incomplete();
    const std::uint8_t c = held_[at + 2];
    if (c != '[' && c != 'O') return lone;
    // ESC in front of a key sequence is Alt with that key (urxvt) when the PC has an Alt
    // word for it; otherwise it is Esc typed just before the key (screen can join them).
    const Step prefixed = c == '[' ? decodeCsi(at + 1, modifier::alt, final) : decodeSs3(at + 1, modifier::alt, final);
    // Whether Alt applies is not known until the inner sequence is whole.
    if (prefixed.outcome == Step::Outcome::incomplete) return prefixed;
    if (!prefixed.altApplied) return lone;
    // The inner length counts from the second ESC: ESC ESC [ A is 3 bytes plus the first one.
    return complete(prefixed.length + 1, prefixed.input);
}

KeyDecoder::Step KeyDecoder::decodeCsi(std::size_t at, std::uint8_t extraModifiers, bool final) const {
    const std::size_t size = held_.size();
    if (at + 2 == size) {
        if (!final) return incomplete();
        // Nothing followed ESC [, so it was Alt+[. Behind another ESC no input is made here: the
        // caller gives Esc, and the next round finds ESC [ by itself.
        return extraModifiers ? complete(2, std::nullopt) : complete(2, TerminalInput::ofKey(altKeyWord('[')));
    }
    if (held_[at + 2] == '[') return decodeLinuxFunctionKey(at, extraModifiers, final);
    // The third byte that scanCsi reads at once is known to be there by now.
    const CsiSequence sequence = scanCsi(std::span(held_).subspan(at));
    if (sequence.ending == CsiSequence::Ending::unfinished) {
        return final ? complete(sequence.length, std::nullopt) : incomplete();
    }
    if (sequence.ending != CsiSequence::Ending::whole) {
        Step dropped = complete(sequence.length, std::nullopt);
        // A cut sequence has its remaining bytes skipped by decodeHeld; after a broken one
        // decoding resumes at the byte that broke it.
        dropped.cutLong = sequence.ending == CsiSequence::Ending::cut;
        return dropped;
    }
    // Reports are tried first, since csiKey would take a cursor report for F3.
    const std::optional<Decoded> report = csiReport(sequence, extraModifiers, expectCursorReport_);
    const Decoded decoded = report ? *report : csiKey(sequence, extraModifiers);
    Step step = complete(sequence.length, decoded.input);
    step.altApplied = decoded.altApplied;
    return step;
}

KeyDecoder::Step KeyDecoder::decodeLinuxFunctionKey(std::size_t at, std::uint8_t extraModifiers, bool final) const {
    // The Linux console's F1 to F5: CSI [ A to CSI [ E.
    const std::size_t size = held_.size();
    if (at + 3 == size) return final ? complete(size - at, std::nullopt) : incomplete();
    const std::uint8_t letter = held_[at + 3];
    // No such function key; the four bytes are dropped together.
    if (letter < 'A' || letter > 'E') return complete(4, std::nullopt);
    // Relies on f1 to f5 being consecutive in NamedKey: 'C' is two past f1, F3.
    const KeyWord key =
        namedKeyWord(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (letter - 'A')), extraModifiers);
    Step step = complete(4, TerminalInput::ofKey(key));
    step.altApplied = extraModifiers != 0;
    return step;
}

KeyDecoder::Step KeyDecoder::decodeSs3(std::size_t at, std::uint8_t extraModifiers, bool final) const {
    const std::size_t size = held_.size();
    std::size_t position = at + 2;
    if (position == size) {
        if (!final) return incomplete();
        return extraModifiers ? complete(2, std::nullopt) : complete(2, TerminalInput::ofKey(altKeyWord('O')));
    }
    // Konsole puts the modifier parameter between SS3 and the final: SS3 5 P is Ctrl+F1.
    int parameter = noNumber;
    // At most four digits are taken, so the parameter stays at 9999 or less.
    while (position < size && held_[position] >= '0' && held_[position] <= '9' && position - at < 6) {
        parameter = (parameter == noNumber ? 0 : parameter * 10) + (held_[position] - '0');
        ++position;
    }
    if (position == size) return final ? complete(size - at, std::nullopt) : incomplete();
    const std::uint8_t finalByte = held_[position];
    const std::size_t length = position + 1 - at;
    // This byte cannot end the sequence, so it is left for the next round and only the bytes
    // before it are dropped.
    if (finalByte < 0x40 || finalByte > 0x7E) return complete(length - 1, std::nullopt);
    const std::uint8_t modifiers = modifiersOf(parameter) | extraModifiers;

    KeyWord key = 0;
    bool named = false;
    if (const std::optional<NamedKey> letter = letterKey(finalByte)) {
        key = namedKeyWord(*letter, modifiers);
        named = true;
    } else if (finalByte >= 'a' && finalByte <= 'd') {
        // urxvt's Ctrl with the arrows.
        constexpr std::array<NamedKey, 4> arrows = {NamedKey::up, NamedKey::down, NamedKey::right, NamedKey::left};
        key = namedKeyWord(arrows[finalByte - 'a'], modifier::ctrl | modifiers);
        named = true;
    } else if (const std::optional<KeyWord> keypad = ss3KeypadWord(finalByte)) {
        // Keypad words ignore the modifiers, and `named` stays false, so an ESC in front is read
        // as the Esc key.
        key = *keypad;
    }
    if (key == 0) return complete(length, std::nullopt);
    Step step = complete(length, TerminalInput::ofKey(key));
    step.altApplied = extraModifiers != 0 && named;
    return step;
}

KeyDecoder::Step KeyDecoder::decodeNonAscii(std::size_t at, bool final) const {
    const std::uint8_t lead = held_[at];
    if (!utf8_) {
        // Outside UTF-8 the byte itself is taken as the code point, as in Latin-1: 0xE9 is é.
        const KeyWord key = characterWord(lead);
        return complete(1, key ? TerminalInput::ofKey(key) : untypable());
    }
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        // A stray continuation byte, C0 or C1 (which would only encode ASCII), or F5 and above
        // (past U+10FFFF). Dropped without a bell.
        return complete(1, std::nullopt);
    }
    for (std::size_t offset = 1; offset < length; ++offset) {
        if (at + offset == held_.size()) return final ? complete(offset, std::nullopt) : incomplete();
        const std::uint8_t continuation = held_[at + offset];
        // The byte that does not fit is kept: after E2, an 'A' is still typed and only the E2 is
        // lost.
        if ((continuation & 0xC0) != 0x80) return complete(offset, std::nullopt);
        // The second byte alone settles these: E0 and F0 with a low one are overlong, ED with a
        // high one is a surrogate, F4 with a high one is past U+10FFFF.
        if (offset == 1) {
            const bool overlongOrSurrogate =
                (lead == 0xE0 && continuation < 0xA0) || (lead == 0xED && continuation >= 0xA0) ||
                (lead == 0xF0 && continuation < 0x90) || (lead == 0xF4 && continuation >= 0x90);
            if (overlongOrSurrogate) return complete(1, std::nullopt);
        }
        // Six bits are added per byte: C3 A9 starts as 3 and becomes 0xC0 | 0x29 = 0xE9, é.
        code = code << 6 | (continuation & 0x3F);
    }
    const KeyWord key = characterWord(code);
    // A well-formed character without a key is reported once for its whole length, unlike
    // malformed bytes, which vanish silently.
    if (key == 0) return complete(length, untypable());
    return complete(length, TerminalInput::ofKey(key));
}

}  // namespace selfdoc
