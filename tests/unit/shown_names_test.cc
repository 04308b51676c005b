// File and program names reach the terminal escaped: a name cannot clear the screen, set
// the window title or turn the text around.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/console.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

TEST(ShownName, EscapesWhatWouldSteerTheTerminalAsC) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"notes.txt", "notes.txt"},
        {"e\033[2J\033]0;T\007.txt", "e\\e[2J\\e]0;T\\a.txt"},
        {"a\tb\nc\rd\be\ff\vg", "a\\tb\\nc\\rd\\be\\ff\\vg"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
        {"back\\slash", "back\\\\slash"},
        // Bytes that are no UTF-8, 8-bit CSI among them, one by one.
        {"\x9B"
         "2J",
         "\\x9B2J"},
        {"caf\xE9", "caf\\xE9"},
        {"\xE2\x82", "\\xE2\\x82"},
        {"\xC0\xAF", "\\xC0\\xAF"},  // an overlong '/'
        // Characters in UTF-8 that steer the terminal or the direction of the text.
        {"\xC2\x9B"
         "2J",
         "\\u009B2J"},
        {"txt.\xE2\x80\xAE"
         "exe",
         "txt.\\u202Eexe"},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
        // Everything else of UTF-8 stays as it is.
        {"r\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x84.txt",
         "r\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x84.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.shown;
}

class ShownNames : public SelfdocBinaryTest {};

// No byte below 0x20 but the line ends, no DEL, no byte of no UTF-8.
bool harmless(const std::string& text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7F || b == 0x9B) return false;
    }
    return true;
}

TEST_F(ShownNames, EveryMessageThatNamesAFileOrAProgramEscapesIt) {
    const std::string raw = "e\033[2J\033]0;T\007";
    const std::string shown = "e\\e[2J\\e]0;T\\a";
    write(raw + ".txt", "Title\n~X marks nothing\n" + std::string(90, 'x') + "\n");
    ASSERT_EQ(run({"pack", path(raw + ".txt"), "-o", path(raw + ".sdx")}).exitCode, 0);
    ASSERT_EQ(run({"pack", path(raw + ".txt"), "--exe", "-o", path(raw)}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        std::string said;  // where the name shows, on standard output or error
    };
    const std::vector<Case> cases = {
        {{"check", raw + ".txt"}, shown + ".txt:"},
        {{"info", raw + ".sdx"}, "file: " + shown + ".sdx"},
        {{"info", raw + ".txt"},
         "selfdoc: " + shown + ".txt: a plain text, not a self-displaying file: 'selfdoc view " + shown + ".txt'"},
        {{"extract", raw + ".missing"}, "selfdoc: " + shown + ".missing: cannot open"},
        {{"view", raw + ".missing"}, "selfdoc: " + shown + ".missing: cannot open"},
        {{"play", raw + ".missing"}, "selfdoc: " + shown + ".missing: cannot open"},
        {{"play", raw + ".txt", "--dir", raw + ".missing"}, "--dir " + shown + ".missing: no such directory"},
        {{"shot", raw + ".txt", "-o", "out.svg", "--dir", raw + ".missing"},
         "--dir " + shown + ".missing: no such directory"},
        {{"pack", raw + ".txt", "-o", "missing/" + raw}, "selfdoc: missing/" + shown + ": cannot create"},
        {{raw + "-command"}, "unknown command '" + shown + "-command'"},
        // An option's name comes back escaped as a file's does.
        {{"pack", "--" + raw}, "unknown option --" + shown},
        {{"check", "-" + raw, raw + ".txt"}, "unknown option -" + shown},
        {{"view", "--" + raw, raw + ".txt"}, "unknown option --" + shown},
        {{"play", raw + ".txt", "--" + raw}, "unknown option --" + shown},
        {{"shot", raw + ".txt", "-o", "out.svg", "--" + raw}, "unknown option --" + shown},
        {{"play", raw + ".txt", "--keys", "Down " + raw}, "--keys: line 1, column 6: '" + shown + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::string line = "'" + std::string(SELFDOC_BINARY) + "'";
        for (const std::string& arg : c.args) line += " \"$(printf '%s' '" + arg + "')\"";
        const Outcome r = shell(line);
        EXPECT_TRUE(harmless(r.out) && harmless(r.err)) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    }
    // So does a word of SELFDOC_OPTIONS that is no option of it.
    const Outcome variable = shell("SELFDOC_OPTIONS=\"$(printf '%s' '--" + raw + "')\" '" +
                                   std::string(SELFDOC_BINARY) + "' view '" + raw + ".sdx'");
    EXPECT_EQ(variable.exitCode, 2);
    EXPECT_NE(variable.err.find("SELFDOC_OPTIONS holds '--" + shown + "'"), std::string::npos) << variable.err;
    EXPECT_TRUE(harmless(variable.err)) << variable.err;
    // A document program says its own name escaped.
    const Outcome r = shell("./'" + raw + "' --no-such-option");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, shown + ": unknown option --no-such-option\nTry '" + shown + " --help'.\n");
    const Outcome option = shell("./'" + raw + "' \"$(printf '%s' '--" + raw + "')\"");
    EXPECT_EQ(option.err, shown + ": unknown option --" + shown + "\nTry '" + shown + " --help'.\n");
}

}  // namespace
}  // namespace selfdoc
