#include "authoring/document_check.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/loop_check.hh"
#include "package/packer.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The text packed, then every \x01 of it turned into a CR: a file whose own bytes hold a CR
// inside a line, which the packer of a plain text would take as a line end.
std::vector<std::uint8_t> packed(std::string_view text) {
    // std::get throws when packDocument returns its other alternative, so a text that cannot be
    // packed fails the test here.
    auto file = std::get<std::vector<std::uint8_t>>(packDocument(bytes(text), {}));
    // textStart less loadBias is the offset of the text within the file's bytes.
    const std::size_t first = layout::textStart - layout::loadBias;
    // The bound is the text's length before packing, so a \x01 has to stand within that many bytes
    // of the start: in "one\x01two" it is at offset 3. The second condition keeps the loop inside
    // a shorter file.
    for (std::size_t i = first; i < first + text.size() && i < file.size(); ++i) {
        if (file[i] == 0x01) file[i] = '\r';
    }
    return file;
}

// Leaves the loops out, so that a test can count the check's own findings without them.
DocumentCheck checkOf(std::string_view text) {
    const auto file = packed(text);
    auto read = DocumentPackage::read(file);
    return checkDocument(std::get<DocumentPackage>(read));
}

// Everything check says, the runs on the virtual PC included.
std::vector<Finding> allFindingsOf(std::string_view text) {
    const auto file = packed(text);
    auto read = DocumentPackage::read(file);
    auto check = checkDocument(std::get<DocumentPackage>(read));
    // The loops are searched from the start points the check has just collected, and their
    // findings go behind the check's own.
    auto loops = findLoops(file, check.starts);
    check.findings.insert(check.findings.end(), loops.begin(), loops.end());
    return check.findings;
}

std::string listed(const std::vector<Finding>& findings) {
    std::string out;
    for (const auto& f : findings) {
        out += std::string(levelName(f.level)) + " " + std::to_string(f.line) + ":" + std::to_string(f.column) + " " +
               f.kind + ": " + f.message + "\n";
    }
    // An empty list prints as a word, so that a failure message shows there was nothing rather
    // than a blank.
    return out.empty() ? "none" : out;
}

