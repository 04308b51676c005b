// One option parser for every command and for document programs: the same "--", "=", help
// and unknown option everywhere, so that a command that reads its options its own way shows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "program/option_parser.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Tests the option parser at two levels. The first tests call parseOptions directly on a
// four-entry table and look at the parsed result or the error message. The last one runs selfdoc
// itself: it packs a document as a package and as an executable, then puts the same few command
// lines to nine commands and to the executable. The two pack runs have to come first, since the
// later commands read what they write.
constexpr std::array<std::string_view, 2> levels = {"dos", "all"};
// The letter gives an option its short form, and 0 leaves it without one. The list of words makes
// a value optional: trace takes the next argument only if it is in levels, while output fails when
// no value follows.
constexpr std::array table = {
    KnownOption{"output", 'o', true},
    KnownOption{"env", 0, true},
    KnownOption{"flag", 0, false},
    KnownOption{"trace", 0, true, levels},
};

// Gives the parsed options or the error message. The tests pick the alternative they expect with
// std::get, which throws on the other one, so an unexpected refusal or acceptance fails the test
// too.
std::variant<ParsedOptions, std::string> parsed(const std::vector<std::string_view>& args) {
    return parseOptions(args, table);
}

TEST(OptionParser, TakesValuesInlineOrNextRepeatedAndInOrder) {
    const auto result =
        parsed({"a", "-o", "x", "--env=A=1", "--env", "B=2", "--flag", "--output=y", "-", "--", "--flag"});
    // The streamed message is evaluated only when the assertion fails; on success the variant
    // holds no string and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<ParsedOptions>(result)) << std::get<std::string>(result);
    const auto& options = std::get<ParsedOptions>(result);
    // A lone "-" is no option, and the second --flag comes after "--", so both stay positional and
    // flag counts once below.
    EXPECT_EQ(options.positional, (std::vector<std::string>{"a", "-", "--flag"}));
    EXPECT_EQ(options.value("output"), "y");  // the last one given wins
    EXPECT_EQ(options.count("output"), 2u);
    EXPECT_EQ(options.values("env"), (std::vector<std::string>{"A=1", "B=2"}));
    EXPECT_EQ(options.count("flag"), 1u);
    EXPECT_EQ(options.given().front().first, "output");
    EXPECT_FALSE(options.helpWanted);
    EXPECT_TRUE(std::get<ParsedOptions>(parsed({"-h"})).helpWanted);
}

TEST(OptionParser, TakesAnOptionalValueOnlyWhenItIsOneOfItsWords) {
    const auto bare = std::get<ParsedOptions>(parsed({"--trace", "FILE"}));
    EXPECT_EQ(bare.value("trace"), "");
    EXPECT_EQ(bare.positional, std::vector<std::string>{"FILE"});
    const auto level = std::get<ParsedOptions>(parsed({"--trace", "all", "FILE"}));
    EXPECT_EQ(level.value("trace"), "all");
    EXPECT_EQ(level.positional, std::vector<std::string>{"FILE"});
    // A value joined by "=" is taken without a look at the words, so yes gets through although
    // levels holds only dos and all.
    EXPECT_EQ(std::get<ParsedOptions>(parsed({"--trace=yes"})).value("trace"), "yes");
    EXPECT_EQ(std::get<ParsedOptions>(parsed({"--trace"})).value("trace"), "");
}

TEST(OptionParser, SaysWhatIsWrongWithTheNameEscaped) {
    // The ESC byte 033 must come out as the two characters \e, so that the message cannot clear
    // the terminal it is printed on. -oo is refused whole: it is read neither as -o twice nor as
    // -o with the value o.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"--output"}, "option --output needs a value"},
        {{"-o"}, "option -o needs a value"},
        {{"--flag=1"}, "option --flag takes no value"},
        {{"--no\033[2J"}, "unknown option --no\\e[2J"},
        {{"--no\033[2J=v"}, "unknown option --no\\e[2J=v"},
        {{"-x"}, "unknown option -x"},
        {{"-oo"}, "unknown option -oo"},
    };
    for (const auto& [args, message] : cases) EXPECT_EQ(std::get<std::string>(parsed(args)), message);
}

using OptionTable = SelfdocBinaryTest;

