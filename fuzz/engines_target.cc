// The two engines on the same input: the C++ engine and the image engine (the viewer image's
// own 8086 code on the emulated processor) each run the document with the same patches and
// keys on a fresh virtual PC in a fresh directory, and must leave the same run behind — the
// screen and its attributes, the cursor, how and with what code the run ended, the DOS trace,
// what went to the console and the printers, the files written, the number of calls into the
// PC. An image run that the runner stops (an interrupt no PC serves, an invalid opcode, a hang)
// is a finding too. The image's code reached steers the fuzzer beside the C++ engine's edges:
// each offset of it is a counter of libFuzzer's.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/viewer.hh"
#include "fuzz_targets.hh"
#include "image_engine/run_image.hh"
#include "recording_pc.hh"
#include "viewer_input.hh"
#include "viewer_run.hh"

namespace selfdoc::fuzz {
namespace {

namespace fs = std::filesystem;

// One counter per offset of the image (the code lies below the text). In the libFuzzer build
// they live where libFuzzer looks for counters of its own.
#ifdef SELFDOC_LIBFUZZER_COUNTERS
__attribute__((used, section("__libfuzzer_extra_counters")))
#endif
std::uint8_t imageCounters[layout::textStart];

// Everything a run leaves that the two engines must agree on.
struct RunRecord {
    std::string fault;  // the runner's message when it stopped the image
    std::vector<PcCall> pcCalls;
    std::vector<TextCell> screen;
    CursorPosition cursor;
    RunEnd ended = RunEnd::running;
    std::optional<std::uint8_t> exitCode;
    std::uint64_t calls = 0;
    std::uint64_t callsAfterExit = 0;
    std::vector<std::string> trace;
    std::vector<std::uint8_t> console;
    std::vector<std::uint8_t> lpt1;
    std::vector<std::uint8_t> lpt2;
    unsigned bells = 0;
    bool interruptsEnabled = true;
    std::map<std::string, std::vector<std::uint8_t>> files;
};

std::map<std::string, std::vector<std::uint8_t>> filesIn(const fs::path& directory) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
    }
    return files;
}

template <typename Bytes>
std::vector<std::uint8_t> copied(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

enum class Engine { native, image };

RunRecord runOn(Engine engine, const ViewerInput& input, DocumentPackage& package) {
    const RunDirectory directory;
    VirtualPc pc(directory.run());
    configure(pc, input);
    RunRecord record;
    RecordingPc recording(pc);
    try {
        pc.run([&](Pc&) -> std::uint8_t {
            if (engine == Engine::native) return startViewer(recording, package);
            ImageRunCounts counts;
            counts.instructionsAt = imageCounters;
            return runImage(recording, package, ImageRunLimits{}, counts);
        });
    } catch (const ImageFault& stopped) {
        record.fault = stopped.what();
    }
    record.pcCalls = recording.calls();
    for (int row = 0; row < TextVideo::rows; ++row) {
        for (int column = 0; column < TextVideo::columns; ++column) record.screen.push_back(pc.cell(row, column));
    }
    record.cursor = pc.cursor();
    record.ended = pc.ended();
    record.exitCode = pc.exitCode();
    record.calls = pc.calls();
    record.callsAfterExit = pc.callsAfterExit();
    record.trace = pc.trace();
    record.console = copied(pc.consoleOutput());
    record.lpt1 = copied(pc.deviceOutput(DosDevice::lpt1));
    record.lpt2 = copied(pc.deviceOutput(DosDevice::lpt2));
    record.bells = pc.bells();
    record.interruptsEnabled = pc.interruptsEnabled();
    directory.checkLeftFiles();
    record.files = filesIn(directory.run());
    return record;
}

std::string hex2(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4 & 0xF], digits[value & 0xF]};
}

std::string exitText(const std::optional<std::uint8_t>& code) { return code ? std::to_string(*code) : "none"; }

std::string cursorText(CursorPosition cursor) {
    return "row " + std::to_string(cursor.row) + ", column " + std::to_string(cursor.column);
}

