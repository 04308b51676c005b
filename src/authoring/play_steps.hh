#pragma once
// What `selfdoc play` shows on the way, not only at the end: every BIOS call and port read
// with its registers as the PC sees them (--trace all), and the screen at every key read and
// every pause (--screens each, JSON lines). A machine between the viewer and the virtual PC
// that passes every call on and watches it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/forwarding_pc.hh"
#include "pc/virtual_pc.hh"

namespace selfdoc {

class StepRecorder final : public ForwardingPc {
public:
    // `traceLine` gets every line of the trace, DOS calls and BIOS calls in the order made,
    // when traceAll; `screenLine` gets one JSON object per step when screensEach.
    StepRecorder(VirtualPc& pc, bool traceAll, std::function<void(std::string_view)> traceLine, bool screensEach,
                 std::function<void(std::string_view)> screenLine);

    std::uint8_t readVideoMode() override;
    void selectVideoMode(std::uint8_t mode) override;
    std::uint8_t readScreenRows() override;
    bool mouseDriverPresent() override;
    void hideMouseCursor() override;
    void showMouseCursor() override;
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

private:
    // Runs one call of the inner machine, then lists what it did: the DOS lines the virtual
    // PC recorded, or the BIOS line `describe` gives with the call's result.
    template <typename Call, typename Describe>
    auto traced(Call call, Describe describe);
    void syncDosLines();
    void screenStep(std::string_view after, std::string_view detail);

    VirtualPc& pc_;
    bool traceAll_;
    std::function<void(std::string_view)> traceLine_;
    bool screensEach_;
    std::function<void(std::string_view)> screenLine_;
    std::size_t dosLinesSeen_ = 0;
    bool screenChanged_ = false;
    std::uint64_t steps_ = 0;
};

// One JSON object on one line: the screen's rows (NUL cells as U+0000, apart from blanks),
// attributes and cursor, with the fields given first.
std::string screenJsonLine(const VirtualPc& pc, std::string_view leadingFields);

}  // namespace selfdoc