std::string repeated(std::string_view line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

struct Case {
    const char* name;
    std::string text;
    // The one finding expected, or "" for none.
    const char* kind;
    FindingLevel level;
    // Line and column count from 1 and point at the tilde that opens the markup: "ab ~/K" expects
    // column 4. Rows that expect no finding hold 0 in both, which is never compared.
    std::size_t line;
    std::size_t column;
    // Words the finding's message must hold, or "".
    const char* words = "";
};

// Fills a line to column 80 exactly, so what a row appends begins at column 81. It stands before
// the table because the table's initializers use it, and objects at namespace scope are
// initialized in the order of their definition.
const std::string eighty(80, 'x');

// One small document per finding, and documents that look like findings but are none.
const Case cases[] = {
    {"lone tilde before a letter", "a ~G b\n", "lone-tilde", FindingLevel::warning, 1, 3},
    {"colour code with a bad digit", "x\n~1G\n", "colour-code", FindingLevel::error, 2, 1},
    {"small command letter", "~/u\n", "unknown-command", FindingLevel::error, 1, 1, "capitals"},
    {"letter that is no command", "ab ~/K\n", "unknown-command", FindingLevel::error, 1, 4},
    {"command letter at the end of a line", "ab~/\n", "unknown-command", FindingLevel::error, 1, 3},
    {"status text never closed", "~/F{Help\n", "unclosed-brace", FindingLevel::error, 1, 1},
    {"search text never closed", "  ~/{word\n", "unclosed-brace", FindingLevel::error, 1, 3},
    {"title without a brace", "~/Hx\n", "unclosed-brace", FindingLevel::error, 1, 1},
    {"hotkey target never closed", "~=a\"ab\nab\n", "unclosed-brace", FindingLevel::error, 1, 1, "across the end"},
    {"hotkey target of eleven characters", "~=a\"abcdefghijk\"\nabcdefghij\n", "target-shows", FindingLevel::warning, 1,
     1, "has 11 characters: the key searches for the first 10, and the rest and the closing quotation mark are drawn"},
    {"hotkey target of ten characters", "~=a\"abcdefghij\"\nabcdefghij\n", "target-shows", FindingLevel::warning, 1, 1,
     "has 10 characters: the key searches for the first 10, and the closing quotation mark is drawn as text"},
    {"hotkey target of nine characters", "~=a\"abcdefghi\"\nabcdefghi\n", "", FindingLevel::note, 0, 0},
    {"hotkey on q", "~=q\"target\" Q jumps\nthe target\n", "viewer-key", FindingLevel::warning, 1, 1, "Q (quit)"},
    {"hotkey on t", "~=t\"target\"\nthe target\n", "viewer-key", FindingLevel::warning, 1, 1, "T (write out)"},
    {"hotkey on s", "~=S\"target\"\nthe target\n", "viewer-key", FindingLevel::warning, 1, 1,
     "S (switch the screen output)"},
    {"hotkey on Esc", "~=\x1b\"target\"\nthe target\n", "viewer-key", FindingLevel::warning, 1, 1, "Esc (quit)"},
    {"hotkey on NUL", std::string("~=\0\"target\"\nthe target\n", 22), "viewer-key", FindingLevel::warning, 1, 1,
     "F1 to F10"},
    {"hotkey on k", "~=k\"target\"\nthe target\n", "", FindingLevel::note, 0, 0},
    {"hotkey on q behind an escaped tilde", repeated("x", 19) + "~~=q\"target\"\nthe target\n", "viewer-key",
     FindingLevel::warning, 1, 21, "reached after Right \u00d71, behind an escaped tilde, takes 'Q'"},
    {"hotkey at the end of a line", "text ~=\nmore\n", "hotkey-markup", FindingLevel::warning, 1, 6},
    {"label with a letter name", "~#x\n", "label-name", FindingLevel::warning, 1, 1},
    {"label at the end of a line", "ab~#\n", "label-name", FindingLevel::warning, 1, 3},
    {"label command with no label", "~#1 one\n~/2\n", "label-missing", FindingLevel::warning, 2, 1},
    {"hotkey deleted but never defined", "~=q x\n", "hotkey-undefined", FindingLevel::warning, 1, 1},
    {"hotkey target found nowhere", "~=k\"nowhere\"\n", "hotkey-target", FindingLevel::warning, 1, 1},
    {"hotkey with an empty target", "~=k\"\"\n", "target-empty", FindingLevel::warning, 1, 1},
    {"a CR inside a line", "one\x01two\nthree\n", "stray-line-end", FindingLevel::warning, 1, 4, "CR inside the line"},
    {"a 21st hotkey",
     [] {
         std::string keys = "ABDEGHIJKLMOPRVWXYZ1";
         std::string line;
         for (char k : keys) line += std::string("~=") + k + "\"go\"";
         return line + "~=2\"go\"\ngo\n";
     }(),
     "hotkey-table-full", FindingLevel::warning, 1, 141},
    {"text past column 80, which Right shows", eighty + "more words\n", "", FindingLevel::note, 0, 0},
    {"markup past column 80, which Right makes act", eighty + "~1Fmore\n", "", FindingLevel::note, 0, 0},
    {"text past the last column Right reaches", repeated("0123456789", 110) + "lost\n", "line-cut",
     FindingLevel::warning, 1, 1101, "\"lost\" is never shown"},
    {"program run on the first page", "\n\n~/X{dir}\n", "runs-program", FindingLevel::note, 3, 1,
     "\"dir\" through the command interpreter when line 3 is drawn: as the document opens"},
    {"program run behind an escaped tilde", repeated("x", 19) + "~~/X{dir}\n", "hidden-command", FindingLevel::warning,
     1, 21, "after Right \u00d71, behind an escaped tilde"},
    {"hotkey defined again with the same target", "~=k\"alpha\" ~=k\"alpha\"\nalpha\n", "hotkey-twice",
     FindingLevel::note, 1, 12, "a second time with the same target (first on line 1)"},
    // Only the view the label jump leaves, moved sideways, starts on the second tilde.
    {"program run after a label's jump and Left", repeated("x", 45) + "~#1\n" + repeated("x", 24) + "~~/X{secret}\n",
     "hidden-command", FindingLevel::warning, 2, 26,
     "\"secret\" with the view 25 bytes to the right, as the jump to label 1 (line 1) leaves it, then Left or Right"},
    {"escaped tildes and a brace", "~~ ~{x} ~~/X ~~#1\n", "", FindingLevel::note, 0, 0},
    {"colour codes of either case", "~1f ~1E ~a0 text\n", "", FindingLevel::note, 0, 0},
    {"tilde before a space or at the end", "a ~ b ~\n", "", FindingLevel::note, 0, 0},
    {"markup takes no column", "~1F~/N~#5" + eighty + "\n", "", FindingLevel::note, 0, 0},
};

TEST(DocumentCheck, EachSmallDocumentGivesItsLevelAndKind) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto findings = checkOf(c.text).findings;
        // Function keys without a label are noted for every document that uses labels.
        std::erase_if(findings, [](const Finding& f) { return f.kind == "unlabelled-keys"; });
        // Such a row passes only if the check is silent, apart from the note removed above.
        if (std::string_view(c.kind).empty()) {
            EXPECT_TRUE(findings.empty()) << listed(findings);
            continue;
        }
        const auto found =
            std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == c.kind; });
        // The lines below dereference found, so a missing finding has to stop here. ASSERT leaves
        // the whole test, and the rows after this one are then not run.
        ASSERT_NE(found, findings.end()) << listed(findings);
        EXPECT_EQ(found->level, c.level) << found->message;
        EXPECT_EQ(found->line, c.line);
        EXPECT_EQ(found->column, c.column);
        EXPECT_NE(found->message.find(c.words), std::string::npos) << found->message;
        // A target never closed takes the next line too, so it is also a target found nowhere.
        EXPECT_LE(findings.size(), std::string_view(c.kind) == "unclosed-brace" ? 2u : 1u) << listed(findings);
    }
}

