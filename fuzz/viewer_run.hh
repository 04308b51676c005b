#pragma once
// What the targets that run the viewer share: a run directory of its own per input, the
// document packed and read as a file with our own image in its segment and the input's patches
// laid over it, and the virtual PC set up as the input's marker letters say.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "package/document_package.hh"
#include "pc/virtual_pc.hh"
#include "viewer_input.hh"

namespace selfdoc::fuzz {

// Small enough for thousands of runs a second, large enough for a few dozen pages, prompts
// and automatic scrolling steps.
constexpr std::uint64_t viewerTickLimit = 25;

// A directory of its own for each run, holding one directory "run" that the run's DOS files go
// to. Nothing else may appear in it. Made and removed per input: libFuzzer often ends without
// running destructors.
class RunDirectory {
public:
    RunDirectory();
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const std::filesystem::path& run() const { return run_; }
    // Fails the check when anything but "run" appeared beside it, or it is gone.
    void checkOnlyRun() const;
    // The same, and "run" holds plain files only.
    void checkLeftFiles() const;

private:
    std::filesystem::path root_;
    std::filesystem::path run_;
};

// The input's document packed under a fixed title and read back, the patches laid over the
// loaded segment; nothing when the text is too large for the segment. A packed text the reader
// refuses fails the check.
std::optional<DocumentPackage> loadedDocument(const ViewerInput& input);

void configure(VirtualPc& pc, const ViewerInput& input);

}  // namespace selfdoc::fuzz
