// The reach of commands against the viewer itself: random documents run on the virtual PC with
// keys that move the view every way; every program the viewer runs must be one that the reach
// lists. The documents are made so that every shortcut the reach takes matters somewhere: each
// program stands where only one way of drawing acts on it (one column offset, column 79, past a
// command, with the hotkey table full), and the offsets are those the keys can leave: labels at
// bytes of long lines, the steps of Left and Right from them, the steps from 0.

#include "authoring/markup_reach.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/screen_geometry.hh"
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

class RandomDocument {
public:
    RandomDocument(std::mt19937& random, int& commandNumber, bool raw)
        : random_(random), commandNumber_(commandNumber), raw_(raw) {}

    std::string make(bool opening) {
        if (opening) {
            for (int i = 0; i < 23; ++i) line("opening page");
        }
        // On lines that run on, the jumps from the first line find labels of later lines at
        // offsets no shorter jump reaches, as long as no other label lies far beyond them.
        const bool fromTheTop = raw_ && !opening;
        if (fromTheTop) {
            labelsFromTheTop();
            // The rest of the first page shows no program, so that the view comes back to it.
            while (starts_.size() <= ScreenSize::textRows) line("first page");
        }
        // Some documents put every label at an even byte: then no view starts at an odd
        // offset, and a program that only the drawing from byte 0 reaches, at its last
        // column, shows whether that column is drawn.
        even_ = !raw_ && chance(40);
        for (int i = number(3, 8); i > 0; --i) block(!fromTheTop);
        return text_;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return number(1, 100) <= percent; }
    std::string program() { return "~/X{" + std::to_string(commandNumber_++) + "}"; }
    void line(const std::string& bytes) {
        text_ += bytes + "\n";
        starts_.push_back(text_.size());
    }
    // Programs that only a drawing from byte `offset` of their line acts on: before each, the
    // second tilde of a pair. As few lines as hold them, since each long line costs the reach
    // a walk from every offset.
    void probes(std::vector<int> offsets) {
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        std::string bytes;
        for (const int offset : offsets) {
            if (offset < 1 || offset >= 6000) continue;
            if (static_cast<int>(bytes.size()) > offset - 1) {
                line(bytes);
                bytes.clear();
            }
            bytes.resize(static_cast<std::size_t>(offset - 1), 'x');
            bytes += "~~" + program().substr(1);
        }
        if (!bytes.empty()) line(bytes);
    }
    void probe(int offset) { probes({offset}); }

    void block(bool withLabels) {
        switch (withLabels ? number(0, 11) : number(4, 10)) {
            case 0:
            case 1:
            case 2:
                return labels();
            case 3:
                return pastTheLimit();
            case 4:
                return probe(Sideways::step * (chance(70) ? number(1, 3) : number(1, 51)));
            case 5:
            case 6:
                return atColumn79();
            case 7:
            case 8:
                return fullTable();
            case 9:
                return pastMarkup();
            case 10:
                return line(std::string(static_cast<std::size_t>(number(0, 60)), 'x') + "~/N" + program());
            default:
                return even_ ? atColumn79() : fragmentLines();
        }
    }
    // A line of labels at bytes near and far, often one of the same name and remainder by 20
    // as the one before it. Gives the bytes of the labels in the line.
    std::vector<int> labelLine() {
        std::string bytes;
        std::vector<int> at;
        char name = '1';
        for (int i = number(1, 3); i > 0; --i) {
            const bool again = !at.empty() && chance(40);
            int gap = chance(50) ? number(0, 10) : chance(60) ? number(10, 100) : number(100, 1100);
            if (again) {
                // Close behind, or at the same remainder by 20 further on.
                gap = chance(30) ? number(0, 5) : Sideways::step * (chance(50) ? number(1, 5) : number(45, 60)) - 3;
                // Past the offsets Right reaches: only Left from this label reaches the first few.
                const int pastRight = Sideways::limit + at.back() % Sideways::step + Sideways::step * number(1, 2);
                if (chance(60) && pastRight > static_cast<int>(bytes.size()) + 3) {
                    gap = pastRight - static_cast<int>(bytes.size());
                }
            } else {
                name = static_cast<char>('1' + number(0, 2));
            }
            if (even_ && (bytes.size() + static_cast<std::size_t>(gap)) % 2 == 1) ++gap;
            bytes += std::string(static_cast<std::size_t>(gap), 'x');
            const bool twice = chance(15);
            at.push_back(static_cast<int>(bytes.size()) + (twice ? 2 : 0));
            bytes += (twice ? "~#~#" : "~#") + std::string(1, name);
        }
        if (chance(25)) {
            // One more of the same name at the line's end: only the jump from the one before
            // finds it, from a byte close to the CR.
            bytes += even_ && bytes.size() % 2 == 0 ? "xx" : "x";
            at.push_back(static_cast<int>(bytes.size()));
            bytes += "~#" + std::string(1, name);
        } else if (chance(30)) {
            bytes += std::string(static_cast<std::size_t>(number(0, 10)), 'x');
        }
        line(bytes);
        return at;
    }

