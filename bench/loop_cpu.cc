// Documents that send the viewer round for ever without reading a key, run on a machine
// whose clock is the real one and which, like the terminal machine, does not let a program
// spin: a clock read right after a read of the same tick sleeps until the next tick, and a
// key test right after an empty one waits for a key. Reports, for each document, the CPU
// time the loop takes against the wall time, and how often the page is drawn.
//
//   loop_cpu [SECONDS]     each document runs SECONDS (default 2) before Esc is typed
//
// Then the same documents on a machine that never sleeps, for comparison: there the loop
// can only be held back by the viewer itself. Each runs on the C++ engine, then on the image
// engine (the viewer image's 8086 code on the emulator), which should cost about the same.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "control/viewer.hh"
#include "image_engine/run_image.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "pc/text_video.hh"

namespace selfdoc {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double ticksPerSecond = 1193180.0 / 65536.0;
constexpr KeyWord escKey = 0x011B;

// The PC the loop runs on: video in memory, the BIOS clock from the steady clock, no key
// until the deadline and Esc from then on.
class BenchPc final : public Pc {
public:
    BenchPc(Clock::duration runFor, bool sleeps) : start_(Clock::now()), deadline_(start_ + runFor), sleeps_(sleeps) {}

    std::uint64_t redisplays() const { return redisplays_; }
    std::uint64_t tickReads() const { return tickReads_; }
    bool ended() const { return ended_; }

    std::uint8_t readVideoMode() override {
        other();
        return 3;
    }
    void selectVideoMode(std::uint8_t) override { other(); }
    bool mouseDriverPresent() override {
        other();
        return false;
    }
    void hideMouseCursor() override { other(); }
    void showMouseCursor() override { other(); }
    std::uint8_t readScreenRows() override {
        other();
        return 24;
    }
    void setCursorPosition(CursorPosition position) override {
        other();
        video_.setCursor(position);
    }
    CursorPosition readCursorPosition() override {
        other();
        return video_.cursor();
    }
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        other();
        video_.scrollUp(window, lines, fill);
    }
    // The full redisplay blanks the text window with function 07h.
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        other();
        if (window.top == 1 && window.bottom == 23 && lines == 0) ++redisplays_;
        video_.scrollDown(window, lines, fill);
    }
    void writeCharAttribute(std::uint8_t c, std::uint8_t a, std::uint16_t n) override {
        other();
        video_.writeCharAttribute(c, a, n);
    }
    void teletype(std::uint8_t c) override {
        other();
        (void)video_.teletype(c);
    }
    void storeVideoWord(std::uint16_t, std::uint16_t offset, std::uint16_t word) override {
        other();
        video_.storeByte(offset, static_cast<std::uint8_t>(word));
        video_.storeByte(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(word >> 8));
    }
    std::uint8_t readPort(std::uint16_t) override {
        other();
        retrace_ = !retrace_;
        return retrace_ ? 1 : 0;
    }
    void disableInterrupts() override { other(); }
    void enableInterrupts() override { other(); }
    KeyWord waitKey() override {
        other();
        std::this_thread::sleep_until(deadline_);
        return escKey;
    }
    std::optional<KeyWord> peekKey() override {
        // A second empty key test in a row waits for a key: the one at the deadline.
        if (sleeps_ && last_ == LastCall::emptyPeek) std::this_thread::sleep_until(deadline_);
        if (Clock::now() >= deadline_) {
            other();
            return escKey;
        }
        last_ = LastCall::emptyPeek;
        return std::nullopt;
    }
    std::uint32_t readTickCount() override {
        ++tickReads_;
        std::uint32_t tick = tickAt(Clock::now());
        // A read that finds the tick of the read just before sleeps until the next tick.
        if (sleeps_ && last_ == LastCall::tickRead && tick == lastTick_) {
            std::this_thread::sleep_until(momentOf(tick + 1));
            tick = tickAt(Clock::now());
        }
        last_ = LastCall::tickRead;
        lastTick_ = tick;
        return tick;
    }
    void printString(std::span<const std::uint8_t>) override { other(); }
    std::optional<FileHandle> createFile(std::span<const std::uint8_t>, std::uint16_t) override {
        other();
        return std::nullopt;
    }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t>, std::uint8_t) override {
        other();
        return std::nullopt;
    }
    std::optional<std::uint16_t> writeFile(FileHandle, std::span<const std::uint8_t>) override {
        other();
        return std::nullopt;
    }
    void closeFile(FileHandle) override { other(); }
    void resizeMemoryBlock(std::uint16_t) override { other(); }
    bool execute(const ExecRequest&) override {
        other();
        return false;
    }
    void terminate(std::uint8_t) override {
        other();
        ended_ = true;
    }
    void endProgram() override {
        other();
        ended_ = true;
    }
    std::span<const std::uint8_t> environmentBlock() override {
        other();
        return environment_;
    }
    std::uint16_t programSegment() override {
        other();
        return 0x0F00;
    }

