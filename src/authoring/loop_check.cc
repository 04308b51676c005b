#include "authoring/loop_check.hh"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "control/viewer.hh"
#include "pc/forwarding_pc.hh"
#include "pc/virtual_pc.hh"

namespace selfdoc {
namespace {

// Where a run stands when the viewer departs or watches the keyboard, as far as what it does
// next without a key depends on it: the departure, the view, the requests left pending and
// the key lock (the one key the check presses, Down, is dropped while keys are locked), and
// the hotkey table where a definition can find it full. The title, the colours and the find
// field change what is drawn, not where the viewer goes. Two places with the same state go
// on alike, so a state, once followed to its end, is never followed again: each is drawn
// once, whatever the number of starts that come to it.
struct State {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const State&, const State&) = default;
};
struct StateHash {
    std::size_t operator()(const State& s) const {
        return static_cast<std::size_t>(s.low ^ (s.high * 0x9E3779B97F4A7C15u));
    }
};

// The state's bytes hashed twice (FNV-1a, two offsets): 128 bits, so two states that differ
// are taken for one with no chance that matters.
class StateBytes {
public:
    void add(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const auto b = static_cast<std::uint8_t>(value >> (8 * i));
            low_ = (low_ ^ b) * 0x100000001B3u;
            high_ = (high_ ^ b) * 0x100000001B3u;
        }
    }
    State state() const { return {low_, high_}; }

private:
    std::uint64_t low_ = 0xCBF29CE484222325u;
    std::uint64_t high_ = 0x84222325CBF29CE4u;
};

// For each line k, the largest count of bytes before a line end among the lines from k to
// the last (the viewer skips a column offset's bytes, and a line whose end comes among them
// draws nothing and runs none of its markup). A line that does not start and end inside the
// text counts as endless.
std::vector<std::int32_t> blankOffsetsFrom(const DocumentPackage& package) {
    constexpr std::uint8_t cr = 0x0D;
    constexpr std::uint8_t lf = 0x0A;
    constexpr auto endless = std::numeric_limits<std::int32_t>::max();
    const auto text = package.text();
    std::vector<std::int32_t> nextEnd(text.size() + 1, endless);
    for (std::size_t i = text.size(); i-- > 0;) {
        nextEnd[i] = text[i] == cr || text[i] == lf ? static_cast<std::int32_t>(i) : nextEnd[i + 1];
    }
    const int lines = std::max(package.entryCount() - 1, 0);
    std::vector<std::int32_t> largest(static_cast<std::size_t>(lines) + 1, -1);
    for (int k = lines - 1; k >= 0; --k) {
        const int at = package.lineStart(static_cast<std::uint16_t>(k)) - package.textStart();
        const bool inside = at >= 0 && static_cast<std::size_t>(at) < text.size() && nextEnd[at] != endless;
        const std::int32_t length = inside ? nextEnd[static_cast<std::size_t>(at)] - at : endless;
        largest[static_cast<std::size_t>(k)] = std::max(largest[static_cast<std::size_t>(k) + 1], length);
    }
    return largest;
}

// How a state goes on without a key: to a key read (or the reader's keyboard otherwise, or
// the program's end), or round for ever.
enum class Ending : std::uint8_t { waits, goesRound };

using Known = std::unordered_map<State, Ending, StateHash>;

constexpr std::uint8_t watchedKind = 0xFF;

// The viewer run from one start with no key. Every departure and keyboard watch is looked up
// among the states earlier runs followed; a known one ends the run with its ending. Once the
// guard has seen the departures come round, it reads the clock before anything else: there
// the watch offers the reader's key, Down, and follows where it leads. A command the document
// runs is answered with Enter; a key read of the reader's, or a second round, ends the run.
class LoopWatch final : public ForwardingPc, public GuardWatch {
public:
    LoopWatch(Pc& pc, const Known& known, bool tableMatters, const std::vector<std::int32_t>& blankOffsets)
        : ForwardingPc(pc), known_(known), table_(tableMatters), blankOffsets_(blankOffsets) {}

