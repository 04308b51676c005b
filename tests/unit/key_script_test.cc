/*
 * Checks how key scripts are parsed: parseKeyScript gives either a list of ScriptedKey or a
 * KeyScriptError, and keyWordForCharacter gives the key word of a single character. A key word
 * holds the scan code in its high byte and the character in its low byte. The helpers keysOf,
 * wordsOf and errorOf each reduce the parse result to the part a test compares, and the expected
 * values are written out as literals.
 */
#include "pc/key_script.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selfdoc {
namespace {

// A script that does not parse is recorded as a failure here, not just returned as an empty list;
// otherwise a test that expects no keys would pass on a parse error.
std::vector<ScriptedKey> keysOf(std::string_view script) {
    auto parsed = parseKeyScript(script);
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
        ADD_FAILURE() << "script " << script << ": " << error->message;
        return {};
    }
    return std::get<std::vector<ScriptedKey>>(parsed);
}

// Drops the waits, so a test that cares about them has to compare the result of keysOf.
std::vector<KeyWord> wordsOf(std::string_view script) {
    std::vector<KeyWord> words;
    for (const auto& key : keysOf(script)) words.push_back(key.key);
    return words;
}

std::string errorOf(std::string_view script) {
    const auto parsed = parseKeyScript(script);
    if (const auto* error = std::get_if<KeyScriptError>(&parsed)) return error->message;
    // The placeholder equals no expected message, so a script that parses where an error is due
    // fails the comparison.
    return "(no error)";
}

struct Token {
    const char* token;
    KeyWord word;
};

TEST(KeyScript, EveryNamedKeyGivesTheBiosWord) {
    // Names and modifiers are read in either case. With C- the low byte is the letter's place in
    // the alphabet (S is the 19th, so 0x1F13), with A- it is 0, and a hexadecimal token is the
    // word itself.
    const Token table[] = {
        {"Esc", 0x011B},    {"Enter", 0x1C0D}, {"Tab", 0x0F09},  {"Backspace", 0x0E08}, {"Space", 0x3920},
        {"Up", 0x4800},     {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00},     {"Home", 0x4700},
        {"End", 0x4F00},    {"PgUp", 0x4900},  {"PgDn", 0x5100}, {"Ins", 0x5200},       {"Del", 0x5300},
        {"F1", 0x3B00},     {"F2", 0x3C00},    {"F3", 0x3D00},   {"F4", 0x3E00},        {"F5", 0x3F00},
        {"F6", 0x4000},     {"F7", 0x4100},    {"F8", 0x4200},   {"F9", 0x4300},        {"F10", 0x4400},
        {"esc", 0x011B},    {"PGDN", 0x5100},  {"C-a", 0x1E01},  {"C-S", 0x1F13},       {"c-z", 0x2C1A},
        {"A-k", 0x2500},    {"A-S", 0x1F00},   {"a-q", 0x1000},  {"0x2500", 0x2500},    {"0x1", 0x0001},
        {"0XabCD", 0xABCD},
    };
    for (const auto& [token, word] : table) {
        // Comparing with a list of one word also checks that the token gives exactly one key.
        EXPECT_EQ(wordsOf(token), std::vector<KeyWord>{word}) << token;
    }
}

TEST(KeyScript, PrintableCharactersCarryUsScanCodesAndShift) {
    // Shift changes only the low byte: 1 is 0x0231 and ! is 0x0221, both with scan code 0x02.
    const Token table[] = {
        {"a", 0x1E61}, {"A", 0x1E41}, {"q", 0x1071}, {"Q", 0x1051}, {"T", 0x1454},  {"z", 0x2C7A}, {"1", 0x0231},
        {"!", 0x0221}, {"2", 0x0332}, {"@", 0x0340}, {"0", 0x0B30}, {")", 0x0B29},  {"-", 0x0C2D}, {"_", 0x0C5F},
        {"=", 0x0D3D}, {"+", 0x0D2B}, {"[", 0x1A5B}, {"{", 0x1A7B}, {"]", 0x1B5D},  {"}", 0x1B7D}, {";", 0x273B},
        {":", 0x273A}, {"'", 0x2827}, {"`", 0x2960}, {"~", 0x297E}, {"\\", 0x2B5C}, {"|", 0x2B7C}, {",", 0x332C},
        {"<", 0x333C}, {".", 0x342E}, {">", 0x343E}, {"/", 0x352F}, {"?", 0x353F},  {"^", 0x075E}, {"&", 0x0826},
        {"*", 0x092A}, {"$", 0x0524}, {"%", 0x0625},
    };
    for (const auto& [token, word] : table) {
        EXPECT_EQ(wordsOf(token), std::vector<KeyWord>{word}) << token;
    }
    // These three are asked for directly because a bare space, quote or # has a meaning of its own
    // in a script.
    EXPECT_EQ(keyWordForCharacter(' '), KeyWord{0x3920});
    EXPECT_EQ(keyWordForCharacter('"'), KeyWord{0x2822});
    EXPECT_EQ(keyWordForCharacter('#'), KeyWord{0x0423});
    // 0x1F and 0x7F lie just outside the printable range 0x20 to 0x7E.
    EXPECT_EQ(keyWordForCharacter(0x1F), std::nullopt);
    EXPECT_EQ(keyWordForCharacter(0x7F), std::nullopt);
    EXPECT_EQ(keyWordForCharacter(0xE9), std::nullopt);
    // Every character has a key, and the letters of either case share one.
    for (int c = 0x20; c < 0x7F; ++c) {
        const auto word = keyWordForCharacter(static_cast<std::uint8_t>(c));
        ASSERT_TRUE(word) << c;
        EXPECT_EQ(charCode(*word), c);
        EXPECT_NE(scanCode(*word), 0) << c;
        if (c >= 'a' && c <= 'z') {
            // Capitals come before small letters in the loop, so the word dereferenced here has
            // already passed the assertion above.
            EXPECT_EQ(scanCode(*word), scanCode(*keyWordForCharacter(static_cast<std::uint8_t>(c - 32))));
        }
    }
}

