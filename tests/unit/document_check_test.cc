#include "authoring/document_check.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/loop_check.hh"
#include "package/packer.hh"

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<Finding> findingsOf(std::string_view text) {
    const auto stored = withCrLfLineEnds(bytes(text));
    return checkDocumentText(stored).findings;
}

struct Case {
    const char* name;
    const char* text;
    const char* kind;  // the one finding expected, or "" for none
    std::size_t line;
    std::size_t column;
};

// One small document per finding, and documents that look like findings but are none.
const Case cases[] = {
    {"lone tilde before a letter", "a ~G b\n", "lone-tilde", 1, 3},
    {"colour code with a bad digit", "x\n~1G\n", "colour-code", 2, 1},
    {"small command letter", "~/u\n", "unknown-command", 1, 1},
    {"letter that is no command", "ab ~/K\n", "unknown-command", 1, 4},
    {"command letter at the end of a line", "ab~/\n", "unknown-command", 1, 3},
    {"status text never closed", "~/F{Help\n", "unclosed-brace", 1, 1},
    {"search text never closed", "  ~/{word\n", "unclosed-brace", 1, 3},
    {"title without a brace", "~/Hx\n", "unclosed-brace", 1, 1},
    {"hotkey target never closed", "~=a\"ab\nab\n", "unclosed-brace", 1, 1},
    {"hotkey target over ten characters", "~=a\"abcdefghijk\"\nabcdefghij\n", "hotkey-target", 1, 1},
    {"hotkey at the end of a line", "text ~=\nmore\n", "hotkey-markup", 1, 6},
    {"label with a letter name", "~#x\n", "label-name", 1, 1},
    {"label at the end of a line", "ab~#\n", "label-name", 1, 3},
    {"label command with no label", "~#1 one\n~/2\n", "label-missing", 2, 1},
    {"hotkey deleted but never defined", "~=q x\n", "hotkey-undefined", 1, 1},
    {"hotkey target found nowhere", "~=k\"nowhere\"\n", "hotkey-target", 1, 1},
    {"hotkey with an empty target", "~=k\"\"\n", "hotkey-target", 1, 1},
    {"line of 81 visible characters",
     "12345678901234567890123456789012345678901234567890123456789012345678901234567890X\n", "line-cut", 1, 81},
    {"program run", "\n\n~/X{dir}\n", "runs-program", 3, 1},
    {"escaped tildes and a brace", "~~ ~{x} ~~/X ~~#1\n", "", 0, 0},
    {"colour codes of either case", "~1f ~1E ~a0 text\n", "", 0, 0},
    {"tilde before a space or at the end", "a ~ b ~\n", "", 0, 0},
    {"80 columns and trailing blanks", "12345678901234567890123456789012345678901234567890123456789012345678901234567890    \n",
     "", 0, 0},
    {"markup takes no column", "~1F~/N~#512345678901234567890123456789012345678901234567890123456789012345678901234567890\n", "",
     0, 0},
};

TEST(DocumentCheck, OneFindingPerSmallDocument) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto findings = findingsOf(c.text);
        // Function keys without a label are listed for every document that uses labels.
        std::erase_if(findings, [](const Finding& f) { return f.kind == "label-missing" && f.line == 0; });
        if (std::string_view(c.kind).empty()) {
            for (const auto& f : findings) ADD_FAILURE() << f.line << ":" << f.column << " " << f.kind << " " << f.message;
            continue;
        }
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == c.kind; });
        ASSERT_NE(found, findings.end()) << (findings.empty() ? "none" : findings[0].kind + " " + findings[0].message);
        EXPECT_EQ(found->line, c.line);
        EXPECT_EQ(found->column, c.column);
        // A target never closed takes the next line too, so it is also a target found nowhere.
        EXPECT_LE(findings.size(), std::string_view(c.kind) == "unclosed-brace" ? 2u : 1u);
    }
}

TEST(DocumentCheck, HotkeyDefinedTwiceNamesTheFirst) {
    const auto findings = findingsOf("~=k\"alpha\" ~=K\"beta\"\nalpha beta\n");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, "hotkey-twice");
    EXPECT_EQ(findings[0].column, 12u);
    EXPECT_NE(findings[0].message.find("first on line 1, column 1"), std::string::npos) << findings[0].message;
}

TEST(DocumentCheck, FunctionKeysWithoutLabelsAreOneFinding) {
    const auto findings = findingsOf("~#1 one ~#2 two ~#0 ten\n");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].line, 0u);
    EXPECT_EQ(findings[0].message.substr(0, 32), "F3, F4, F5, F6, F7, F8 and F9 ha");
    EXPECT_TRUE(findingsOf("no labels at all\n").empty());
}

TEST(DocumentCheck, MarkupPastColumn80NeverActsAndIsSaidSo) {
    const std::string text = std::string(80, 'x') + "~/X{dir}\n";
    const auto findings = findingsOf(text);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, "line-cut");
    EXPECT_NE(findings[0].message.find("markup there never acts"), std::string::npos);
}

TEST(DocumentCheck, StartPointsAreTheOpeningEachLabelAndEachHotkeyLanding) {
    const auto stored = withCrLfLineEnds(bytes("~=k\"target\" intro\n~#3 label\nplain\nthe target\n"));
    const auto starts = checkDocumentText(stored).starts;
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_TRUE(starts[0].atOpening);
    EXPECT_EQ(starts[1].what, "label 3");
    EXPECT_EQ(starts[1].topLine, 1);
    EXPECT_EQ(starts[1].columnOffset, 0);
    EXPECT_EQ(starts[2].what, "hotkey 'K'");
    EXPECT_EQ(starts[2].topLine, 3);
}

std::vector<Finding> loopsOf(std::string_view text) {
    auto packed = packDocument(bytes(text), {});
    const auto& file = std::get<std::vector<std::uint8_t>>(packed);
    auto read = DocumentPackage::read(file);
    const auto starts = checkDocumentText(std::get<DocumentPackage>(read).text()).starts;
    return findLoops(file, starts);
}

TEST(LoopCheck, DocumentsThatGoRoundWithoutAKey) {
    struct LoopCase {
        const char* name;
        std::string text;
        std::size_t line;  // of the start that reaches the loop
    };
    std::string longDocument;
    for (int i = 0; i < 60; ++i) longDocument += "line " + std::to_string(i) + (i == 40 ? " ~#4 ~/4\n" : "\n");
    const LoopCase loops[] = {
        {"top of the document on its own first page", "first page\n~/T\n", 1},
        {"a command run on the first page", "~/X{dir}\n", 1},
        {"a label that sends the view to itself, away from the first page", longDocument, 41},
        {"scrolling back at the top", "~/U\n", 1},
    };
    for (const auto& c : loops) {
        SCOPED_TRACE(c.name);
        const auto findings = loopsOf(c.text);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].kind, "goes-round");
        EXPECT_EQ(findings[0].line, c.line);
    }
}

TEST(LoopCheck, DocumentsThatWaitForTheReaderAreNoLoop) {
    std::string slideShow;
    for (int i = 0; i < 40; ++i) slideShow += "slide " + std::to_string(i) + "\n";
    const std::string documents[] = {
        "plain text\n",
        "~/S" + slideShow + "~/B\n",  // scrolls to and fro by the clock, watching the keyboard
        "~/W pause, then ~/T\n",      // every round waits for a key
        "~/{next}\nand the next\n",   // the search moves on and stops
    };
    for (const auto& text : documents) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_TRUE(loopsOf(text).empty());
    }
}

}  // namespace
}  // namespace selfdoc