    // Labels, then programs at the offsets a jump to each leaves and the steps of Left and
    // Right from there.
    void labels() {
        std::vector<int> chosen;
        for (const int label : labelLine()) {
            const int step = Sideways::step;
            const int offsets[] = {label,
                                   label - step,
                                   label + step,
                                   label - 2 * step,
                                   label + 2 * step,
                                   label - 3 * step,
                                   Sideways::limit + label % step};
            for (int i = 0; i < 2; ++i) chosen.push_back(offsets[number(0, std::size(offsets) - 1)]);
            // Left from a label past the limit reaches offsets of its remainder that Right does not.
            if (label > Sideways::limit + step && chance(70)) chosen.push_back(Sideways::limit + label % step);
        }
        probes(chosen);
    }

    // Two labels of one name and remainder by 20, the second past the offsets Right reaches:
    // only Left from it reaches the offsets between, which no program stands at the labels
    // themselves to hide.
    void pastTheLimit() {
        const int first = even_ ? 2 * number(1, 450) : number(1, 900);
        const int steps = number(1, 3);
        const int second = Sideways::limit + first % Sideways::step + Sideways::step * steps;
        const std::string label = "~#" + std::string(1, static_cast<char>('1' + number(0, 2)));
        line(std::string(static_cast<std::size_t>(first), 'x') + label +
             std::string(static_cast<std::size_t>(second - first - 3), 'x') + label);
        std::vector<int> between;
        for (int step = 1; step <= steps; ++step) between.push_back(second - Sideways::step * step);
        probes(between);
    }

    // On lines that run on into the next, the jumps from the first line find the labels of
    // the lines after it in turn, at offsets counted from the first line's start. Programs
    // stand mostly at the offsets of a name's later labels: one at the first would send the
    // view back to the top before a second jump.
    void labelsFromTheTop() {
        // A long first line puts the labels after it past the offsets Right reaches.
        if (chance(50)) line(std::string(static_cast<std::size_t>(number(500, 1500)), 'x'));
        std::vector<int> offsets;
        for (int i = 0; i < 2; ++i) {
            const auto lineStart = static_cast<int>(starts_.back());
            for (const int label : labelLine()) offsets.push_back(lineStart + label);
        }
        std::set<char> named;
        std::vector<int> chosen;
        for (const int offset : offsets) {
            const bool later = !named.insert(text_[static_cast<std::size_t>(offset) + 2]).second;
            if (chance(later ? 85 : 25)) chosen.push_back(offset);
            if (chance(20)) chosen.push_back(offset + Sideways::step * (chance(50) ? 1 : -1));
        }
        probes(chosen);
    }

    // A program at column 79 of the drawing from byte 0, behind a run of tildes that any
    // even start inside pairs differently.
    void atColumn79() {
        const int before = 2 * number(0, 9) + 1;
        const int pairs = 79 - before + (chance(70) ? 0 : number(-1, 1));
        line(std::string(static_cast<std::size_t>(before), 'x') +
             std::string(static_cast<std::size_t>(2 * pairs + 1), '~') + program().substr(1));
    }

