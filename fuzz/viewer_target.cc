// The viewer on the virtual PC: whatever the document and the keys, the run ends, every cell
// lies on the screen, the loaded package changes only where the viewer may change it, and
// no file appears outside the run's directory.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "checked_pc.hh"
#include "control/viewer.hh"
#include "fuzz_targets.hh"
#include "package/packer.hh"
#include "platform/dos_environment.hh"
#include "viewer_input.hh"

namespace selfdoc::fuzz {
namespace {

namespace fs = std::filesystem;

// Small enough for thousands of runs a second, large enough for a few dozen pages, prompts
// and automatic scrolling steps.
constexpr std::uint64_t tickLimit = 25;

constexpr std::string_view title = "selfdoc fuzz";

// A directory of its own for each input, holding one directory "run" that the input's DOS
// files go to. Nothing else may appear in it. Made and removed per input: libFuzzer often
// ends without running destructors. A run that breaks a check leaves it for a look.
class RunDirectory {
public:
    RunDirectory() {
        std::string pattern = (fs::temp_directory_path() / "selfdoc-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "cannot make a temporary directory");
        root_ = pattern;
        run_ = root_ / "run";
        fs::create_directory(run_);
    }
    ~RunDirectory() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const fs::path& run() const { return run_; }

    void checkOnlyRun() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
            if (entry.path() != run_) checkFailed("written outside the run's directory: " + entry.path().string());
        }
        check(fs::is_directory(fs::symlink_status(run_)), "the run's directory is gone or replaced");
    }

    // What a run left: plain files only.
    void checkLeftFiles() const {
        checkOnlyRun();
        for (const fs::directory_entry& entry : fs::directory_iterator(run_)) {
            if (entry.symlink_status().type() != fs::file_type::regular) {
                checkFailed("the run left something other than a file: " + entry.path().string());
            }
        }
    }

private:
    fs::path root_;
    fs::path run_;
};

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The viewer changes the loaded segment only by turning the hidden message back in place.
void checkSegmentKept(std::span<const std::uint8_t> before, const Segment& after) {
    constexpr std::uint32_t messageFirst = layout::hiddenMessage;
    constexpr std::uint32_t messageEnd = layout::hiddenMessage + layout::hiddenMessageSize;
    const auto now = after.all();
    for (const auto& [first, end] : {std::pair{0u, messageFirst}, std::pair{messageEnd, layout::segmentSize}}) {
        if (std::memcmp(before.data() + first, now.data() + first, end - first) == 0) continue;
        const auto changed = std::mismatch(before.begin() + first, before.begin() + end, now.begin() + first);
        checkFailed("the run changed the loaded segment at " + std::to_string(changed.first - before.begin()));
    }
    for (std::uint32_t at = messageFirst; at < messageEnd; ++at) {
        if (now[at] != before[at] && now[at] != static_cast<std::uint8_t>(~before[at])) {
            checkFailed("the run changed the hidden message at " + std::to_string(at) + " other than by inverting it");
        }
    }
}

// Copies of the text, with CR LF line ends, then a line of dots that makes text and LineTable
// fill the segment to its last byte (when four bytes or more are left for it).
std::vector<std::uint8_t> fillingTheSegment(std::span<const std::uint8_t> text) {
    const std::vector<std::uint8_t> copy = withCrLfLineEnds(text);
    const auto lineEnds = static_cast<std::uint32_t>(std::count(copy.begin(), copy.end(), '\n'));
    const std::uint32_t cost = static_cast<std::uint32_t>(copy.size()) + 2 * lineEnds;
    const std::uint32_t room = layout::maxTextAndTable - 2;  // the last entry, the end of the text
    const std::uint32_t copies = cost == 0 ? 0 : room / cost;
    std::vector<std::uint8_t> filled;
    filled.reserve(layout::maxTextAndTable);
    for (std::uint32_t i = 0; i < copies; ++i) filled.insert(filled.end(), copy.begin(), copy.end());
    const std::uint32_t left = room - copies * cost;
    if (left >= 4) {
        filled.insert(filled.end(), left - 4, '.');
        filled.push_back('\r');
        filled.push_back('\n');
    }
    return filled;
}

void configure(VirtualPc& pc, const ViewerInput& input) {
    pc.setVideoMode(input.videoMode);
    pc.setMaxTicks(tickLimit);
    if (input.nearMidnight) pc.setStartTick(VirtualPc::ticksPerDay - 10);
    if (input.executeFails) pc.setExecuteResult(false);
    if (input.comspec) {
        const std::array<std::string, 1> settings = {"COMSPEC=C:\\COMMAND.COM"};
        pc.setEnvironmentBlock(std::get<std::vector<std::uint8_t>>(makeEnvironmentBlock(settings)));
    }
    pc.setKeyScript(input.keys);
}

}  // namespace

void viewerTarget(std::span<const std::uint8_t> input) {
    const ViewerInput split = splitViewerInput(input);
    const std::vector<std::uint8_t> filled = split.fillSegment ? fillingTheSegment(split.text) : std::vector<std::uint8_t>{};
    const std::span<const std::uint8_t> text = split.fillSegment ? std::span<const std::uint8_t>(filled) : split.text;
    auto packed = packDocument(text, bytesOf(title));
    if (std::holds_alternative<PackageError>(packed)) return;  // too large for the segment
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
    check(std::holds_alternative<DocumentPackage>(read), "a packed document is refused");
    DocumentPackage& package = std::get<DocumentPackage>(read);
    for (const ImagePatch& patch : split.imagePatches) package.segment().setByte(patch.address, patch.value);
    const auto all = package.segment().all();
    const std::vector<std::uint8_t> before(all.begin(), all.end());

    const RunDirectory directory;
    VirtualPc pc(directory.run());
    configure(pc, split);
    CheckedPc checked(pc, split.imagePatches.empty());
    const RunEnd end = pc.run([&](Pc&) { return startViewer(checked, package); });

    check(end != RunEnd::quit || pc.exitCode() == 0, "the viewer ended with an exit code other than 0");
    check(pc.callsAfterExit() == 0, "the viewer called the PC after it had ended");
    check(end == RunEnd::tickLimit || pc.openFileHandles() == 0, "the viewer left a file open");
    checkSegmentKept(before, package.segment());
    directory.checkLeftFiles();
}

}  // namespace selfdoc::fuzz
