/*
 * Prepares what one viewer run needs from a split input: a loaded document, a set-up virtual PC
 * and a temporary directory for its files. loadedDocument() packs the text, reads the package back
 * and only then lays the patches over its segment; configure() turns the input's flags into
 * settings of the PC. RunDirectory makes its directory when constructed, lets the caller check it
 * after the run and removes it when destroyed.
 */
#include "viewer_run.hh"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_targets.hh"
#include "package/packer.hh"
#include "pc/dos_environment.hh"

namespace selfdoc::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view title = "selfdoc fuzz";

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies of the text, with CR LF line ends, then a line of dots that makes text and LineTable
// fill the segment to its last byte (when four bytes or more are left for it).
std::vector<std::uint8_t> fillingTheSegment(std::span<const std::uint8_t> text) {
    const std::vector<std::uint8_t> copy = withCrLfLineEnds(text);
    const auto lineEnds = static_cast<std::uint32_t>(std::count(copy.begin(), copy.end(), '\n'));
    // Each line end also costs a two-byte LineTable entry: a copy of 4 bytes with one LF costs 6.
    const std::uint32_t cost = static_cast<std::uint32_t>(copy.size()) + 2 * lineEnds;
    const std::uint32_t room = layout::maxTextAndTable - 2;  // the last entry, the end of the text
    // An empty text costs nothing and must not reach the division.
    const std::uint32_t copies = cost == 0 ? 0 : room / cost;
    std::vector<std::uint8_t> filled;
    filled.reserve(layout::maxTextAndTable);
    for (std::uint32_t i = 0; i < copies; ++i) filled.insert(filled.end(), copy.begin(), copy.end());
    const std::uint32_t left = room - copies * cost;
    // The dotted line needs four bytes besides its dots: CR, LF and a LineTable entry. With 10
    // left it gets 6 dots, with 4 none.
    if (left >= 4) {
        filled.insert(filled.end(), left - 4, '.');
        filled.push_back('\r');
        filled.push_back('\n');
    }
    return filled;
}

}  // namespace

RunDirectory::RunDirectory() {
    std::string pattern = (fs::temp_directory_path() / "selfdoc-fuzz-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern, so root_ can be set only
    // afterwards.
    check(::mkdtemp(pattern.data()) != nullptr, "cannot make a temporary directory");
    root_ = pattern;
    run_ = root_ / "run";
    fs::create_directory(run_);
}

RunDirectory::~RunDirectory() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void RunDirectory::checkOnlyRun() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
        if (entry.path() != run_) checkFailed("written outside the run's directory: " + entry.path().string());
    }
    // symlink_status looks at the entry itself, so a link to a directory in place of run fails
    // too.
    check(fs::is_directory(fs::symlink_status(run_)), "the run's directory is gone or replaced");
}

void RunDirectory::checkLeftFiles() const {
    checkOnlyRun();
    for (const fs::directory_entry& entry : fs::directory_iterator(run_)) {
        if (entry.symlink_status().type() != fs::file_type::regular) {
            checkFailed("the run left something other than a file: " + entry.path().string());
        }
    }
}

std::optional<DocumentPackage> loadedDocument(const ViewerInput& input) {
    // Kept in a variable of its own because text may be a view of it until packDocument has read
    // it.
    const std::vector<std::uint8_t> filled =
        input.fillSegment ? fillingTheSegment(input.text) : std::vector<std::uint8_t>{};
    const std::span<const std::uint8_t> text = input.fillSegment ? std::span<const std::uint8_t>(filled) : input.text;
    auto packed = packDocument(text, bytesOf(title));
    if (std::holds_alternative<PackageError>(packed)) return std::nullopt;  // too large for the segment
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
    check(std::holds_alternative<DocumentPackage>(read), "a packed document is refused");
    DocumentPackage& package = std::get<DocumentPackage>(read);
    for (const ImagePatch& patch : input.imagePatches) package.segment().setByte(patch.address, patch.value);
    return std::move(package);
}

void configure(VirtualPc& pc, const ViewerInput& input) {
    pc.setVideoMode(input.videoMode);
    pc.setMaxTicks(viewerTickLimit);
    // A run may last 25 ticks, so one that starts 10 before the day's end can pass midnight.
    if (input.nearMidnight) pc.setStartTick(VirtualPc::ticksPerDay - 10);
    if (input.executeFails) pc.setExecuteResult(false);
    // Tested first, so it wins when comspec is set as well. The PATH setting alone has 12 + 250 =
    // 262 characters, which puts COMSPEC past the block's first 255 bytes.
    if (input.longEnvironment) {
        const std::array<std::string, 4> settings = {"PATH=C:\\DOS;" + std::string(250, 'P'), "PROMPT=$P$G",
                                                     "COMSPECX=C:\\NOT.COM", "COMSPEC=C:\\DOS\\COMMAND.COM"};
        pc.setEnvironmentBlock(std::get<std::vector<std::uint8_t>>(makeEnvironmentBlock(settings)));
    } else if (input.comspec) {
        const std::array<std::string, 1> settings = {"COMSPEC=C:\\COMMAND.COM"};
        pc.setEnvironmentBlock(std::get<std::vector<std::uint8_t>>(makeEnvironmentBlock(settings)));
    }
    pc.setKeyScript(input.keys);
}

}  // namespace selfdoc::fuzz