TEST(KeyScript, StringsTypeOneKeyPerCharacter) {
    EXPECT_EQ(wordsOf(R"("a B")"), (std::vector<KeyWord>{0x1E61, 0x3920, 0x3042}));
    // Inside a string # is typed like any other character and starts no comment.
    EXPECT_EQ(wordsOf(R"("\"\\#")"), (std::vector<KeyWord>{0x2822, 0x2B5C, 0x0423}));
    // Outside ASCII: the CP437 byte as Alt and the numeric pad type it, with scan code 0.
    EXPECT_EQ(wordsOf("\"\xC3\xA9\""), std::vector<KeyWord>{0x0082});
}

TEST(KeyScript, WaitMarksOnlyTheNextKey) {
    const auto keys = keysOf("C-s wait:40 Esc q wait:0 \"ab\"");
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0], (ScriptedKey{0x1F13, std::nullopt}));
    EXPECT_EQ(keys[1], (ScriptedKey{0x011B, 40}));
    EXPECT_EQ(keys[2], (ScriptedKey{0x1071, std::nullopt}));
    // A wait before a string goes to its first character only, and wait:0 is kept as 0, distinct
    // from no wait.
    EXPECT_EQ(keys[3], (ScriptedKey{0x1E61, 0}));
    EXPECT_EQ(keys[4], (ScriptedKey{0x3062, std::nullopt}));
}

TEST(KeyScript, CommentsRunToTheEndOfTheLine) {
    EXPECT_EQ(wordsOf("# open the find prompt\nf   # find\n\t\"x#\" # the text\nEnter"),
              (std::vector<KeyWord>{0x2166, 0x2D78, 0x0423, 0x1C0D}));
    // The last comment ends with the text, without a newline.
    EXPECT_EQ(wordsOf("f # find\n\"x\" Enter\n# the end"), (std::vector<KeyWord>{0x2166, 0x2D78, 0x1C0D}));
    EXPECT_TRUE(wordsOf("").empty());
    EXPECT_TRUE(wordsOf("  # nothing\n").empty());
}

TEST(KeyScript, ErrorsNameTheTokenAndWhereItStands) {
    // Lines and columns count from 1. An unclosed string is reported at its opening quote, but a
    // bad escape or character inside a string at its own column.
    const struct {
        const char* script;
        const char* message;
    } table[] = {
        {"Esc Ecs", "line 1, column 5: 'Ecs' is not a key"},
        {"Esc\n  F11", "line 2, column 3: 'F11' is not a key"},
        {"C-1", "line 1, column 1: 'C-1' needs a letter after the '-'"},
        {"0x12345", "line 1, column 1: '0x12345' is not a key word of one to four hexadecimal digits"},
        {"0xZZ", "line 1, column 1: '0xZZ' is not a key word of one to four hexadecimal digits"},
        {"Esc wait:5", "line 1, column 5: 'wait:5' is not followed by a key"},
        {"wait:5 wait:6 q", "line 1, column 8: 'wait:6' follows another wait without a key between them"},
        {"wait:x q", "line 1, column 1: 'wait:x' needs a number of ticks (wait:N)"},
        {"wait:-1 q", "line 1, column 1: 'wait:-1' needs a number of ticks (wait:N)"},
        {"q \"abc", "line 1, column 3: the string is not closed by '\"'"},
        {R"("a\nb")", "line 1, column 3: a '\\' in a string must be followed by '\"' or '\\'"},
        {"\"\"", "line 1, column 1: the string \"\" types no key"},
        {"\"ab\"c", "line 1, column 5: a string must be followed by a space"},
        {"\"a\tb\"", "line 1, column 3: the string holds a character that no key types"},
        {"\"\xFF\"", "line 1, column 2: the string is not valid UTF-8"},
        {"\x7F", "line 1, column 1: '\x7F' is not a key"},
    };
    for (const auto& [script, message] : table) {
        EXPECT_EQ(errorOf(script), message) << script;
    }
}

}  // namespace
}  // namespace selfdoc