    // 20 keys fill the table; a 21st key's target is drawn as text, and a program in it runs.
    void fullTable() {
        std::string keys = "ABCDEFGHIJKLMNOPRTUVWYZ";
        std::shuffle(keys.begin(), keys.end(), random_);
        std::string bytes;
        const int defined = number(19, 22);
        for (int i = 0; i < defined; ++i) {
            bytes += std::string("~=") + keys[static_cast<std::size_t>(i)] + "\"";
            bytes += i + 1 == defined ? program() : chance(50) ? "opening" : "xxx";
            bytes += "\"";
            if (chance(20)) {
                line(bytes);
                bytes.clear();
            }
        }
        line(bytes);
    }

    // Markup that takes no column, so that the drawing from byte 0 has looked at bytes a
    // start further on would look at again, at a smaller column.
    void pastMarkup() {
        const int before = number(20, 79);
        std::string bytes(static_cast<std::size_t>(before), 'x');
        for (int i = number(3, 20); i > 0; --i) bytes += "~1F";
        bytes += std::string(static_cast<std::size_t>(number(80, 99) - before), 'x');
        line(bytes + program());
    }

    void fragmentLines() {
        std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
        std::string bytes;
        for (int i = number(10, 60); i > 0; --i) {
            std::string piece = fragments[pick(random_)];
            // Each command's text names it, so a run tells which one it was.
            if (piece.back() == '{' && piece != "~/{") piece += std::to_string(commandNumber_++) + "}";
            if (piece == "x") piece = std::string(static_cast<std::size_t>(number(1, 90)), 'x');
            bytes += piece;
        }
        line(bytes);
    }

    std::mt19937& random_;
    int& commandNumber_;
    bool raw_;
    bool even_ = false;
    std::string text_;
    std::vector<std::size_t> starts_{0};
};

// Moves as a reader makes them: a label jump, to the same name again or not, is often
// followed by steps sideways.
std::string randomKeys(std::mt19937& random) {
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* const others[] = {"Left", "Right", "Down", "PgDn", "PgDn", "Up",
                                  "PgUp", "End",   "Home", "A",    "k",    "Enter"};
    std::string keys;
    for (int move = 0; move < 40; ++move) {
        if (number(1, 100) > 40) {
            keys += std::string(others[number(0, std::size(others) - 1)]) + " ";
            continue;
        }
        const std::string jump = "F" + std::to_string(number(1, 3)) + " ";
        for (int i = number(1, 3); i > 0; --i) keys += jump;
        const int sideways = number(-3, 2);
        for (int i = 0; i < std::abs(sideways); ++i) keys += sideways < 0 ? "Left " : "Right ";
    }
    return keys;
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
    std::mt19937 random(raw ? 20270105 : 20261221);
    int commandNumber = 0;
    int runsSeen = 0;
    int hiddenRunsSeen = 0;
    const int rounds = raw ? 40 : 80;
    for (int round = 0; round < rounds; ++round) {
        // Half the documents open on a page of their own, so that a command the first page
        // runs (and its return to the top) does not decide every run.
        RandomDocument document(random, commandNumber, raw);
        const std::string text = document.make(round % 2 == 1);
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
        }

        const std::string keys = randomKeys(random);
        pc = std::make_unique<VirtualPc>(directory);
        script(keys);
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
                << text << "\nkeys: " << keys;
        }
    }
    // The documents and keys must really exercise the viewer, the hidden ways included.
    EXPECT_GT(runsSeen, raw ? 40 : 50);
    EXPECT_GT(hiddenRunsSeen, raw ? 0 : 5);
    std::printf("%d programs run, %d of them hidden from a plain reading\n", runsSeen, hiddenRunsSeen);
}

}  // namespace
}  // namespace selfdoc
