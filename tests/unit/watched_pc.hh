#pragma once
// A virtual PC seen through a window: every call is passed on to the VirtualPc, and the
// calls that move the text window or start the status bar are noted with the clock tick
// they came at, so a test can measure the viewer's timing against the virtual clock.

#include <cstdint>
#include <vector>

#include "platform/virtual_pc.hh"

namespace selfdoc {

class WatchedPc final : public Pc {
public:
    explicit WatchedPc(VirtualPc& pc) : pc_(pc) {}

    // Ticks of the one-line scrolls of the text window (rows 1 to 23), up and down alike.
    const std::vector<std::uint64_t>& scrollTicks() const { return scrollTicks_; }
    // Ticks at which a drawing of the status bar began (the cursor set to row 24, column 0).
    const std::vector<std::uint64_t>& statusBarTicks() const { return statusBarTicks_; }

    std::uint8_t readVideoMode() override { return pc_.readVideoMode(); }
    void setCursorPosition(CursorPosition position) override {
        if (position == CursorPosition{24, 0}) statusBarTicks_.push_back(tick());
        pc_.setCursorPosition(position);
    }
    CursorPosition readCursorPosition() override { return pc_.readCursorPosition(); }
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        noteScroll(window, lines);
        pc_.scrollWindowUp(window, lines, fill);
    }
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        noteScroll(window, lines);
        pc_.scrollWindowDown(window, lines, fill);
    }
    void writeCharAttribute(std::uint8_t c, std::uint8_t a, std::uint16_t n) override { pc_.writeCharAttribute(c, a, n); }
    void teletype(std::uint8_t c) override { pc_.teletype(c); }
    void storeVideoWord(std::uint16_t s, std::uint16_t o, std::uint16_t w) override { pc_.storeVideoWord(s, o, w); }
    std::uint8_t readPort(std::uint16_t port) override { return pc_.readPort(port); }
    void disableInterrupts() override { pc_.disableInterrupts(); }
    void enableInterrupts() override { pc_.enableInterrupts(); }
    KeyWord waitKey() override { return pc_.waitKey(); }
    std::optional<KeyWord> peekKey() override { return pc_.peekKey(); }
    std::uint32_t readTickCount() override { return pc_.readTickCount(); }
    void printString(std::span<const std::uint8_t> text) override { pc_.printString(text); }
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override {
        return pc_.createFile(name, attribute);
    }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t access) override {
        return pc_.openFile(name, access);
    }
    std::optional<std::uint16_t> writeFile(FileHandle h, std::span<const std::uint8_t> bytes) override {
        return pc_.writeFile(h, bytes);
    }
    void closeFile(FileHandle h) override { pc_.closeFile(h); }
    void resizeMemoryBlock(std::uint16_t paragraphs) override { pc_.resizeMemoryBlock(paragraphs); }
    bool execute(const ExecRequest& request) override { return pc_.execute(request); }
    void terminate(std::uint8_t code) override { pc_.terminate(code); }
    void endProgram() override { pc_.endProgram(); }
    std::span<const std::uint8_t> environmentBlock() override { return pc_.environmentBlock(); }
    std::uint16_t programSegment() override { return pc_.programSegment(); }

private:
    std::uint64_t tick() const { return pc_.moments() / VirtualPc::callsPerTick; }
    void noteScroll(ScreenWindow window, std::uint8_t lines) {
        if (window.top == 1 && window.bottom == 23 && lines == 1) scrollTicks_.push_back(tick());
    }

    VirtualPc& pc_;
    std::vector<std::uint64_t> scrollTicks_;
    std::vector<std::uint64_t> statusBarTicks_;
};

}  // namespace selfdoc
