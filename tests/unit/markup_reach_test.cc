// The reach of commands against the viewer itself: documents made of markup fragments, run on
// the virtual PC with keys that move the view every way; every program the viewer runs must be
// one that the reach lists.

#include "authoring/markup_reach.hh"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "control/viewer.hh"
#include "package/packer.hh"
#include "package_test_support.hh"
#include "virtual_pc_fixture.hh"

namespace selfdoc {
namespace {

// Fragments that make commands appear where a reading from each line's first byte misses
// them: tildes that pair differently at another start, labels at odd bytes, hotkeys at line
// ends, long lines.
const char* const fragments[] = {
    "~",   "~~", "~~", "/X{", "}", "~#1", "~#2", "~/1", "~=",   "k\"", "\"",  " ",     "word ",
    "~1F", "\n", "\n", "\n",  "x", "x",   "~/W", "~=k", "~/F{", "~/Q", "~/{", "~#~#1",
};
const char* const keys[] = {"Right", "Right", "Left", "Down", "PgDn",  "PgDn", "Up",
                            "End",   "F1",    "F2",   "k",    "Enter", "Enter"};

std::string randomDocument(std::mt19937& random, int& commandNumber) {
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
    std::uniform_int_distribution<int> length(10, 150);
    const int pieces = length(random);
    for (int i = 0; i < pieces; ++i) {
        std::string piece = fragments[pick(random)];
        // Each command's text names it, so a run tells which one it was.
        if (piece.back() == '{' && piece != "~/{") piece += std::to_string(commandNumber++) + "}";
        if (piece == "x") piece = std::string(std::uniform_int_distribution<int>(1, 90)(random), 'x');
        text += piece;
    }
    return text + "\n";
}

class MarkupReachAgainstTheViewer : public VirtualPcTest {
protected:
    // `raw`: the lines as the fragments end them, LF alone, as another packer may leave them:
    // the label jump's scan of a line then runs on into the lines after it.
    void everyProgramTheViewerRunsIsListed(bool raw);
};

TEST_F(MarkupReachAgainstTheViewer, EveryProgramTheViewerRunsIsListed) { everyProgramTheViewerRunsIsListed(false); }

TEST_F(MarkupReachAgainstTheViewer, EveryProgramTheViewerRunsIsListedOnLinesEndedByLf) {
    everyProgramTheViewerRunsIsListed(true);
}

void MarkupReachAgainstTheViewer::everyProgramTheViewerRunsIsListed(bool raw) {
    std::mt19937 random(20261221);
    int commandNumber = 0;
    int runsSeen = 0;
    int hiddenRunsSeen = 0;
    int hiddenListed = 0;
    // Raw lines make the viewer's own label scans long: fewer rounds show as much.
    const int rounds = raw ? 150 : 300;
    for (int round = 0; round < rounds; ++round) {
        // Half the documents open on a page of their own, so that a command the first page
        // runs (and its return to the top) does not decide every run.
        const std::string opening = round % 2 == 0 ? std::string() : [] {
            std::string lines;
            for (int i = 0; i < 23; ++i) lines += "opening page\n";
            return lines;
        }();
        const std::string text = opening + randomDocument(random, commandNumber);
        auto packed = packDocument(bytes(text), bytes("Test"));
        if (!std::holds_alternative<std::vector<std::uint8_t>>(packed)) continue;
        // A CR at the end keeps the viewer's own scans of the run-on lines within the text.
        if (raw) packed = fixtures::fileWithRawText(text.substr(0, text.size() - 1) + "\r\n");
        auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
        ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read));
        auto& package = std::get<DocumentPackage>(read);

        std::set<std::string> listed;
        std::set<std::string> plain;
        for (const ReachedCommand& c : reachableMarkup(package).commands) {
            if (c.step.byte != 'X' || !c.step.opened) continue;
            const std::string program(c.step.text.begin(),
                                      c.step.text.begin() + std::min<std::size_t>(c.step.text.size(), 123));
            listed.insert(program);
            if (c.plain) plain.insert(program);
            if (!c.plain) ++hiddenListed;
        }

        std::string script;
        for (int k = 0; k < 40; ++k) script += std::string(keys[random() % std::size(keys)]) + " ";
        pc = std::make_unique<VirtualPc>(directory);
        this->script(script);
        pc->setMaxTicks(300);
        pc->setEnvironmentBlock(bytes(std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + '\0'));
        (void)pc->run([&](Pc& machine) { return startViewer(machine, package); });

        for (const ExecRecord& run : pc->executions()) {
            // The tail is its count byte, "/C ", the command and CR.
            ASSERT_GE(run.commandTail.size(), 5u);
            const std::string program(run.commandTail.begin() + 4, run.commandTail.end() - 1);
            ++runsSeen;
            if (!plain.contains(program)) ++hiddenRunsSeen;
            EXPECT_TRUE(listed.contains(program))
                << "the viewer ran \"" << program << "\", which the reach does not list, in:\n"
                << text << "\nkeys: " << script;
        }
    }
    // The documents and keys must really exercise the viewer, the hidden ways included.
    EXPECT_GT(runsSeen, raw ? 40 : 50);
    EXPECT_GT(hiddenRunsSeen, raw ? 0 : 5);
    std::printf("%d programs run, %d of them hidden from a plain reading; %d hidden listed\n", runsSeen, hiddenRunsSeen,
                hiddenListed);
}

}  // namespace
}  // namespace selfdoc
