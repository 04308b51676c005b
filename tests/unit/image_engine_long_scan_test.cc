// A file whose lines end in LF alone, as another packer may leave them: the reader takes it
// (a CR is no part of the layout), but the label jump and the search read each line up to a
// CR, so every one of its scans runs on through the rest of the text, the LineTable and
// round the segment. The image engine must take that as work, not as a hang, and show what
// the C++ engine shows, call for call.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "control/viewer.hh"
#include "image_engine/run_image.hh"
#include "package/mz_header.hh"
#include "package/packer.hh"
#include "package_test_support.hh"
#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"
#include "temp_directory.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using fixtures::fileWithRawText;

struct EngineRun {
    std::vector<std::uint8_t> video;
    CursorPosition cursor;
    std::uint64_t calls = 0;
    RunEnd end = RunEnd::running;
    std::string fault;
};

EngineRun runOn(bool image, const Bytes& file, const char* keys, const std::filesystem::path& directory) {
    auto read = DocumentPackage::read(file);
    if (auto* error = std::get_if<PackageError>(&read)) ADD_FAILURE() << error->message;
    auto package = std::get<DocumentPackage>(std::move(read));
    VirtualPc pc(directory);
    pc.setKeyScript(std::get<std::vector<ScriptedKey>>(parseKeyScript(keys)));
    EngineRun run;
    try {
        run.end =
            pc.run([&](Pc& machine) { return image ? runImage(machine, package) : startViewer(machine, package); });
    } catch (const ImageFault& fault) {
        run.fault = fault.what();
    }
    const auto memory = pc.video().memory();
    run.video.assign(memory.begin(), memory.end());
    run.cursor = pc.cursor();
    run.calls = pc.calls();
    return run;
}

TEST(ImageEngineLongScans, LinesEndedByLfAloneAreWorkNotAHang) {
    std::string text;
    // 700 lines of some 80 bytes: the label jump's walk reads about 20 million bytes, some
    // 100 million instructions without a call to the PC, far more than a page's drawing.
    for (int n = 1; n <= 700; ++n)
        text +=
            "Line " + std::to_string(n) + " of a text whose lines end in LF alone, as some other tools leave them\n";
    const Bytes file = fileWithRawText(text);
    const TempDirectory temp("selfdoc-long-scan");
    ASSERT_FALSE(temp.path().empty());
    // F1 looks for a label that is not there: it walks every line from its start to a CR
    // far away.
    const EngineRun native = runOn(false, file, "F1", temp.path());
    const EngineRun image = runOn(true, file, "F1", temp.path());
    EXPECT_EQ(image.fault, "");
    EXPECT_EQ(image.end, RunEnd::waiting);
    EXPECT_EQ(image.end, native.end);
    EXPECT_EQ(image.video, native.video);
    EXPECT_EQ(image.cursor, native.cursor);
    EXPECT_EQ(image.calls, native.calls);
}

}  // namespace
}  // namespace selfdoc
