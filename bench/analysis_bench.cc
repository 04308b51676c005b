// `selfdoc info` and `selfdoc check` on documents crafted to make an analysis go round: labels
// on lines ended by LF alone, hotkey definitions, chained labels, unclosed commands. Each file
// is made at a few sizes; each command is run as a user runs it, and its wall time, peak
// memory and output size are reported, so that the growth with the size shows.
//
//   analysis_bench SELFDOC [SECONDS]   each run is stopped after SECONDS (default 120)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "package/mz_header.hh"
#include "package/packer.hh"

namespace selfdoc {
namespace {

struct Shape {
    const char* name;
    std::vector<int> sizes;
    std::string (*make)(int n);
};

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A label at the start of every line, the lines ended by LF alone: the label jump's scan of
// each line runs on to the end of the text.
std::string labelsOnLfLines(int n) { return repeated("~#1 a label line ended by LF\n", n); }

// 20 hotkeys whose target stands on every line, and lines that each hold a label and start
// automatic scrolling: every line is a hotkey landing and a label.
std::string hotkeysAndScrolling(int n) {
    std::string keys;
    for (char k = 'A'; k < 'A' + 20; ++k) keys += std::string("~=") + k + "\"A\"";
    return keys + "\r\n" + repeated("~#1A~/S\r\n", n);
}

// Definitions of many keys with targets that stand on other lines.
std::string hotkeyDefinitions(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "~=" + std::string(1, static_cast<char>('A' + i % 26)) + "\"t" + std::to_string(i) + "\" see t" +
                std::to_string((i + 1) % n) + "\r\n";
    }
    return text;
}

// Each page sends the view on to the next label 1.
std::string chainedLabels(int n) { return repeated("~#1~/1 chained label\r\n", n); }

// A command never closed on every line: each runs on to the text's end.
std::string unclosedCommands(int n) { return repeated("~/X{\n", n); }

// Every 23rd line is full of labels, each followed by "~/D": from each label's byte, the view
// scrolls down by itself through the whole text, so the loop search follows a run at every
// label offset, each page skipping that many bytes of every line.
std::string sweepsAtLabelOffsets(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i % 23 == 0 ? repeated("~#1~/D", 160) : "x") + std::string("\r\n");
    return text;
}

// Commands never closed, one after the other on one line.
// One first line of n label pairs, each with ~/B and ~/S, and 2.37 n short lines below it:
// from every label's byte, automatic scrolling goes through every line.
std::string scrollSweepsFromLabelOffsets(int n) {
    return repeated("~#1~/B~#2~/S", n) + "\r\n" + repeated("y\r\n", n * 5800 / 2450);
}

std::string unclosedOnOneLine(int n) { return repeated("~/X{", n) + "\r\n"; }

void setWord(std::vector<std::uint8_t>& file, std::size_t at, std::uint16_t value) {
    file[at] = static_cast<std::uint8_t>(value & 0xFF);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Our image and header with `text` and its LineTable laid in as they stand, lines ended by
// LF alone where the text has them, as another packer may leave them; empty when it does
// not fit.
std::vector<std::uint8_t> fileWithRawText(const std::string& text) {
    const auto empty = std::get<std::vector<std::uint8_t>>(packDocument({}, {}));
    std::vector<std::uint16_t> table{layout::textStart};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') table.push_back(static_cast<std::uint16_t>(layout::textStart + i + 1));
    }
    const std::size_t size = layout::fileSizeWithoutText + text.size() + 2 * table.size();
    if (size > layout::maxFileSize) return {};
    std::vector<std::uint8_t> file(size);
    std::copy_n(empty.begin(), layout::fileSizeWithoutText, file.begin());
    std::copy(text.begin(), text.end(), file.begin() + layout::fileSizeWithoutText);
    for (std::size_t k = 0; k < table.size(); ++k) {
        setWord(file, layout::fileSizeWithoutText + text.size() + 2 * k, table[k]);
    }
    mz::writeHeader(std::span(file).first<layout::headerSize>(), static_cast<std::uint32_t>(size));
    const std::size_t header = layout::documentHeader - layout::loadBias;
    setWord(file, header, static_cast<std::uint16_t>(text.size()));
    setWord(file, header + 2, static_cast<std::uint16_t>(table.size()));
    setWord(file, header + 4, static_cast<std::uint16_t>(layout::textStart + text.size()));
    return file;
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    std::uintmax_t outputBytes = 0;
    int exitCode = -1;
    bool stopped = false;
};

Run runSelfdoc(const std::string& selfdoc, const std::string& command, const std::string& file,
               const std::string& output, int limitSeconds) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        (void)out;
        alarm(static_cast<unsigned>(limitSeconds));
        execl(selfdoc.c_str(), selfdoc.c_str(), command.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::error_code missing;
    run.outputBytes = std::filesystem::file_size(output, missing);
    return run;
}

}  // namespace
}  // namespace selfdoc

int main(int argc, char** argv) {
    using namespace selfdoc;
    if (argc < 2) {
        std::fprintf(stderr, "usage: analysis_bench SELFDOC [SECONDS]\n");
        return 2;
    }
    const std::string selfdoc = argv[1];
    const int limit = argc > 2 ? std::atoi(argv[2]) : 120;
    const Shape shapes[] = {
        {"labels on LF-only lines", {400, 800, 1600, 1890}, labelsOnLfLines},
        {"20 hotkeys, lines of ~#1A~/S", {1000, 2500, 5000}, hotkeysAndScrolling},
        {"hotkey definitions", {625, 1250, 2500}, hotkeyDefinitions},
        {"chained labels", {400, 800, 1600, 2450}, chainedLabels},
        {"unclosed ~/X{ on LF-only lines", {2100, 4200, 8400}, unclosedCommands},
        {"unclosed ~/X{ on one line", {3500, 7000, 14000}, unclosedOnOneLine},
        {"~/D sweeps from label offsets", {275, 550, 1100}, sweepsAtLabelOffsets},
        {"~/S sweeps from label offsets", {600, 1200, 2450}, scrollSweepsFromLabelOffsets},
    };
    std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-analysis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("analysis_bench: mkdtemp");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    std::printf("%-32s %6s %7s  %-7s %8s %9s %10s\n", "document", "lines", "bytes", "command", "seconds", "peak MB",
                "output");
    for (const Shape& shape : shapes) {
        for (const int n : shape.sizes) {
            const std::string text = shape.make(n);
            const auto bytes = fileWithRawText(text);
            if (bytes.empty()) {
                std::printf("%-32s %6d: too large for one document\n", shape.name, n);
                continue;
            }
            const std::string file = (dir / "crafted.sd").string();
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            for (const char* command : {"info", "check"}) {
                const Run run = runSelfdoc(selfdoc, command, file, (dir / "out").string(), limit);
                std::printf("%-32s %6d %7zu  %-7s %8.2f %9.1f %10ju%s\n", shape.name, n, text.size(), command,
                            run.seconds, static_cast<double>(run.peakKb) / 1024.0, run.outputBytes,
                            run.stopped ? "  (stopped)" : "");
                std::fflush(stdout);
            }
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
