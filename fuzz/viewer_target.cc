// The viewer on the virtual PC: whatever the document and the keys, the run ends, every cell
// lies on the screen, the loaded package changes only where the viewer may change it, and
// no file appears outside the run's directory.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "checked_pc.hh"
#include "control/viewer.hh"
#include "fuzz_targets.hh"
#include "package/program_load.hh"
#include "viewer_input.hh"
#include "viewer_run.hh"

namespace selfdoc::fuzz {
namespace {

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

}  // namespace

void viewerTarget(std::span<const std::uint8_t> input) {
    const ViewerInput split = splitViewerInput(input);
    std::optional<DocumentPackage> loaded = loadedDocument(split);
    if (!loaded) return;
    DocumentPackage& package = *loaded;
    const RunDirectory directory;
    VirtualPc pc(directory.run());
    configure(pc, split);
    // The segment as the program finds it, DOS's prefix and loader push in place.
    Segment start = package.segment();
    loadProgram(start, package.mzHeader(), pc.programSegment());
    const auto all = start.all();
    const std::vector<std::uint8_t> before(all.begin(), all.end());

    CheckedPc checked(pc, split.imagePatches.empty());
    const RunEnd end = pc.run([&](Pc&) { return startViewer(checked, package); });

    check(end != RunEnd::quit || pc.exitCode() == 0, "the viewer ended with an exit code other than 0");
    check(pc.callsAfterExit() == 0, "the viewer called the PC after it had ended");
    check(end == RunEnd::tickLimit || pc.openFileHandles() == 0, "the viewer left a file open");
    checkSegmentKept(before, package.segment());
    directory.checkLeftFiles();
}

}  // namespace selfdoc::fuzz