// The documents of the manual's examples, as an author types them: the manual writes each
// tilde twice.
std::vector<std::string> manualExamples() {
    // A manual that cannot be opened gives an empty list and no error here; the test that uses the
    // list checks its size.
    std::ifstream in(std::string(SELFDOC_SOURCE_DIR) + "/docs/manual.txt", std::ios::binary);
    std::vector<std::string> examples;
    std::string line;
    bool inExamples = false;
    std::string current;
    while (std::getline(in, line)) {
        // The file is read as binary, so a CR before the LF is still there and would spoil the
        // comparison with the heading.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "EXAMPLES") {
            inExamples = true;
            continue;
        }
        if (!inExamples) continue;
        // A line that begins with a label ends the section. Labels before the heading do not
        // count, because the line above has already skipped them.
        if (line.rfind("~#", 0) == 0) break;
        // Three spaces mark a line as part of an example; they are cut off, and deeper indentation
        // stays in the document.
        if (line.rfind("   ", 0) == 0) {
            std::string text = line.substr(3);
            // One tilde of each pair goes, and the search resumes behind the one that is kept, so
            // it is not paired again: four tildes become two, which is an escaped tilde in the
            // document itself.
            for (std::size_t at = text.find("~~"); at != std::string::npos; at = text.find("~~", at + 1))
                text.erase(at, 1);
            current += text + "\n";
        } else if (!current.empty()) {
            // The first line without the indentation closes an example, an empty line included.
            // Further such lines add nothing, since current is then empty.
            examples.push_back(current);
            current.clear();
        }
    }
    // An example that runs up to the end of the section or of the file has no line after it to
    // close it.
    if (!current.empty()) examples.push_back(current);
    return examples;
}