    void watch(Viewer& viewer) {
        viewer_ = &viewer;
        viewer.guard.setWatch(this);
    }
    std::optional<std::int16_t> seenAt() const { return seenAt_; }
    std::optional<Ending> ending() const { return ending_; }
    // The states before the reader's key and after it.
    const std::vector<State>& before() const { return before_; }
    const std::vector<State>& after() const { return after_; }

    void departing(Next departure) override { visit(stateOf(static_cast<std::uint8_t>(departure))); }
    void keyboardWatched() override {
        // After the reader's key, a keyboard watched is the reader's again: the key left it.
        if (pressed_) stop(Ending::waits);
        // The same state watched twice: automatic scrolling going round by the clock.
        const State state = stateOf(watchedKind);
        if (!watched_.insert(state).second) stop(Ending::waits);
        visit(state);
    }

    std::uint32_t readTickCount() override {
        if (viewer_ && viewer_->guard.looping()) {
            if (!seenAt_) {
                seenAt_ = viewer_->state.topLine;
                offered_ = true;
            } else if (!offered_) {
                stop(Ending::goesRound);
            }
        }
        // The clock only paces the viewer's waits (a step of automatic scrolling, the guard's
        // next tick): where a run without the reader goes does not depend on the time, so each
        // read comes a tick after the one before, and no wait reads the clock a thousand times.
        const std::uint32_t machine = ForwardingPc::readTickCount();
        if (!tick_) tick_ = machine;
        *tick_ = (*tick_ + 1) % VirtualPc::ticksPerDay;
        return *tick_;
    }
    std::optional<KeyWord> peekKey() override {
        if (offered_) return down;
        return ForwardingPc::peekKey();
    }
    KeyWord waitKey() override {
        if (answering_) {
            answering_ = false;
            return enter;
        }
        if (offered_) {
            offered_ = false;
            pressed_ = true;
            return down;
        }
        stop(Ending::waits);
    }
    bool execute(const ExecRequest& request) override {
        answering_ = true;
        return ForwardingPc::execute(request);
    }
    // Nothing a run does reaches a file.
    std::optional<FileHandle> createFile(std::span<const std::uint8_t>, std::uint16_t) override { return {}; }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t>, std::uint8_t) override { return {}; }

private:
    static constexpr KeyWord down = 0x5000;
    static constexpr KeyWord enter = 0x1C0D;

    State stateOf(std::uint8_t kind) const {
        const Viewer& viewer = *viewer_;
        const ViewerState& state = viewer.state;
        StateBytes bytes;
        bytes.add(kind, 1);
        bytes.add(static_cast<std::uint16_t>(state.topLine), 2);
        // Scrolling forward by itself with an offset past every line from the top down, the
        // view draws nothing until the end, whatever the offset: one state for all of them.
        const bool blank = kind == watchedKind && state.pendingMotion == PendingMotion::autoScrollForward &&
                           state.pendingLabel == 0 && state.columnOffset >= 0 && state.topLine >= 0 &&
                           static_cast<std::size_t>(state.topLine) < blankOffsets_.size() &&
                           state.columnOffset > blankOffsets_[static_cast<std::size_t>(state.topLine)];
        bytes.add(blank ? 1 : 0, 1);
        bytes.add(blank ? 0 : static_cast<std::uint16_t>(state.columnOffset), 2);
        bytes.add(state.pendingMotion, 1);
        bytes.add(state.pendingLabel, 1);
        bytes.add(state.quitRequested != 0, 1);
        bytes.add(state.keysLocked != 0, 1);
        if (table_) {
            for (int slot = 0; slot < HotkeyTable::slots; ++slot) {
                bytes.add(viewer.hotkeys.keyChar[slot], 1);
                for (const std::uint8_t b : viewer.hotkeys.target[slot]) bytes.add(b, 1);
            }
        }
        return bytes.state();
    }

    void visit(const State& state) {
        if (const auto found = known_.find(state); found != known_.end()) stop(found->second);
        (pressed_ ? after_ : before_).push_back(state);
    }

    [[noreturn]] void stop(Ending ending) {
        ending_ = ending;
        throw MachineHalted{MachineHalted::Reason::waiting};
    }

    const Known& known_;
    const bool table_;
    const std::vector<std::int32_t>& blankOffsets_;
    Viewer* viewer_ = nullptr;
    std::optional<std::int16_t> seenAt_;
    std::optional<Ending> ending_;
    bool offered_ = false;
    bool pressed_ = false;
    bool answering_ = false;
    std::optional<std::uint32_t> tick_;
    std::unordered_set<State, StateHash> watched_;
    std::vector<State> before_;
    std::vector<State> after_;
};