// Every command and a document program: --help, "--opt=value" as "--opt value", an unknown
// option escaped, and "--" before a file named like an option.
TEST_F(OptionTable, EveryCommandReadsItsOptionsAlike) {
    write("-x", "a line\n");
    write("doc.txt", "a line\n");
    ASSERT_EQ(run({"pack", path("doc.txt"), "-o", path("doc.sdx")}).exitCode, 0);
    ASSERT_EQ(run({"pack", path("doc.txt"), "--exe", "-o", path("prog")}).exitCode, 0);
    struct Command {
        std::vector<std::string> run;     // the command and what it needs besides the file
        std::string file;                 // a file it reads
        std::vector<std::string> valued;  // an option with a value it refuses, "=" form
        std::string refused;              // what it says of that value
    };
    const std::string doc = path("doc.sdx");
    const std::vector<Command> commands = {
        {{"pack", "-o", path("out.sdx")}, path("doc.txt"), {"--tabs=99"}, "--tabs"},
        {{"info"}, doc, {}, ""},
        {{"extract", "-o", path("out.txt")}, doc, {"--utf8=yes"}, "option --utf8 takes no value"},
        {{"text"}, doc, {"--ansi=x"}, "--ansi"},
        {{"play"}, doc, {"--part=0"}, "--part takes a part number from 1, not '0'"},
        {{"view"}, doc, {"--part=0"}, "--part takes a part number from 1, not '0'"},
        {{"check"}, doc, {"--part=0"}, "--part takes a part number from 1, not '0'"},
        {{"shot", "-o", path("out.svg")}, doc, {"--part=0"}, "--part takes a part number from 1, not '0'"},
        {{"html", "-o", path("out.html")}, doc, {"--part=0"}, "--part takes a part number from 1, not '0'"},
    };
    for (const Command& command : commands) {
        const std::string& name = command.run[0];
        SCOPED_TRACE(name);
        const auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> args = command.run;
            args.insert(args.end(), more.begin(), more.end());
            return run(args);
        };
        // No file is given here: help has to be answered without a complaint about the missing
        // FILE.
        const Outcome help = with({"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_THAT(help.out, HasSubstr("Usage: selfdoc " + name));

        const Outcome unknown = with({command.file, "--no\033[2J"});
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_EQ(unknown.err,
                  "selfdoc: " + name + ": unknown option --no\\e[2J\nTry 'selfdoc " + name + " --help'.\n");

        if (!command.valued.empty()) {
            const Outcome inlined = with({command.file, command.valued[0]});
            const std::string& option = command.valued[0];
            const auto equals = option.find('=');
            // Cuts --tabs=99 at the "=" into --tabs and 99, which must be refused in the same
            // words.
            const Outcome spaced = with({command.file, option.substr(0, equals), option.substr(equals + 1)});
            EXPECT_EQ(inlined.exitCode, 2);
            EXPECT_THAT(inlined.err, HasSubstr(command.refused));
            // A flag takes no value either way: the word after it is a second FILE.
            if (command.refused.find("takes no value") == std::string::npos) {
                EXPECT_EQ(inlined.err, spaced.err);
            }
        }

        // "-x" after "--" is the file, never an option.
        const Outcome ended = with({"--", path("-x")});
        EXPECT_THAT(ended.err, Not(HasSubstr("unknown option")));
        const Outcome named = with({"-x"});
        EXPECT_EQ(named.exitCode, 2);
        EXPECT_THAT(named.err, HasSubstr("unknown option -x"));
    }

    // A document program reads its options by the same parser, under its own name.
    EXPECT_EQ(shell("./prog --help").exitCode, 0);
    // The shell's printf turns \033 into a real ESC byte, and the double quotes hand the result
    // over as one argument, with no pattern matching on its "[".
    const Outcome unknown = shell("./prog \"$(printf '%b' '--no\\033[2J')\"");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "prog: unknown option --no\\e[2J\nTry 'prog --help'.\n");
    const Outcome inlined = shell("./prog --text=yes");
    EXPECT_EQ(inlined.err, "prog: option --text takes no value\nTry 'prog --help'.\n");
    const Outcome ended = shell("./prog -- --text");
    // After "--" the word --text counts as a FILE, and the program, which carries its own
    // document, takes none.
    EXPECT_EQ(ended.err, "prog: takes no FILE, not '--text'\nTry 'prog --help'.\n");
    // With nothing after it, "--" changes nothing. The line was packed from LF and comes out with
    // CR LF.
    EXPECT_EQ(shell("./prog --text --").out, "a line\r\n");
}

}  // namespace
}  // namespace selfdoc