TEST(DocumentCheck, TheManualsExamplesGiveNotesAtMost) {
    const auto examples = manualExamples();
    // Without this, an empty list would let the loop below pass having tested nothing.
    ASSERT_GE(examples.size(), 3u) << "the manual's examples were not found";
    for (const auto& text : examples) {
        SCOPED_TRACE(text);
        // The loops are included, so an example that goes round may do so only at the level of a
        // note.
        for (const auto& f : allFindingsOf(text)) EXPECT_EQ(f.level, FindingLevel::note) << f.kind << ": " << f.message;
    }
}

// A document that fills the segment and whose last line runs on through the LineTable: the
// drawing comes round into the prefix and the viewer's own changing data.
TEST(DocumentCheck, ADrawingThatComesRoundTheSegmentsEndIsAWarning) {
    std::ifstream in(std::string(SELFDOC_SOURCE_DIR) + "/tests/screens/render/drawing-wraps-into-the-prefix/doc",
                     std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as an empty text, so it is caught here and not as a missing finding
    // later.
    ASSERT_FALSE(text.empty());
    const auto findings = checkOf(text).findings;
    const auto wraps =
        std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return f.kind == "drawing-wraps"; });
    ASSERT_NE(wraps, findings.end()) << listed(findings);
    EXPECT_EQ(wraps->level, FindingLevel::warning);
    // A short document's last line runs on into its LineTable, then the zero fill, and stops.
    const auto small = checkOf("~=\n").findings;
    EXPECT_TRUE(std::none_of(small.begin(), small.end(), [](const Finding& f) { return f.kind == "drawing-wraps"; }));
}

// Of a full table, a 21st definition is drawn as text, so the markup in its target acts.
TEST(DocumentCheck, AProgramInATargetThatAFullTableShowsIsListed) {
    std::string line;
    for (char k : std::string("ABDEGHIJKLMOPRVWXYZ1")) line += std::string("~=") + k + "\"go\"";
    const auto findings = checkOf(line + "~=2\"~/X{full}\"\ngo\n").findings;
    const auto run =
        std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return f.kind == "hidden-command"; });
    ASSERT_NE(run, findings.end()) << listed(findings);
    EXPECT_EQ(run->column, 145u);
    EXPECT_NE(run->message.find("\"full\" with the hotkey table full"), std::string::npos) << run->message;
    // With a table that has room, the target is no text and runs nothing.
    const auto roomy = checkOf("~=2\"~/X{full}\"\ngo\n").findings;
    EXPECT_TRUE(std::none_of(roomy.begin(), roomy.end(), [](const Finding& f) { return f.kind == "hidden-command"; }))
        << listed(roomy);
}

// A LineTable made elsewhere may start a line amid the bytes of another: the line before it
// then has no line end of its own, and its drawing runs on into the next.
TEST(DocumentCheck, ALineNotEndedByCrLfIsAWarning) {
    auto read = DocumentPackage::read(fixtures::fileWithRawText("one\ntwo\r\n"));
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
    const auto findings = checkDocument(std::get<DocumentPackage>(read)).findings;
    ASSERT_EQ(findings.size(), 1u) << listed(findings);
    EXPECT_EQ(findings[0].kind, "stray-line-end");
    EXPECT_EQ(findings[0].level, FindingLevel::warning);
    EXPECT_EQ(findings[0].line, 1u);
    EXPECT_EQ(findings[0].column, 4u);
    EXPECT_EQ(findings[0].message, "the line does not end with CR LF");
}

TEST(DocumentCheck, HotkeyDefinedTwiceNamesTheFirst) {
    // The two definitions differ in the case of the key, so this also shows that k and K are one
    // key. The first takes 10 characters and a space follows, which puts the second at column 12.
    const auto findings = checkOf("~=k\"alpha\" ~=K\"beta\"\nalpha beta\n").findings;
    ASSERT_EQ(findings.size(), 1u) << listed(findings);
    EXPECT_EQ(findings[0].kind, "hotkey-twice");
    EXPECT_EQ(findings[0].level, FindingLevel::warning);
    EXPECT_EQ(findings[0].column, 12u);
    EXPECT_NE(findings[0].message.find("first on line 1, column 1"), std::string::npos) << findings[0].message;
}