// The runs of one document from its start points, with the states they followed.
class LoopSearch {
public:
    LoopSearch(std::span<const std::uint8_t> file, bool tableMatters) : file_(file), table_(tableMatters) {}

    // The loop the run from `start` comes to, when no earlier run came to it.
    std::optional<Loop> from(const StartPoint& start) {
        auto read = DocumentPackage::read(file_);
        if (!std::holds_alternative<DocumentPackage>(read)) return std::nullopt;
        // A package of the run's own: the viewer lays its segment out as DOS leaves it.
        auto& package = std::get<DocumentPackage>(read);
        if (!blankOffsets_) blankOffsets_ = blankOffsetsFrom(package);
        // No file is ever opened: the runs are made in memory.
        VirtualPc pc({});
        pc.setMaxTicks(std::numeric_limits<std::uint64_t>::max());
        pc.setEnvironmentBlock(std::vector<std::uint8_t>{'C', 'O', 'M', 'S', 'P', 'E', 'C', '=', 'C', ':', '\\', 'C',
                                                         'O', 'M', 'M', 'A', 'N', 'D', '.', 'C', 'O', 'M', 0,    0});
        LoopWatch watch(pc, known_, table_, *blankOffsets_);
        (void)pc.run([&](Pc&) -> std::uint8_t {
            Viewer viewer(watch, package);
            watch.watch(viewer);
            if (!startUpViewer(viewer)) return 0;
            if (start.atOpening) return runMainLoop(viewer, Next::restart);
            viewer.state.topLine = static_cast<std::int16_t>(start.topLine);
            viewer.state.columnOffset = static_cast<std::int16_t>(start.columnOffset);
            return runMainLoop(viewer, Next::fullRedisplay);
        });
        // A run that ends, or stops at a key read, waits; one that came round before the key
        // goes round from every state before it, whatever the key then did.
        const Ending ending = watch.ending().value_or(Ending::waits);
        const bool round = watch.seenAt().has_value();
        for (const State& state : watch.before()) known_.emplace(state, round ? Ending::goesRound : ending);
        for (const State& state : watch.after()) known_.emplace(state, ending);
        if (!round) return std::nullopt;
        return Loop{*watch.seenAt(), ending == Ending::waits};
    }

private:
    std::span<const std::uint8_t> file_;
    const bool table_;
    Known known_;
    std::optional<std::vector<std::int32_t>> blankOffsets_;
};

}  // namespace

std::optional<Loop> goesRoundFrom(std::span<const std::uint8_t> file, const StartPoint& start) {
    return LoopSearch(file, true).from(start);
}

std::vector<Finding> findLoops(std::span<const std::uint8_t> file, std::span<const StartPoint> starts,
                               bool hotkeyTableMatters) {
    std::vector<Finding> findings;
    LoopSearch search(file, hotkeyTableMatters);
    std::set<std::int16_t> seen;
    for (const StartPoint& start : starts) {
        const auto loop = search.from(start);
        if (!loop || !seen.insert(loop->topLine).second) continue;
        const std::string round = "from " + start.what +
                                  " the document goes round without a key (the view comes back to line " +
                                  std::to_string(loop->topLine + 1) + " again and again)";
        if (loop->keyLeaves) {
            findings.push_back({FindingLevel::note, start.line, start.column, "goes-round",
                                round + " until the reader presses a key"});
        } else {
            findings.push_back({FindingLevel::warning, start.line, start.column, "goes-round",
                                round + ", and the reader's keys lead back into it: only Esc, which the viewer lets "
                                        "through, leaves it"});
        }
    }
    return findings;
}

}  // namespace selfdoc
