/*
 * Checks that the bytes a terminal sends decode to the key words a PC's BIOS would give. Expected
 * words come from two sides: tables matched against the installed terminfo entries, and sequences
 * written out by hand for what terminfo does not list. Most tests feed all bytes at once, call
 * expire() to settle whatever is still held, and then drain next(). The later ones drive a decoder
 * step by step, because what it holds between reads, and what it gives up when the wait runs out,
 * is part of its behaviour. Mouse presses and the terminal's answers to queries come through the
 * same stream and must not turn into keys.
 */
#include "terminal/key_decoder.hh"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace selfdoc {
namespace {

// The conversion to an unsigned byte keeps the bit pattern, so '\xE9' becomes 0xE9 even where char
// is signed.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Everything the bytes decode to once no more bytes come.
std::vector<TerminalInput> decodeAll(std::string_view bytes, bool utf8 = true) {
    // Feeding comes before expire(), since an unfinished sequence stays held until then: a lone
    // "\x1B" gives 0x011B only after the expire().
    KeyDecoder decoder(utf8);
    const auto data = bytesOf(bytes);
    decoder.feed(data);
    decoder.expire();
    std::vector<TerminalInput> inputs;
    while (auto input = decoder.next()) inputs.push_back(*input);
    return inputs;
}

// For input that must be keys alone. An input of another kind fails the test, but its key field is
// still added, so the later comparison shows where it stood.
std::vector<KeyWord> keysOf(std::string_view bytes, bool utf8 = true) {
    std::vector<KeyWord> keys;
    for (const TerminalInput& input : decodeAll(bytes, utf8)) {
        EXPECT_EQ(input.kind, TerminalInput::Kind::key);
        keys.push_back(input.key);
    }
    return keys;
}

// ---- terminfo -----------------------------------------------------------------------

std::string unescapeTerminfo(std::string_view value) {
    // Turns the notation infocmp prints into the bytes the terminal sends. A caret or backslash at
    // the very end has nothing to act on and is kept as it is.
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '^' && i + 1 < value.size()) {
            const char n = value[++i];
            // Control notation: ^H is 0x48 & 0x1F = 0x08. ^? has to be handled apart, because the
            // mask would make 0x1F of it instead of DEL.
            out += n == '?' ? '\x7F' : static_cast<char>(n & 0x1F);
        } else if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            switch (n) {
                case 'E':
                case 'e':
                    out += '\x1B';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 's':
                    out += ' ';
                    break;
                default:
                    // An octal escape of three digits: \177 gives 1 * 64 + 7 * 8 + 7 = 127. The
                    // last two digits are skipped here and the first by the ++i above.
                    if (n >= '0' && n <= '7' && i + 2 < value.size()) {
                        out += static_cast<char>((n - '0') * 64 + (value[i + 1] - '0') * 8 + (value[i + 2] - '0'));
                        i += 2;
                    } else {
                        // An escaped character that stands for itself, such as a comma, a caret or
                        // a backslash.
                        out += n;
                    }
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The string capabilities of a terminfo entry, or nothing when infocmp cannot give it.
std::optional<std::map<std::string, std::string>> terminfoEntry(const std::string& name) {
    // -1 prints one capability a line, which the parsing below relies on, and -x adds the extended
    // names such as kUP5. The error output is dropped, so an unknown terminal shows only as an
    // empty result.
    const std::string command = "infocmp -1 -x " + name + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::map<std::string, std::string> caps;
    char line[4096];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string_view text(line);
        // Capabilities are indented by a tab; the comment and the line of terminal names are not.
        if (text.empty() || text[0] != '\t') continue;
        text.remove_prefix(1);
        while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.remove_suffix(1);
        // Only string capabilities contain '='; flags and numbers, such as cols#80, are passed
        // over. The split is at the first one, so a value may contain '=' itself.
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        caps[std::string(text.substr(0, equals))] = unescapeTerminfo(text.substr(equals + 1));
    }
    if (caps.empty()) return std::nullopt;
    return caps;
}

// PC words: plain, Shift, Ctrl, Alt.
struct PcWords {
    // In each word the high byte is the scan code and the low byte the character, which is 0 for
    // the cursor and function keys.
    KeyWord plain, shift, ctrl, alt;
};
// Keyed by the middle part of the extended capability names: kUP5 is looked up as UP. Shift gives
// the same word as the plain key here, since the PC does not tell the two apart for these keys.
const std::map<std::string, PcWords> cursorKeys = {
    {"UP", {0x4800, 0x4800, 0x8D00, 0x9800}},  {"DN", {0x5000, 0x5000, 0x9100, 0xA000}},
    {"RIT", {0x4D00, 0x4D00, 0x7400, 0x9D00}}, {"LFT", {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {"HOM", {0x4700, 0x4700, 0x7700, 0x9700}}, {"END", {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {"PRV", {0x4900, 0x4900, 0x8400, 0x9900}}, {"NXT", {0x5100, 0x5100, 0x7600, 0xA100}},
    {"IC", {0x5200, 0x5200, 0x9200, 0xA200}},  {"DC", {0x5300, 0x5300, 0x9300, 0xA300}},
};
// Leads the standard capability names to the same rows, for the plain column.
const std::map<std::string, std::string> plainCapability = {
    {"kcuu1", "UP"}, {"kcud1", "DN"}, {"kcuf1", "RIT"}, {"kcub1", "LFT"}, {"khome", "HOM"},
    {"kend", "END"}, {"kpp", "PRV"},  {"knp", "NXT"},   {"kich1", "IC"},  {"kdch1", "DC"},
};
// Indexed by the key's number less one. The words do not run on from F10 to F11 (0x4400, then
// 0x8500), so they are listed and not computed.
constexpr std::array<KeyWord, 12> functionPlain = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000,
                                                   0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600};
constexpr std::array<KeyWord, 12> functionShift = {0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900,
                                                   0x5A00, 0x5B00, 0x5C00, 0x5D00, 0x8700, 0x8800};
constexpr std::array<KeyWord, 12> functionCtrl = {0x5E00, 0x5F00, 0x6000, 0x6100, 0x6200, 0x6300,
                                                  0x6400, 0x6500, 0x6600, 0x6700, 0x8900, 0x8A00};
constexpr std::array<KeyWord, 12> functionAlt = {0x6800, 0x6900, 0x6A00, 0x6B00, 0x6C00, 0x6D00,
                                                 0x6E00, 0x6F00, 0x7000, 0x7100, 0x8B00, 0x8C00};

// The PC word a capability names, or nothing for capabilities no key test covers.
// xterm numbers F13 to F60 as Shift, Ctrl, Ctrl+Shift and Alt with F1 to F12; the Linux
// console, urxvt and PuTTY call Shift+F3 to Shift+F10 F13 to F20.
std::optional<KeyWord> expectedWord(const std::string& cap, bool xtermFunctionKeys) {
    if (auto plain = plainCapability.find(cap); plain != plainCapability.end())
        return cursorKeys.at(plain->second).plain;
    if (cap == "kcbt") return 0x0F00;
    if (cap == "kbs") return 0x0E08;
    // kri and kind are the scrolling capabilities, which terminals give to Shift+Up and
    // Shift+Down; these have the words of the plain arrows.
    if (cap == "kri") return 0x4800;
    if (cap == "kind") return 0x5000;
    // Only digits may follow "kf", which also keeps std::stoi from throwing on a name that merely
    // begins that way.
    if (cap.size() > 2 && cap.starts_with("kf") && cap.find_first_not_of("0123456789", 2) == std::string::npos) {
        const int n = std::stoi(cap.substr(2));
        if (n >= 1 && n <= 12) return functionPlain[n - 1];
        if (xtermFunctionKeys && n >= 13 && n <= 60) {
            // Four groups of twelve. kf29 gives group 16 / 12 = 1 and key 16 % 12 = 4, which is
            // Ctrl+F5, 0x6200. Group 2, Ctrl+Shift, shares the Ctrl table, as Ctrl wins over
            // Shift.
            const int group = (n - 13) / 12;
            const int key = (n - 13) % 12;
            const auto& table = group == 0 ? functionShift : group == 3 ? functionAlt : functionCtrl;
            return table[key];
        }
        // F13 is Shift+F3 here, so 13 has to give index 2 (0x5600) and 20 index 9 (0x5D00).
        if (!xtermFunctionKeys && n >= 13 && n <= 20) return functionShift[n - 11];
        return std::nullopt;
    }
    if (cap.size() > 1 && cap[0] == 'k') {
        std::string name = cap.substr(1);
        // The suffix is xterm's modifier number, one more than the sum of Shift 1, Alt 2 and Ctrl
        // 4. A name without a suffix, such as kLFT, is the shifted key, so 0 is treated like '2'.
        char suffix = 0;
        if (!name.empty() && name.back() >= '2' && name.back() <= '7') {
            suffix = name.back();
            name.pop_back();
        }
        const auto key = cursorKeys.find(name);
        if (key == cursorKeys.end()) return std::nullopt;
        switch (suffix) {
            case 0:
            case '2':
                return key->second.shift;
            // Alt decides wherever it takes part: 4 is Shift+Alt and 7 is Ctrl+Alt, and both give
            // the Alt word.
            case '3':
            case '4':
            case '7':
                return key->second.alt;
            case '5':
            case '6':
                return key->second.ctrl;
        }
    }
    return std::nullopt;
}

// The flag says how the terminal numbers its function keys from F13 on, and expectedWord reads
// them by it.
struct TerminfoCase {
    const char* name;
    bool xtermFunctionKeys;
};

class TerminfoKeys : public testing::TestWithParam<TerminfoCase> {};

// Each string capability that expectedWord knows must decode to exactly one word. The others are
// skipped, so the count at the end keeps the test from passing on an entry in which hardly a name
// was recognised.
TEST_P(TerminfoKeys, EveryKeyCapabilityDecodesToItsPcWord) {
    const TerminfoCase& terminal = GetParam();
    const auto caps = terminfoEntry(terminal.name);
    // A machine without the entry skips this terminal and does not fail.
    if (!caps) GTEST_SKIP() << "no terminfo entry " << terminal.name << " (install ncurses-term)";
    int checked = 0;
    for (const auto& [cap, value] : *caps) {
        const std::optional<KeyWord> expected = expectedWord(cap, terminal.xtermFunctionKeys);
        if (!expected) continue;
        EXPECT_EQ(keysOf(value), std::vector<KeyWord>{*expected}) << terminal.name << " " << cap;
        ++checked;
    }
    // Every entry has at least the cursor, editing and ten function keys.
    EXPECT_GE(checked, 20) << terminal.name;
}

INSTANTIATE_TEST_SUITE_P(Entries, TerminfoKeys,
                         testing::Values(TerminfoCase{"xterm-256color", true}, TerminfoCase{"linux", false},
                                         TerminfoCase{"rxvt-unicode", false}, TerminfoCase{"screen", true},
                                         TerminfoCase{"tmux-256color", true}, TerminfoCase{"vte", true},
                                         TerminfoCase{"konsole", true}, TerminfoCase{"putty", false},
                                         TerminfoCase{"st", true}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows only letters, digits and underscores in the name
                             // of a parameterised test, so "xterm-256color" becomes
                             // "xterm_256color".
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// ---- sequences terminfo does not list -------------------------------------------------

struct SequenceCase {
    // The bytes are made from a string literal and end at its first NUL, so a sequence with a zero
    // byte cannot be listed this way.
    const char* what;
    std::string_view bytes;
    std::vector<KeyWord> keys;
};

// The number after the semicolon is one more than the sum of the modifier bits: 5 is Ctrl, and 69
// = 1 + 4 + 64 is Ctrl with Caps Lock, which must still give Ctrl+C. In the malformed UTF-8 the
// lead byte C3 is dropped but the 28 after it is kept as "(". Some literals are split in two
// because a \x escape takes in every hex digit that follows: "\x1B" and "1" in one literal would
// be a single, too large escape.
TEST(KeyDecoder, DecodesTheFormsOfEveryFamily) {
    const std::vector<SequenceCase> cases = {
        {"normal cursor mode arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"normal cursor mode Home End", "\x1B[H\x1B[F", {0x4700, 0x4F00}},
        {"application mode", "\x1BOA\x1BOD\x1BOH\x1BOF", {0x4800, 0x4B00, 0x4700, 0x4F00}},
        {"xterm modified", "\x1B[1;5D\x1B[1;5C\x1B[1;5H\x1B[1;5F", {0x7300, 0x7400, 0x7700, 0x7500}},
        {"xterm modified tilde", "\x1B[5;5~\x1B[6;5~\x1B[15;2~\x1B[3;3~", {0x8400, 0x7600, 0x5800, 0xA300}},
        {"xterm modified F1", "\x1B[1;5P\x1B[1;2P\x1B[1;3S", {0x5E00, 0x5400, 0x6B00}},
        {"Konsole SS3 modifiers", "\x1BO5P\x1BO2Q\x1BO3R", {0x5E00, 0x5500, 0x6A00}},
        {"urxvt Ctrl", "\x1B[7^\x1B[8^\x1B[5^\x1B[6^", {0x7700, 0x7500, 0x8400, 0x7600}},
        {"urxvt Shift and Ctrl+Shift", "\x1B[7$\x1B[2$\x1B[8@\x1B[11^", {0x4700, 0x5200, 0x7500, 0x5E00}},
        {"urxvt arrows", "\x1BOd\x1BOc\x1B[a\x1B[d", {0x7300, 0x7400, 0x4800, 0x4B00}},
        {"urxvt Alt prefix", "\x1B\x1B[D\x1B\x1B[11~", {0x9B00, 0x6800}},
        {"Linux console F1 to F5", "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
        {"Linux console Shift+F3, F10", "\x1B[25~\x1B[34~", {0x5600, 0x5D00}},
        {"tmux Home End", "\x1B[1~\x1B[4~", {0x4700, 0x4F00}},
        {"xterm modifyOtherKeys", "\x1B[27;5;99~\x1B[27;3;115~", {0x2E03, 0x1F00}},
        {"kitty Esc, Ctrl+C, Alt+S, Alt+K",
         "\x1B[27u\x1B[99;5u\x1B[115;3u\x1B[107;3u",
         {0x011B, 0x2E03, 0x1F00, 0x2500}},
        {"kitty with lock bits", "\x1B[99;69u\x1B[97;129u", {0x2E03, 0x1E61}},
        {"kitty keypad", "\x1B[57407u\x1B[57419u\x1B[57414u", {0x4838, 0x4800, 0x1C0D}},
        {"kitty release ignored", "\x1B[97;1:3u", {}},
        {"keypad application mode", "\x1BOx\x1BOM\x1BOk", {0x4838, 0x1C0D, 0x4E2B}},
        {"Alt+S, Alt+K, Alt+Shift+S, Alt+1",
         "\x1Bs\x1Bk\x1BS\x1B"
         "1",
         {0x1F00, 0x2500, 0x1F00, 0x7800}},
        {"Esc then Shift+Tab in one read", "\x1B\x1B[Z", {0x011B, 0x0F00}},
        {"Esc twice", "\x1B\x1B", {0x011B, 0x011B}},
        {"control bytes", "\x03\x13\x1A\x0D\x09\x7F\x08", {0x2E03, 0x1F13, 0x2C1A, 0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
        {"printable", "aZ! ~", {0x1E61, 0x2C5A, 0x0221, 0x3920, 0x297E}},
        // As a German keyboard types them: its own keys (ö ß), the dead keys' vowels (é on
        // the e key), and the rest with scan code 0, as Alt and the number pad give them.
        {"UTF-8 as CP437",
         "\xC3\xB6\xC3\x96\xC3\x9F\xC3\xA9\xC3\xB1\xC2\xA3\xE2\x96\x91\xE2\x98\xBA\xC2\xA0",
         {0x2794, 0x2799, 0x0CE1, 0x1282, 0x00A4, 0x009C, 0x00B0, 0x0001, 0x00FF}},
        {"malformed UTF-8 dropped", "\xC3\x28\xFF\xED\xA0\x80", {0x0A28}},
        {"unknown sequence dropped",
         "\x1B[99~\x1B[>1;2c"
         "a",
         {0x1E61}},
    };
    for (const SequenceCase& c : cases) {
        EXPECT_EQ(keysOf(c.bytes), c.keys) << c.what;
    }
}

// Each byte is a whole character here. é and ö must give the very words their UTF-8 forms give,
// scan codes included.
TEST(KeyDecoder, ReadsLatin1WhenTheTerminalIsNotUtf8) {
    EXPECT_EQ(keysOf("\xE9\xA0\xF6", false), (std::vector<KeyWord>{0x1282, 0x00FF, 0x2794}));
}

TEST(KeyDecoder, TellsOfCharactersThatNoPcKeyTypes) {
    // Equality covers all the fields, so an untypable character must leave the key and both
    // numbers at 0.
    const TerminalInput untypable{TerminalInput::Kind::untypable, 0, 0, 0};
    // The euro sign, a Cyrillic letter, an emoji by UTF-8, Latin-1 and kitty's report.
    EXPECT_EQ(decodeAll("\xE2\x82\xAC"
                        "a\xD0\x96\xF0\x9F\x98\x80"),
              (std::vector<TerminalInput>{untypable, TerminalInput::ofKey(0x1E61), untypable, untypable}));
    EXPECT_EQ(decodeAll("\x80", false), std::vector<TerminalInput>{untypable});
    // 8364 is the euro sign's code point. The second report, of a modifier key, must give no input
    // whatever, hence one entry for two sequences.
    EXPECT_EQ(decodeAll("\x1B[8364u\x1B[57441u"), std::vector<TerminalInput>{untypable})
        << "a modifier key is no character";
}

TEST(KeyDecoder, ReadsPressesOfTheSgrMouse) {
    // The button code travels in the key field, unchanged: 65 is the wheel and 16 is the left
    // button with the Ctrl bit. Column and row stay as the terminal counts them, from 1.
    const auto press = [](int button, int x, int y) {
        return TerminalInput{TerminalInput::Kind::mousePress, static_cast<KeyWord>(button), x, y};
    };
    // A press, its release (dropped), a wheel notch down, a press with Ctrl; then a key.
    EXPECT_EQ(
        decodeAll("\x1B[<0;12;25M\x1B[<0;12;25m\x1B[<65;3;4M\x1B[<16;1;1Mq"),
        (std::vector<TerminalInput>{press(0, 12, 25), press(65, 3, 4), press(16, 1, 1), TerminalInput::ofKey(0x1071)}));
}

// An Esc may be the key itself or the first byte of a sequence still on its way, so next() must
// give nothing until expire() decides for the key.
TEST(KeyDecoder, HoldsALoneEscUntilTheWaitRunsOut) {
    KeyDecoder decoder;
    const auto lone = bytesOf("\x1B");
    decoder.feed(lone);
    EXPECT_TRUE(decoder.holding());
    EXPECT_FALSE(decoder.next());
    decoder.expire();
    EXPECT_FALSE(decoder.holding());
    EXPECT_EQ(decoder.next(), TerminalInput::ofKey(0x011B));
    EXPECT_FALSE(decoder.next());
}

TEST(KeyDecoder, JoinsASequenceSplitAcrossReads) {
    KeyDecoder decoder;
    // No part completes the sequence, so after each one there is nothing to take and the bytes
    // stay held.
    for (std::string_view part : {"\x1B", "[1;", "5"}) {
        decoder.feed(bytesOf(part));
        EXPECT_FALSE(decoder.next());
        EXPECT_TRUE(decoder.holding());
    }
    // One read that ends a sequence and begins a character: D completes Ctrl+Left, while E2 96
    // must wait for the 91 that makes it the CP437 character B0.
    decoder.feed(bytesOf("D\xE2\x96"));
    EXPECT_EQ(decoder.next(), TerminalInput::ofKey(0x7300));
    EXPECT_FALSE(decoder.next());
    decoder.feed(bytesOf("\x91"));
    EXPECT_EQ(decoder.next(), TerminalInput::ofKey(0x00B0));
    EXPECT_FALSE(decoder.holding());
}

// What is left is read as Alt with a key where that makes sense: Esc [ is Alt+[ and Esc O is
// Alt+O. A sequence cut among its parameters and a character cut among its bytes give nothing.
TEST(KeyDecoder, TakesACutSequenceAsItStandsWhenTheWaitRunsOut) {
    EXPECT_EQ(keysOf("\x1B["), std::vector<KeyWord>{0x1A00});
    EXPECT_EQ(keysOf("\x1BO"), std::vector<KeyWord>{0x1800});
    EXPECT_EQ(keysOf("\x1B[1;5"), std::vector<KeyWord>{});
    EXPECT_EQ(keysOf("\x1B\x1B["), (std::vector<KeyWord>{0x011B, 0x1A00}));
    EXPECT_EQ(keysOf("\xE2\x96"), std::vector<KeyWord>{});
}

TEST(KeyDecoder, PicksOutTheAnswersToTheStartUpQueries) {
    // A mode report carries the mode and its state in the two number fields, and the keyboard
    // flags come in the second. The q between the answers must keep its place in the order.
    const std::vector<TerminalInput> inputs = decodeAll(
        "\x1B[?2026;2$y\x1B[?1u"
        "q\x1B[?62;22c\x1B[?2026;0$y");
    // Has to stop the test on failure, as the lines below index up to 4.
    ASSERT_EQ(inputs.size(), 5u);
    EXPECT_EQ(inputs[0], (TerminalInput{TerminalInput::Kind::modeReport, 0, 2026, 2}));
    EXPECT_EQ(inputs[1], (TerminalInput{TerminalInput::Kind::kittyFlags, 0, 0, 1}));
    EXPECT_EQ(inputs[2], TerminalInput::ofKey(0x1071));
    EXPECT_EQ(inputs[3].kind, TerminalInput::Kind::deviceAttributes);
    EXPECT_EQ(inputs[4], (TerminalInput{TerminalInput::Kind::modeReport, 0, 2026, 0}));
}

// The answers may come long after the queries, among keys, in pieces: none becomes a key.
TEST(KeyDecoder, SwallowsAnswersThatComeLateAmongKeys) {
    // This answer is 66 bytes long, more than the 48 that the decoder may hold in the last test,
    // so it must be recognised and swallowed without being held whole.
    const std::string longAnswer = "\x1B[?64;1;2;3;4;6;9;15;16;17;18;21;22;28;29;42;44;45;46;47;48;49;50c";
    // The same two keys, j and Down, with answers between them, cut at different places.
    const std::vector<std::vector<std::string>> reads = {
        {"j", "\x1B[?6", "2;22c", "\x1B[B"},
        {"j\x1B[?2026;2$y", "\x1B[?1u\x1B[B"},
        {"j", longAnswer.substr(0, 30), longAnswer.substr(30), "\x1B[B"},
        {"j" + longAnswer + "\x1B[B"},
    };
    for (const auto& pieces : reads) {
        KeyDecoder decoder;
        std::vector<KeyWord> keys;
        for (const std::string& piece : pieces) {
            decoder.feed(bytesOf(piece));
            // Drained after every piece and without expire(), as when the pieces arrive within the
            // wait. Answers come out as inputs of other kinds and are passed over.
            while (auto input = decoder.next()) {
                if (input->kind == TerminalInput::Kind::key) keys.push_back(input->key);
            }
        }
        EXPECT_EQ(keys, (std::vector<KeyWord>{0x246A, 0x5000})) << pieces.front() << pieces.back();
    }
}

// The two meanings share one form: Esc [1;3R is Alt+F3 and is also the report of row 1, column 3.
// Only expectCursorReport tells them apart, so it must be called before the report's bytes are
// fed.
TEST(KeyDecoder, ReadsACursorReportOnlyWhileOneIsExpected) {
    KeyDecoder decoder;
    decoder.feed(bytesOf("\x1B[1;3R"));
    EXPECT_EQ(decoder.next(), TerminalInput::ofKey(0x6A00)) << "Alt+F3";
    decoder.expectCursorReport(true);
    decoder.feed(bytesOf("\x1B[12;40R"));
    EXPECT_EQ(decoder.next(), (TerminalInput{TerminalInput::Kind::cursorReport, 0, 12, 40}));
}

TEST(KeyDecoder, NeverHoldsMoreThanOneSequenceOfArbitraryBytes) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(437);
    KeyDecoder decoder;
    for (int round = 0; round < 20000; ++round) {
        // From 0 to 7 bytes, so empty reads occur as well.
        std::vector<std::uint8_t> chunk(random() % 8);
        for (auto& b : chunk) {
            // Mostly the bytes sequences are made of, so that long sequences form.
            const unsigned pick = random() % 4;
            // A quarter are Esc, a quarter are 0x30 to 0x3F, the digits and separators of
            // parameters, and the remaining half are arbitrary.
            b = pick == 0   ? 0x1B
                : pick == 1 ? static_cast<std::uint8_t>(0x30 + random() % 16)
                            : static_cast<std::uint8_t>(random());
        }
        decoder.feed(chunk);
        // Checked before next() takes anything out, when the most is held.
        EXPECT_LE(decoder.heldBytes(), 48u);
        while (decoder.next()) {
        }
        // In most rounds the held bytes carry over into the next chunk. About every fiftieth round
        // the wait runs out instead, and after that nothing may stay held, whatever came before.
        if (random() % 50 == 0) {
            decoder.expire();
            while (decoder.next()) {
            }
            EXPECT_FALSE(decoder.holding());
        }
    }
}

}  // namespace
}  // namespace selfdoc
