#pragma once
// The PC presented in a web page: the text memory painted on the page's canvas, the keyboard
// from the page's key, wheel and touch events, the BIOS clock from the page's clock, and the
// DOS files as the page can have them: a file written out becomes a download of that name,
// the printers open the browser's print dialogue, and no program can be run.
//
// The page runs the viewer as WebAssembly on the browser's one thread; a wait for a key or
// for the clock hands the thread back to the browser (an asynchronous sleep) until an event
// or the moment comes, so a waiting viewer uses no CPU. As on the terminal, a second empty
// key test in a row waits for a key, and a clock read that finds the tick of the read before
// waits for the next tick.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/program_load.hh"
#include "pc/pc.hh"
#include "pc/text_video.hh"

namespace selfdoc {

// What the machine needs of the page around it; the page script answers each call.
class PageHost {
public:
    virtual ~PageHost() = default;
    // Milliseconds of a steady clock, and of the wall clock since local midnight at the start.
    virtual double now() = 0;
    virtual double sinceMidnight() = 0;
    // The key the reader typed first (BIOS buffer order), without or with taking it.
    virtual std::optional<KeyWord> typedKey() = 0;
    virtual void takeTypedKey() = 0;
    // A key the page types only when the viewer waits for one and none is typed: the keys
    // that open the page at a line, and a test's keys, as `selfdoc play` types its script.
    virtual std::optional<KeyWord> takeKeyForWait() = 0;
    // Gives the thread to the browser until a key is typed or `until` (a now() moment) has
    // come; no deadline when `until` is empty. `idle` says the viewer waits with no key left.
    virtual void sleep(std::optional<double> until, bool idle) = 0;
    // Draws the 80 x 25 cells and the cursor, and keeps the page's text equal to them.
    virtual void paint(const TextVideo& video) = 0;
    virtual void download(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void print(const std::vector<std::uint8_t>& bytes) = 0;
    virtual void ended(std::uint8_t exitCode) = 0;
    // A name to write out to that a page cannot take, and why, for the reader: the viewer
    // itself says nothing and shows the page as it was.
    virtual void refusedName(const std::string& why) = 0;
};

class BrowserPc final : public Pc {
public:
    static constexpr std::uint16_t segment = usualProgramSegment;
    static constexpr double ticksPerSecond = 1193182.0 / 65536.0;
    static constexpr std::uint32_t ticksPerDay = 0x1800B0;

    explicit BrowserPc(PageHost& host);

    // Paints what changed since the last paint.
    void paintNow();
    bool hasEnded() const { return ended_; }

    // ---- Pc ----
    std::uint8_t readVideoMode() override { return 3; }
    // The page shows 25 rows: the viewer never needs to set a mode.
    void selectVideoMode(std::uint8_t mode) override;
    std::uint8_t readScreenRows() override { return 24; }
    // The page's mouse is the browser's own: no driver.
    bool mouseDriverPresent() override { return false; }
    void hideMouseCursor() override {}
    void showMouseCursor() override {}
    void setCursorPosition(CursorPosition position) override;
    CursorPosition readCursorPosition() override { return video_.cursor(); }
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) override;
    void teletype(std::uint8_t character) override;
    void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override;
    std::uint8_t readPort(std::uint16_t port) override;
    void disableInterrupts() override {}
    void enableInterrupts() override {}
    KeyWord waitKey() override;
    std::optional<KeyWord> peekKey() override;
    std::uint32_t readTickCount() override;
    void printString(std::span<const std::uint8_t> text) override;
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override;
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) override;
    std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) override;
    void closeFile(FileHandle handle) override;
    void resizeMemoryBlock(std::uint16_t) override {}
    bool execute(const ExecRequest&) override { return false; }
    void terminate(std::uint8_t exitCode) override;
    void endProgram() override { terminate(0); }
    std::span<const std::uint8_t> environmentBlock() override { return environment_; }
    std::uint16_t programSegment() override { return segment; }

private:
    enum class LastCall : std::uint8_t { other, emptyPeek, tickRead };
    enum class Sink : std::uint8_t { download, printer, nul };
    struct OpenFile {
        Sink sink = Sink::nul;
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    std::optional<FileHandle> open(std::span<const std::uint8_t> name, bool create);
    std::uint64_t ticksNow() const;
    double momentOfTick(std::uint64_t tick) const;
    void changed() { dirty_ = true; }

    PageHost& host_;
    TextVideo video_;
    bool dirty_ = true;
    bool retrace_ = false;
    bool ended_ = false;
    LastCall lastCall_ = LastCall::other;
    std::uint64_t lastTick_ = 0;
    double start_ = 0;
    double startTicks_ = 0;
    // Handles 5 to 19, as DOS gives a program.
    std::array<std::optional<OpenFile>, 15> files_;
    // No interpreter can be loaded in a page: a command takes the path of one that fails.
    std::vector<std::uint8_t> environment_;
};

}  // namespace selfdoc
