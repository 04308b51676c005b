// How much 8086 code the viewer image runs on the image engine: instructions per full page
// redisplay (PgDn) and per one-line move (Down), counted by the emulator on a virtual PC,
// with the platform calls of both engines beside them and the emulator's speed.
//
//   image_instructions [DOCUMENT] [KEYS]   DOCUMENT default docs/catalog.txt, KEYS 50

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "control/viewer.hh"
#include "image_engine/run_image.hh"
#include "package/packer.hh"
#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"

namespace selfdoc {
namespace {

// Packs a document in memory, then replays a key script on it twice, once on the emulated image
// engine and once on the C++ engine, and prints the cost of one key press. A run with Esc alone
// comes first and serves as the baseline: its counts are subtracted from those of each longer run,
// and the rest is divided by the number of keys. A fault in the image is kept as text and printed
// beside the figures, so it doesn't end the benchmark.
struct Measure {
    std::uint64_t instructions = 0;
    std::uint64_t imageCalls = 0;
    std::uint64_t nativeCalls = 0;
    double seconds = 0;
    std::string fault;
};

// Ends every script with Esc so that the viewer quits: "Down" and 2 give "Down Down Esc", while a
// count of 0 gives Esc alone. A script that parseKeyScript rejects makes std::get throw.
std::vector<ScriptedKey> keys(const std::string& key, int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += key + " ";
    script += "Esc";
    return std::get<std::vector<ScriptedKey>>(parseKeyScript(script));
}

// Each engine gets its own package, read anew from the same bytes, and its own virtual PC, so the
// second run takes over neither from the first.
Measure measure(const std::vector<std::uint8_t>& file, const std::vector<ScriptedKey>& script) {
    const auto directory = std::filesystem::temp_directory_path();
    Measure m;
    {
        auto read = DocumentPackage::read(file);
        auto& package = std::get<DocumentPackage>(read);
        VirtualPc pc(directory);
        pc.setKeyScript(script);
        ImageRunCounts counts;
        const auto start = std::chrono::steady_clock::now();
        try {
            pc.run([&](Pc& machine) { return runImage(machine, package, ImageRunLimits{}, counts); });
        } catch (const ImageFault& fault) {
            // The run ends here but the measurement goes on: the figures below are still taken and
            // the C++ engine still runs.
            m.fault = fault.what();
        }
        // Only the image run is timed, its start-up included.
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.instructions = counts.instructions;
        m.imageCalls = pc.calls();
    }
    {
        auto read = DocumentPackage::read(file);
        auto& package = std::get<DocumentPackage>(read);
        VirtualPc pc(directory);
        pc.setKeyScript(script);
        pc.run([&](Pc& machine) { return startViewer(machine, package); });
        m.nativeCalls = pc.calls();
    }
    return m;
}

}  // namespace
}  // namespace selfdoc

int main(int argc, char** argv) {
    using namespace selfdoc;
    const std::string document = argc > 1 ? argv[1] : SELFDOC_SOURCE_DIR "/docs/catalog.txt";
    const int count = argc > 2 ? std::atoi(argv[2]) : 50;
    // atoi gives 0 for text that is no number, which is refused here too; count is a divisor
    // further down.
    if (count < 1) {
        std::fprintf(stderr, "usage: image_instructions [DOCUMENT] [KEYS]\n");
        return 2;
    }
    std::ifstream in(document, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "image_instructions: cannot read %s\n", document.c_str());
        return 2;
    }
    const std::vector<std::uint8_t> text((std::istreambuf_iterator<char>(in)), {});
    const std::string title = "Benchmark";
    auto packed = packDocument(text, std::vector<std::uint8_t>(title.begin(), title.end()));
    if (auto* error = std::get_if<PackageError>(&packed)) {
        std::fprintf(stderr, "image_instructions: %s\n", error->message.c_str());
        return 2;
    }
    const auto& file = std::get<std::vector<std::uint8_t>>(packed);

    const Measure base = measure(file, keys("", 0));
    std::printf("%s, %d keys of each kind, on the image engine:\n", document.c_str(), count);
    std::printf("  %-22s %12llu instructions, %8llu calls (C++ engine %llu)\n", "start, first page, Esc",
                static_cast<unsigned long long>(base.instructions), static_cast<unsigned long long>(base.imageCalls),
                static_cast<unsigned long long>(base.nativeCalls));
    if (!base.fault.empty()) std::printf("  the image stopped: %s\n", base.fault.c_str());
    for (const auto& [key, what] : {std::pair{"PgDn", "full page redisplay"}, std::pair{"Down", "one-line move"}}) {
        const Measure m = measure(file, keys(key, count));
        // Converted before subtracting, since a run stopped early may count fewer instructions
        // than the baseline, and the unsigned difference would wrap.
        const double perKey = (static_cast<double>(m.instructions) - static_cast<double>(base.instructions)) / count;
        const double callsPerKey = (static_cast<double>(m.imageCalls) - static_cast<double>(base.imageCalls)) / count;
        const double nativePerKey =
            (static_cast<double>(m.nativeCalls) - static_cast<double>(base.nativeCalls)) / count;
        // The speed divides the whole run's instructions, baseline included, by its time:
        // 30,000,000 in 2 seconds print as 15.0.
        std::printf("  %-22s %12.0f instructions, %8.0f calls (C++ engine %.0f) per key; %.1f million a second\n",
                    (std::string(key) + ", " + what).c_str(), perKey, callsPerKey, nativePerKey,
                    m.seconds > 0 ? static_cast<double>(m.instructions) / m.seconds / 1e6 : 0.0);
        if (!m.fault.empty()) std::printf("  the image stopped: %s\n", m.fault.c_str());
    }
    return 0;
}