TEST(DocumentCheck, FunctionKeysWithoutLabelsAreOneNote) {
    // Labels 1, 2 and 0 serve F1, F2 and F10, which leaves F3 to F9 without one.
    const auto findings = checkOf("~#1 one ~#2 two ~#0 ten\n").findings;
    ASSERT_EQ(findings.size(), 1u) << listed(findings);
    EXPECT_EQ(findings[0].level, FindingLevel::note);
    // The note is about the whole document, so it has no line and gives 0.
    EXPECT_EQ(findings[0].line, 0u);
    // The first 32 characters reach just past the list of keys into the next word, so the rest of
    // the wording is free to change.
    EXPECT_EQ(findings[0].message.substr(0, 32), "F3, F4, F5, F6, F7, F8 and F9 ha");
    EXPECT_TRUE(checkOf("no labels at all\n").findings.empty());
}

TEST(DocumentCheck, ACommandNamesTheKeysThatBringItsLineOntoThePage) {
    std::string text = "~=k\"target\" intro\n";
    for (int i = 1; i < 40; ++i) text += i == 30 ? "~#2 the target\n" : i == 35 ? "~/X{date}\n" : "line\n";
    const auto findings = checkOf(text).findings;
    const auto run =
        std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return f.kind == "runs-program"; });
    ASSERT_NE(run, findings.end()) << listed(findings);
    EXPECT_EQ(run->line, 36u);
    EXPECT_NE(run->message.find("by F2 (label 2 on line 31), by hotkey 'K' and whenever the reader scrolls to it"),
              std::string::npos)
        << run->message;
    EXPECT_EQ(run->message.find("as the document opens"), std::string::npos) << run->message;
}

TEST(DocumentCheck, StartPointsAreTheOpeningEachLabelAndEveryHotkeyLanding) {
    // The hotkey's target stands twice: from a top line between them the search stops at the
    // second, so both are places the key leads to.
    const auto starts = checkOf("~=k\"target\" intro\n~#3 label\nthe target\nplain\nthe target\n").starts;
    // The entries are read by index below, so the count has to be right first. The order is tested
    // too: the opening, then the label, then the hotkey's landings.
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_TRUE(starts[0].atOpening);
    EXPECT_EQ(starts[1].what, "label 3");
    // topLine counts from 0, unlike the line of a finding: the label on the second line gives 1,
    // and the targets on the third and fifth lines give 2 and 4.
    EXPECT_EQ(starts[1].topLine, 1);
    EXPECT_EQ(starts[1].columnOffset, 0);
    EXPECT_EQ(starts[2].what, "hotkey 'K'");
    EXPECT_EQ(starts[2].topLine, 2);
    EXPECT_EQ(starts[3].topLine, 4);
}

// Returns the loops without the check's findings. A document such as ~/X{dir} also gets a
// runs-program note from the check, which would upset the count of one that the loop test expects.
std::vector<Finding> loopsOf(std::string_view text) {
    const auto file = packed(text);
    auto read = DocumentPackage::read(file);
    const auto starts = checkDocument(std::get<DocumentPackage>(read)).starts;
    return findLoops(file, starts);
}

