#pragma once
// A PC in memory for tests and headless runs: an 80 x 25 text screen, a scripted keyboard on
// a virtual clock, DOS files in one host directory, printer devices captured, and program
// execution recorded instead of performed.
//
// Virtual time runs on the work done, as an emulator's clock runs on the cycles it executes:
// every call into the platform is one moment, and 1000 moments are one clock tick. When the
// program waits for a key (INT 16h 00h) and none is waiting, the next key of the script is
// typed at once if it is unmarked, or time jumps to it if it is timed. A run ends when the
// program ends (quit), when it waits for a key after the script is used up (waiting), or
// when virtual time reaches the tick limit (tick-limit); the last two throw MachineHalted
// from inside the call.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/program_load.hh"
#include "pc/dos_file_system.hh"
#include "pc/key_script.hh"
#include "pc/pc.hh"
#include "pc/scripted_keyboard.hh"
#include "pc/text_video.hh"

namespace selfdoc {

enum class RunEnd { running, quit, waiting, tickLimit };

// "quit", "waiting", "tick-limit" ("running" before the end).
std::string_view runEndName(RunEnd end);

struct ExecRecord {
    std::vector<std::uint8_t> programPath;
    std::vector<std::uint8_t> commandTail;
    std::uint16_t environmentSegment = 0;
    // The environment the program received: a copy of ours when the segment is 0.
    std::vector<std::uint8_t> environment;
    bool loaded = true;
};

class VirtualPc final : public Pc {
public:
    static constexpr std::uint64_t callsPerTick = 1000;
    static constexpr std::uint32_t ticksPerDay = 0x1800B0;
    static constexpr std::uint64_t defaultMaxTicks = 100000;
    static constexpr std::uint16_t defaultProgramSegment = usualProgramSegment;

    // Files are created and opened in `directory`, and only there.
    explicit VirtualPc(std::filesystem::path directory);

    // ---- Set-up, before the run ----
    void setKeyScript(std::vector<ScriptedKey> script);
    void setVideoMode(std::uint8_t mode) { videoMode_ = mode; }
    // The BIOS rows field at the start: the rows less one (24, 42 or 49; 0 as CGA keeps it).
    void setScreenRows(std::uint8_t rowsLessOne) { screenRows_ = rowsLessOne; }
    // A mouse driver, its cursor shown or hidden at the start (by default there is none).
    void setMouseDriver(bool cursorShown) {
        mouseDriver_ = true;
        mouseCursor_ = cursorShown ? 0 : -1;
    }
    // The block as makeEnvironmentBlock gives it; by default it holds no variable.
    void setEnvironmentBlock(std::vector<std::uint8_t> block) { environment_ = std::move(block); }
    // The tick count at the start, taken modulo a day.
    void setStartTick(std::uint32_t tick) { startTick_ = tick % ticksPerDay; }
    void setMaxTicks(std::uint64_t ticks) { maxTicks_ = ticks; }
    // Whether function 4Bh reports the program as loaded (the default) or not.
    void setExecuteResult(bool loaded) { executeLoads_ = loaded; }
    // The segment of the program's prefix (play --segment).
    void setProgramSegment(std::uint16_t segment) { programSegment_ = segment; }

    // Runs a program to its end and tells how it ended. A program that returns without
    // ending through 4Ch or INT 20h is taken to end with the code it returns.
    RunEnd run(const std::function<std::uint8_t(Pc&)>& program);