// The first index at which two sequences differ, or their common length when one is the
// start of the other.
template <typename Sequence>
std::size_t firstDifference(const Sequence& a, const Sequence& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

void differs(const std::string& what, const std::string& native, const std::string& image) {
    checkFailed("the engines differ in " + what + ": C++ engine " + native + ", image engine " + image);
}

template <typename Bytes>
void compareBytes(const std::string& what, const Bytes& native, const Bytes& image) {
    if (native == image) return;
    const std::size_t at = firstDifference(native, image);
    const auto byteAt = [&](const Bytes& bytes) {
        return at < bytes.size() ? hex2(bytes[at]) + "h" : "nothing (" + std::to_string(bytes.size()) + " bytes)";
    };
    differs(what + " from byte " + std::to_string(at), byteAt(native), byteAt(image));
}

// The calls before the one at `at`, one a line: three, or SELFDOC_FUZZ_CALLS of them.
std::string callsBefore(const RunRecord& run, std::size_t at) {
    const char* wanted = std::getenv("SELFDOC_FUZZ_CALLS");
    const std::size_t shown = wanted != nullptr ? std::strtoul(wanted, nullptr, 10) : 3;
    std::string text = at == 0 ? " none" : "";
    for (std::size_t i = at < shown ? 0 : at - shown; i < at; ++i) {
        text += "\n  " + std::to_string(i + 1) + " " + describe(run.pcCalls[i]);
    }
    return text + "\n";
}

// Names the first thing in which the two runs differ; the run's end before the screen, as a
// different end explains the rest.
void compareRuns(const RunRecord& native, const RunRecord& image) {
    if (!image.fault.empty()) checkFailed("the image engine stopped the run: " + image.fault);
    if (native.pcCalls != image.pcCalls) {
        const std::size_t at = firstDifference(native.pcCalls, image.pcCalls);
        const auto callAt = [&](const RunRecord& run) {
            return at < run.pcCalls.size() ? describe(run.pcCalls[at])
                                           : "no call (" + std::to_string(run.pcCalls.size()) + " calls)";
        };
        differs(
            "the calls into the PC from call " + std::to_string(at + 1) + " (after:" + callsBefore(native, at) + ")",
            callAt(native), callAt(image));
    }
    if (native.ended != image.ended) {
        differs("how the run ended", std::string(runEndName(native.ended)), std::string(runEndName(image.ended)));
    }
    if (native.exitCode != image.exitCode)
        differs("the exit code", exitText(native.exitCode), exitText(image.exitCode));
    if (native.trace != image.trace) {
        const std::size_t at = firstDifference(native.trace, image.trace);
        const auto lineAt = [&](const RunRecord& run) { return at < run.trace.size() ? run.trace[at] : "(no line)"; };
        differs("the DOS trace from line " + std::to_string(at + 1), lineAt(native), lineAt(image));
    }
    if (native.screen != image.screen) {
        const std::size_t at = firstDifference(native.screen, image.screen);
        const auto cellAt = [&](const RunRecord& run) {
            return hex2(run.screen[at].character) + "h on " + hex2(run.screen[at].attribute) + "h";
        };
        differs("the screen at row " + std::to_string(at / TextVideo::columns) + ", column " +
                    std::to_string(at % TextVideo::columns),
                cellAt(native), cellAt(image));
    }
    if (native.cursor.row != image.cursor.row || native.cursor.column != image.cursor.column) {
        differs("the cursor", cursorText(native.cursor), cursorText(image.cursor));
    }
    compareBytes("the console output", native.console, image.console);
    compareBytes("the bytes sent to LPT1", native.lpt1, image.lpt1);
    compareBytes("the bytes sent to LPT2", native.lpt2, image.lpt2);
    if (native.files != image.files) {
        for (const auto& [name, bytes] : native.files) {
            const auto found = image.files.find(name);
            if (found == image.files.end()) differs("the files written", name + " written", name + " not written");
            compareBytes("the file " + name, bytes, found->second);
        }
        for (const auto& [name, bytes] : image.files) {
            if (!native.files.contains(name)) differs("the files written", name + " not written", name + " written");
        }
    }
    if (native.bells != image.bells)
        differs("the bells rung", std::to_string(native.bells), std::to_string(image.bells));
    if (native.interruptsEnabled != image.interruptsEnabled) {
        const auto state = [](bool enabled) {
            return std::string(enabled ? "interrupts enabled" : "interrupts disabled");
        };
        differs("the interrupt flag at the end", state(native.interruptsEnabled), state(image.interruptsEnabled));
    }
    if (native.callsAfterExit != image.callsAfterExit) {
        differs("the calls after the end", std::to_string(native.callsAfterExit), std::to_string(image.callsAfterExit));
    }
    if (native.calls != image.calls) {
        differs("the number of calls into the PC", std::to_string(native.calls), std::to_string(image.calls));
    }
}

// The running viewer sets the video segment and the CRT status port only to an adapter's
// (B800h and 03DAh at start-up; the image's own B000h and 03BAh stay in mode 7). Another value
// would steer the image at memory or a port that is no adapter's, which the C++ engine only
// names in its calls: the patches leave them alone.
bool onAdapterFields(const ImagePatch& patch) {
    return patch.address >= layout::videoSegment && patch.address < layout::crtStatusPort + 2;
}

// The S key and Ins switch the output path and the insert mode between 0 and 1 only. The C++
// engine takes any other byte for 1, the image's switch flips its lowest bit: a patch there
// gives the value that the viewer could hold.
void asSwitch(ImagePatch& patch) {
    if (patch.address == layout::outputPath || patch.address == layout::insertMode) patch.value = patch.value != 0;
}

}  // namespace

void enginesTarget(std::span<const std::uint8_t> input) {
    ViewerInput split = splitViewerInput(input);
    std::erase_if(split.imagePatches, onAdapterFields);
    std::for_each(split.imagePatches.begin(), split.imagePatches.end(), asSwitch);
    std::optional<DocumentPackage> forNative = loadedDocument(split);
    if (!forNative) return;
    std::optional<DocumentPackage> forImage = loadedDocument(split);
    const RunRecord native = runOn(Engine::native, split, *forNative);
    const RunRecord image = runOn(Engine::image, split, *forImage);
    compareRuns(native, image);
}

}  // namespace selfdoc::fuzz
