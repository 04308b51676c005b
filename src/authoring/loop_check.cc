#include "authoring/loop_check.hh"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "control/viewer.hh"
#include "platform/forwarding_pc.hh"
#include "platform/key_script.hh"
#include "platform/virtual_pc.hh"

namespace selfdoc {
namespace {

// The guard, once it has seen a repetition, reads the clock before anything else. There the
// watch offers the reader's key, Down, as a key waiting; when the view goes round again all
// the same, no key leaves the loop, and the run is stopped.
class LoopWatch final : public ForwardingPc {
public:
    using ForwardingPc::ForwardingPc;
    void watch(const Viewer& viewer) { viewer_ = &viewer; }
    std::optional<std::int16_t> seenAt() const { return seenAt_; }
    bool keyLeaves() const { return !stuck_; }

    std::uint32_t readTickCount() override {
        if (viewer_ && viewer_->guard.looping()) {
            if (!seenAt_) {
                seenAt_ = viewer_->state.topLine;
                offered_ = true;
            } else if (!offered_) {
                stuck_ = true;
                throw MachineHalted{MachineHalted::Reason::tickLimit};
            }
        }
        return ForwardingPc::readTickCount();
    }
    std::optional<KeyWord> peekKey() override {
        if (offered_) return down;
        return ForwardingPc::peekKey();
    }
    KeyWord waitKey() override {
        if (offered_) {
            offered_ = false;
            return down;
        }
        return ForwardingPc::waitKey();
    }

private:
    static constexpr KeyWord down = 0x5000;
    const Viewer* viewer_ = nullptr;
    std::optional<std::int16_t> seenAt_;
    bool offered_ = false;
    bool stuck_ = false;
};

// A run directory of its own, removed afterwards: nothing the document writes stays.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-check-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Enough ticks for the guard to find any loop that a page or a jump makes, few enough that a
// document left scrolling by itself is given up on quickly.
constexpr std::uint64_t checkTicks = 4000;
// Keys that answer the "press any key" of a command the document runs; the main loop drops
// them, since Enter is no key of the viewer, so they never count as a reader's key.
constexpr int answerKeys = 16;

}  // namespace

std::optional<Loop> goesRoundFrom(std::span<const std::uint8_t> file, const StartPoint& start) {
    auto read = DocumentPackage::read(file);
    if (!std::holds_alternative<DocumentPackage>(read)) return std::nullopt;
    auto& package = std::get<DocumentPackage>(read);
    ScratchDirectory directory;
    if (directory.path().empty()) return std::nullopt;

    VirtualPc pc(directory.path());
    std::string answers;
    for (int i = 0; i < answerKeys; ++i) answers += "Enter ";
    pc.setKeyScript(std::get<std::vector<ScriptedKey>>(parseKeyScript(answers)));
    pc.setMaxTicks(checkTicks);
    pc.setEnvironmentBlock(std::vector<std::uint8_t>{'C', 'O', 'M', 'S', 'P', 'E', 'C', '=', 'C', ':', '\\', 'C',
                                                     'O', 'M', 'M', 'A', 'N', 'D', '.', 'C', 'O', 'M', 0,    0});
    LoopWatch watch(pc);
    (void)pc.run([&](Pc&) -> std::uint8_t {
        Viewer viewer(watch, package);
        watch.watch(viewer);
        if (!startUpViewer(viewer)) return 0;
        if (start.atOpening) {
            return runMainLoop(viewer, Next::restart);
        }
        viewer.state.topLine = static_cast<std::int16_t>(start.topLine);
        viewer.state.columnOffset = static_cast<std::int16_t>(start.columnOffset);
        return runMainLoop(viewer, Next::fullRedisplay);
    });
    if (!watch.seenAt()) return std::nullopt;
    return Loop{*watch.seenAt(), watch.keyLeaves()};
}

std::vector<Finding> findLoops(std::span<const std::uint8_t> file, std::span<const StartPoint> starts) {
    std::vector<Finding> findings;
    std::set<std::int16_t> seen;
    for (const StartPoint& start : starts) {
        const auto loop = goesRoundFrom(file, start);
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