    // ---- Pc ----
    std::uint8_t readVideoMode() override;
    void selectVideoMode(std::uint8_t mode) override;
    std::uint8_t readScreenRows() override;
    void setCursorPosition(CursorPosition position) override;
    CursorPosition readCursorPosition() override;
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) override;
    void teletype(std::uint8_t character) override;
    void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override;
    std::uint8_t readPort(std::uint16_t port) override;
    void disableInterrupts() override;
    void enableInterrupts() override;
    KeyWord waitKey() override;
    std::optional<KeyWord> peekKey() override;
    std::uint32_t readTickCount() override;
    bool mouseDriverPresent() override;
    void hideMouseCursor() override;
    void showMouseCursor() override;
    void printString(std::span<const std::uint8_t> text) override;
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override;
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) override;
    std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) override;
    void closeFile(FileHandle handle) override;
    void resizeMemoryBlock(std::uint16_t paragraphs) override;
    bool execute(const ExecRequest& request) override;
    void terminate(std::uint8_t exitCode) override;
    void endProgram() override;
    std::span<const std::uint8_t> environmentBlock() override;
    std::uint16_t programSegment() override;

    // ---- What tests look at ----
    std::uint8_t videoMode() const { return videoMode_; }
    std::uint8_t screenRows() const { return screenRows_; }
    // The driver's count of shows less hides: the cursor is shown at 0.
    int mouseCursor() const { return mouseCursor_; }
    // The segment of the video memory shown: B000h in mode 7, B800h in every other mode.
    std::uint16_t displaySegment() const { return videoMode_ == 7 ? 0xB000 : 0xB800; }
    std::uint16_t crtStatusPort() const { return videoMode_ == 7 ? 0x03BA : 0x03DA; }
    const TextVideo& video() const { return video_; }
    TextCell cell(int row, int column) const { return video_.cell(row, column); }
    // The visible cursor, the one the BIOS keeps.
    CursorPosition cursor() const { return video_.cursor(); }
    std::uint64_t calls() const { return calls_; }
    std::uint64_t ticksUsed() const { return clock_ / callsPerTick; }
    // The clock in platform calls, jumps included.
    std::uint64_t moments() const { return clock_; }
    RunEnd ended() const { return ended_; }
    std::optional<std::uint8_t> exitCode() const { return exitCode_; }
    // One line per DOS call: function, arguments, result.
    const std::vector<std::string>& trace() const { return trace_; }
    // Everything DOS put on the console (function 09h, writes to CON), as bytes.
    std::span<const std::uint8_t> consoleOutput() const { return console_; }
    // What was printed on LPT1 or LPT2 (PRN), each printer's jobs one after the other.
    std::span<const std::uint8_t> deviceOutput(DosDevice device) const { return printer_.output(device); }
    const std::vector<ExecRecord>& executions() const { return executions_; }
    const std::vector<std::uint16_t>& memoryResizes() const { return memoryResizes_; }
    unsigned bells() const { return bells_; }
    bool interruptsEnabled() const { return interruptsEnabled_; }
    std::size_t keysTyped() const { return keyboard_.keysTyped(); }
    std::size_t keysWaiting() const { return keyboard_.keysWaiting(); }
    std::size_t keysLost() const { return keyboard_.keysLost(); }
    // Calls made after the program ended: a fault of the program; each is recorded in the
    // trace and otherwise ignored (it changes nothing and returns 0, nothing or false).
    std::uint64_t callsAfterExit() const { return callsAfterExit_; }
    std::size_t openFileHandles() const { return files_.openProgramHandles(); }

private:
    // Every call passes here: it counts, moves the clock, types the keys that fall due and
    // stops the run at the tick limit. False after the program has ended.
    bool enter(std::string_view call);
    [[noreturn]] void halt(MachineHalted::Reason reason);
    std::uint64_t limitMoment() const;
    void consoleByte(std::uint8_t byte);
    void end(std::uint8_t exitCode, std::string line);

    TextVideo video_;
    ScriptedKeyboard keyboard_;
    CapturedPrinter printer_;
    DosFileSystem files_;
    std::uint8_t videoMode_ = 3;
    std::uint8_t screenRows_ = 24;
    bool mouseDriver_ = false;
    int mouseCursor_ = -1;
    std::vector<std::uint8_t> environment_{0};
    std::uint32_t startTick_ = 0;
    std::uint64_t maxTicks_ = defaultMaxTicks;
    bool executeLoads_ = true;
    std::uint16_t programSegment_ = defaultProgramSegment;

    std::uint64_t calls_ = 0;
    std::uint64_t clock_ = 0;
    bool retrace_ = false;
    bool interruptsEnabled_ = true;
    unsigned bells_ = 0;
    std::optional<MachineHalted::Reason> halted_;
    RunEnd ended_ = RunEnd::running;
    std::optional<std::uint8_t> exitCode_;
    std::uint64_t callsAfterExit_ = 0;
    std::vector<std::string> trace_;
    std::vector<std::uint8_t> console_;
    std::vector<ExecRecord> executions_;
    std::vector<std::uint16_t> memoryResizes_;
};

}  // namespace selfdoc
