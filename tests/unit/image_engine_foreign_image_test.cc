// A file whose viewer image is another maker's is shown by selfdoc's own image on the image
// engine too: the run is the one of the same text packed by selfdoc, call for call.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "image_engine_test_support.hh"
#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"
#include "temp_directory.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// What two runs are compared by. After an ImageFault the end stays at running and the fault text
// is no longer empty.
struct ImageRun {
    std::vector<std::string> trace;
    std::uint64_t calls = 0;
    std::vector<std::uint8_t> video;
    std::string fault;
    RunEnd end = RunEnd::running;
};

// Plays one fixed key script on the file and collects the result. The video memory is copied
// because the VirtualPc it belongs to dies on return.
ImageRun runOnImageEngine(const std::vector<std::uint8_t>& file, const fs::path& directory) {
    auto read = DocumentPackage::read(file);
    EXPECT_TRUE(std::holds_alternative<DocumentPackage>(read));
    auto& package = std::get<DocumentPackage>(read);
    VirtualPc pc(directory);
    pc.setKeyScript(std::get<std::vector<ScriptedKey>>(parseKeyScript("PgDn Enter T Esc Esc")));
    ImageRun run;
    try {
        run.end = pc.run([&](Pc& machine) { return runImage(machine, package); });
    } catch (const ImageFault& fault) {
        // A fault is kept as text, so the trace, calls and video up to that point are still
        // collected below.
        run.fault = fault.what();
    }
    run.trace = pc.trace();
    run.calls = pc.calls();
    const auto memory = pc.video().memory();
    run.video.assign(memory.begin(), memory.end());
    return run;
}

// The comparisons are exact, so this text has to be the one the corpus files carry. Its 60 lines
// are more than a 25-row screen holds, which gives PgDn somewhere to go.
TEST(ImageEngineForeignImage, AnotherMakersImageRunsAsOurOwn) {
    std::string text;
    for (int n = 1; n <= 60; ++n) text += "Page line " + std::to_string(n) + "\n";
    const std::string title = "Foreign";
    auto packed = packDocument(std::vector<std::uint8_t>(text.begin(), text.end()),
                               std::vector<std::uint8_t>(title.begin(), title.end()));
    const TempDirectory temp("selfdoc-foreign");
    ASSERT_FALSE(temp.path().empty());
    const fs::path& directory = temp.path();
    const ImageRun own = runOnImageEngine(std::get<std::vector<std::uint8_t>>(packed), directory);
    EXPECT_EQ(own.fault, "");

    const fs::path corpus = fs::path(SELFDOC_BUILT_CORPUS_DIR) / "foreign-image";
    for (const char* name :
         {"foreign-image-pgdn-writes-out.sdx", "foreign-image-no-esc-no-q.sdx", "foreign-image-other-maker.sdx"}) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / name, std::ios::binary);
        // A missing corpus file ends the test here, before an empty file could reach the reader.
        ASSERT_TRUE(in);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        const ImageRun foreign = runOnImageEngine(file, directory);
        EXPECT_EQ(foreign.fault, "");
        EXPECT_EQ(foreign.end, own.end);
        EXPECT_EQ(foreign.trace, own.trace);
        EXPECT_EQ(foreign.calls, own.calls);
        EXPECT_EQ(foreign.video, own.video);
    }
    // No run may have left a file behind. The check has to come before remove_all, as is_empty
    // throws for a directory that does not exist.
    EXPECT_TRUE(fs::is_empty(directory));
    fs::remove_all(directory);
}

}  // namespace
}  // namespace selfdoc