TEST(LoopCheck, DocumentsThatGoRoundWithoutAKey) {
    struct LoopCase {
        const char* name;
        std::string text;
        std::size_t line;  // of the start that reaches the loop
        FindingLevel level;
    };
    std::string longDocument;
    for (int i = 0; i < 60; ++i) longDocument += "line " + std::to_string(i) + (i == 40 ? " ~#4 ~/4\n" : "\n");
    const LoopCase loops[] = {
        {"top of the document on its own first page", "first page\n~/T\n", 1, FindingLevel::note},
        {"a command run on the first page", "~/X{dir}\n", 1, FindingLevel::note},
        {"a label that sends the view to itself, away from the first page", longDocument, 41, FindingLevel::note},
        {"scrolling back at the top", "~/U\n", 1, FindingLevel::note},
        {"every line sends the view to the top, the one Down brings in too", repeated("~/T\n", 30), 1,
         FindingLevel::warning},
    };
    for (const auto& c : loops) {
        SCOPED_TRACE(c.name);
        const auto findings = loopsOf(c.text);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].kind, "goes-round");
        EXPECT_EQ(findings[0].line, c.line);
        // The rows expect a note, except for the document where each line has the command.
        EXPECT_EQ(findings[0].level, c.level) << findings[0].message;
    }
}

TEST(LoopCheck, DocumentsThatWaitForTheReaderAreNoLoop) {
    std::string slideShow;
    // Forty lines, so that the slide show is longer than a page and has something to scroll.
    for (int i = 0; i < 40; ++i) slideShow += "slide " + std::to_string(i) + "\n";
    const std::string documents[] = {
        "plain text\n",
        "~/S" + slideShow + "~/B\n",  // scrolls to and fro by the clock, watching the keyboard
        "~/W pause, then ~/T\n",      // every round waits for a key
        "~/{next}\nand the next\n",   // the search moves on and stops
    };
    for (const auto& text : documents) {
        // Twenty characters are enough to tell the documents apart; the slide show would fill the
        // trace.
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_TRUE(loopsOf(text).empty());
    }
}

// The search follows each state once and takes the ending an earlier run found: it must say
// what a run of its own from each start says. Documents made of commands that move the view
// without a key, scrolling, pauses, labels and hotkeys, each checked both ways.
TEST(LoopCheck, TheStatesFollowedOnceSayWhatARunOfItsOwnSays) {
    const char* const fragments[] = {"~/T",  "~/U", "~/D", "~/S", "~/B", "~/Z",    "~/1",    "~/2",      "~#1",
                                     "~#2",  "~/Q", "~/P", "~/R", "~/W", "~/X{a}", "~/{go}", "go",       "~=k\"go\"",
                                     "~=K ", "~1E", "\n",  "\n",  "\n",  "\n",     "text",   "more text"};
    std::mt19937 random(20270104);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
    int loopsSeen = 0;
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int pieces = std::uniform_int_distribution<int>(5, 120)(random);
        for (int i = 0; i < pieces; ++i) text += fragments[pick(random)];
        text += "\n";
        // Some documents open on a page of plain lines, so that more starts matter.
        if (round % 3 == 0) text = repeated("plain\n", 30) + text;
        SCOPED_TRACE(text);
        const auto file = packed(text);
        auto read = DocumentPackage::read(file);
        const auto starts = checkDocument(std::get<DocumentPackage>(read)).starts;
        const auto findings = findLoops(file, starts);
        std::vector<std::optional<Loop>> own;
        for (const StartPoint& start : starts) own.push_back(goesRoundFrom(file, start));
        const bool anyLoop = std::any_of(own.begin(), own.end(), [](const auto& loop) { return loop.has_value(); });
        // Each finding is what a run of its own from a start of that name finds (several
        // landings of one hotkey share its name).
        for (const Finding& f : findings) {
            bool matched = false;
            for (std::size_t i = 0; i < starts.size() && !matched; ++i) {
                matched =
                    own[i] && f.line == starts[i].line && f.message.starts_with("from " + starts[i].what + " ") &&
                    f.message.find("line " + std::to_string(own[i]->topLine + 1) + " again") != std::string::npos &&
                    f.level == (own[i]->keyLeaves ? FindingLevel::note : FindingLevel::warning);
            }
            EXPECT_TRUE(matched) << f.message;
        }
        EXPECT_EQ(anyLoop, !findings.empty()) << listed(findings);
        loopsSeen += anyLoop ? 1 : 0;
    }
    // The documents must really go round, often.
    EXPECT_GT(loopsSeen, 30);
}

}  // namespace
}  // namespace selfdoc
