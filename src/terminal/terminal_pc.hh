#pragma once
// The PC presented on a Linux terminal: the text memory painted on the terminal, the
// keyboard decoded from its bytes, the BIOS clock from the monotonic clock, DOS files on
// the host, and COMSPEC started as a host program.
//
// A program that polls the keyboard or the clock without change does not spin: a second
// empty key test in a row waits for a key, and a clock read that finds the tick of the
// read before waits for the next tick, both while serving the terminal.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package/program_load.hh"
#include "pc/pc.hh"
#include "pc/text_video.hh"
#include "terminal/command_consent.hh"
#include "terminal/host_files.hh"
#include "terminal/key_decoder.hh"
#include "terminal/terminal_options.hh"
#include "terminal/terminal_painter.hh"
#include "terminal/terminal_session.hh"

namespace selfdoc {

class TerminalPc final : public Pc {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint32_t ticksPerDay = 0x1800B0;
    static constexpr std::uint16_t segment = usualProgramSegment;
    // How long an ESC waits for the rest of a sequence before it is Esc.
    static constexpr std::chrono::milliseconds escapeDelay{40};
    // While the answers to the start-up queries may still come (up to `answerWait` after the
    // start, until the last of them), an ESC waits longer: an answer cut after its ESC must
    // not end the viewer as Esc.
    static constexpr std::chrono::milliseconds answerEscapeDelay{250};
    static constexpr std::chrono::milliseconds answerWait{1500};

    using Options = TerminalOptions;

    // Takes the terminal on standard input and output (both must be terminals).
    explicit TerminalPc(Options options);
    ~TerminalPc() override;

    // Hands the terminal back as it was. Done by the destructor too.
    void close();
    // The reader left the too-small notice with Esc or Q.
    bool leftSizeNotice() const { return leftSizeNotice_; }
    // The reader left with Esc while the program ran a long stretch without a call.
    bool leftLongRun() const { return leftLongRun_; }
    // How the pager keys learn which keys the document has taken for its hotkeys.
    void askHotkeysWith(HotkeyQuery query) { hotkeyDefined_ = std::move(query); }

    // ---- Pc ----
    std::uint8_t readVideoMode() override;
    void selectVideoMode(std::uint8_t mode) override;
    std::uint8_t readScreenRows() override;
    // The terminal's mouse is the terminal's own: no driver.
    bool mouseDriverPresent() override;
    void hideMouseCursor() override { noteCall(LastCall::other); }
    void showMouseCursor() override { noteCall(LastCall::other); }
    void setCursorPosition(CursorPosition position) override;
    CursorPosition readCursorPosition() override;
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
    bool execute(const ExecRequest& request) override;
    void terminate(std::uint8_t exitCode) override;
    void endProgram() override;
    std::span<const std::uint8_t> environmentBlock() override { return environment_; }
    std::uint16_t programSegment() override { return segment; }
    // Takes in what the terminal sent; Esc among it ends the run (MachineHalted), other keys
    // wait for the program.
    void stillRunning() override;

    // The exit code the program gave DOS.
    std::uint8_t exitCode() const { return exitCode_; }

private:
    enum class LastCall : std::uint8_t { other, emptyPeek, tickRead };

    void probeTerminal();
    // Turns one of the session's modes on or off; false when it was so already.
    bool setMode(bool TerminalModes::*mode, bool on);
    // Puts the title bar's text in the window title while the terminal shows no row 0.
    void showTitle(const TerminalPainter::Image& image);
    // The session's modes changed: the window title is sent again when it is shown.
    void modesReentered() { windowTitle_.reset(); }
    // Brings the terminal up to date with the text memory.
    void flush();
    // Waits for terminal input, a signal or the deadline, and takes in what came.
    void serve(std::optional<Clock::time_point> deadline);
    void takeInput();
    void handleEvents();
    void suspend();
    // The terminal's size now, handed to the painter.
    void takeTerminalSize();
    [[noreturn]] void hangUp();
    void writeOut(std::string_view bytes);
    void screenChanged() { dirty_ = true; }
    bool blinkPhase() const;
    // Ticks since midnight of the day the program started, not wrapped.
    std::uint64_t ticksAt(Clock::time_point moment) const;
    Clock::time_point momentOfTick(std::uint64_t tickSinceStart) const;
    void noteCall(LastCall call) { lastCall_ = call; }
    std::chrono::milliseconds currentEscapeDelay(Clock::time_point now) const;
    KeyWord takeKey();
    // The key at the front as the viewer's key read gets it: another pager's key becomes
    // the viewer's own where the document left it free.
    void applyPagerKey();
    // The viewer waits at its key read: the cursor stands where the status update leaves it.
    bool atViewerKeyRead() const;
    void takeMousePress(int button, int column, int row);
    // Waits until the terminal has answered the start-up queries, or until they can no
    // longer be waited for: a command handed the terminal before would read the answers as
    // its input, and show them.
    void awaitStartUpAnswers();
    // Shows the command over the bottom rows and waits for the reader's deliberate answer;
    // gives back the rows and the cursor as they were, so that the program finds the screen
    // it left.
    bool askToRun(std::span<const std::uint8_t> command);
    // Gives the terminal to a command, its cursor where the viewer's stands.
    void handOverScreen();
    // Takes the terminal back from a command: the session's modes again, the terminal's
    // size and the cursor where the command left it; the next paint redraws.
    void takeBackScreen();

    TerminalOptions options_;
    HotkeyQuery hotkeyDefined_;
    bool frontSeen_ = false;  // a key test has seen the key at the front as it stands
    std::unique_ptr<TerminalSession> session_;
    TextVideo video_;
    TerminalPainter painter_;
    KeyDecoder decoder_;
    HostFiles files_;
    std::deque<KeyWord> keys_;
    CommandConsent consent_;
    std::vector<std::uint8_t> environment_;
    std::string output_;
    bool dirty_ = true;
    bool repaintAfterKey_ = false;
    bool crtRetrace_ = false;
    bool lastBlinkPhase_ = true;
    LastCall lastCall_ = LastCall::other;
    std::uint64_t lastTick_ = 0;
    bool blinking_ = false;
    bool bell_ = false;
    std::optional<Clock::time_point> heldSince_;  // when the decoder began to hold an ESC
    std::optional<Clock::time_point> lastKeyArrival_;
    bool asking_ = false;  // a command's question shows
    std::optional<CursorPosition> cursorReport_;
    std::optional<std::string> windowTitle_;  // the window title sent last
    bool answersDone_ = false;                // the device attributes answer, the last, has come
    Clock::time_point start_;
    // Nanoseconds from midnight to the start, by the wall clock read once.
    std::int64_t startSinceMidnight_ = 0;
    bool leftSizeNotice_ = false;
    bool leftLongRun_ = false;
    std::uint8_t exitCode_ = 0;
};

}  // namespace selfdoc