private:
    enum class LastCall { other, emptyPeek, tickRead };
    void other() { last_ = LastCall::other; }
    std::uint32_t tickAt(Clock::time_point t) const {
        return static_cast<std::uint32_t>(std::chrono::duration<double>(t - start_).count() * ticksPerSecond);
    }
    Clock::time_point momentOf(std::uint32_t tick) const {
        return start_ +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tick / ticksPerSecond));
    }

    TextVideo video_;
    std::vector<std::uint8_t> environment_{0};
    Clock::time_point start_;
    Clock::time_point deadline_;
    bool sleeps_;
    bool retrace_ = false;
    LastCall last_ = LastCall::other;
    std::uint32_t lastTick_ = 0;
    std::uint64_t redisplays_ = 0;
    std::uint64_t tickReads_ = 0;
    bool ended_ = false;
};

struct Loop {
    const char* name;
    std::string text;
};

std::string lines(int count, int special, const std::string& text) {
    std::string result;
    for (int i = 0; i < count; ++i) result += (i == special ? text : "Line " + std::to_string(i) + ".") + "\n";
    return result;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

enum class Engine { native, image };

bool runLoop(const Loop& loop, double seconds, bool sleeps, Engine engine) {
    const std::string title = "loop";
    auto packed = packDocument(std::span(reinterpret_cast<const std::uint8_t*>(loop.text.data()), loop.text.size()),
                               std::span(reinterpret_cast<const std::uint8_t*>(title.data()), title.size()));
    if (!std::holds_alternative<std::vector<std::uint8_t>>(packed)) return false;
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
    if (!std::holds_alternative<DocumentPackage>(read)) return false;
    auto& package = std::get<DocumentPackage>(read);

    BenchPc pc(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)), sleeps);
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = Clock::now();
    try {
        (void)(engine == Engine::native ? startViewer(pc, package) : runImage(pc, package));
    } catch (const ImageFault& fault) {
        std::printf("  %-34s image fault: %s\n", loop.name, fault.what());
        return false;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("  %-6s %-34s %6.2f s wall %7.3f s CPU %6.1f %%  %9.1f pages/s %12.0f tick reads/s%s\n",
                engine == Engine::native ? "C++" : "image", loop.name, wall, cpu, 100.0 * cpu / wall,
                static_cast<double>(pc.redisplays()) / wall, static_cast<double>(pc.tickReads()) / wall,
                pc.ended() ? "" : "  (did not quit)");
    return pc.ended();
}

}  // namespace
}  // namespace selfdoc

int main(int argc, char** argv) {
    using namespace selfdoc;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    if (argc > 2 || !(seconds > 0)) {
        std::fprintf(stderr, "Usage: loop_cpu [SECONDS]\n");
        return 2;
    }
    const std::vector<Loop> loops = {
        {"~/T on the first page", lines(40, 3, "Line 3 goes to the top ~/T")},
        {"~/Z on the first page", lines(40, 3, "Line 3 asks for the top ~/Z")},
        {"~/U at the top", lines(40, 0, "Line 0 scrolls back ~/U")},
        {"a label jump landing on itself", lines(40, 5, "~#1Line 5 jumps to its own label ~/1")},
        {"~/{ landing on itself", lines(40, 4, "Line 4 searches for ~/{a lone word}")},
        {"automatic scrolling at the end", lines(10, 2, "Line 2 scrolls on ~/S")},
    };
    bool allQuit = true;
    std::printf("A machine that sleeps until the next tick (%.1f s each, then Esc):\n", seconds);
    for (const bool sleeps : {true, false}) {
        if (!sleeps) std::printf("A machine that never sleeps, for comparison:\n");
        for (const auto& loop : loops) {
            for (const Engine engine : {Engine::native, Engine::image})
                allQuit = runLoop(loop, seconds, sleeps, engine) && allQuit;
        }
    }
    return allQuit ? 0 : 1;
}
