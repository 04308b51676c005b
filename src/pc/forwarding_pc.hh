/*
 * Passes each call with its arguments to an inner Pc and returns that machine's answer, so a
 * derived class overrides just the calls it cares about and reaches the normal behaviour through
 * the ForwardingPc version. The only state here is the reference to the inner machine, and an
 * exception such as MachineHalted passes straight through to the caller.
 */
#pragma once
// A PC that hands every call on to another: the base of machines that watch or change a few
// calls (tests that count screen calls, the fuzzer's bounds checks) and pass the rest through.

#include "pc/pc.hh"

namespace selfdoc {

// A new pure virtual in Pc leaves this class abstract until it is forwarded here. A new virtual
// with a default body gives no such warning.
class ForwardingPc : public Pc {
public:
    // The inner machine is not owned and must outlive this object. Building a plain ForwardingPc
    // from another one picks the copy constructor, so both share one inner machine instead of
    // nesting.
    explicit ForwardingPc(Pc& inner) : inner_(inner) {}

    std::uint8_t readVideoMode() override { return inner_.readVideoMode(); }
    void selectVideoMode(std::uint8_t mode) override { inner_.selectVideoMode(mode); }
    std::uint8_t readScreenRows() override { return inner_.readScreenRows(); }
    void setCursorPosition(CursorPosition position) override { inner_.setCursorPosition(position); }
    CursorPosition readCursorPosition() override { return inner_.readCursorPosition(); }
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        inner_.scrollWindowUp(window, lines, fill);
    }
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        inner_.scrollWindowDown(window, lines, fill);
    }
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) override {
        inner_.writeCharAttribute(character, attribute, count);
    }
    void teletype(std::uint8_t character) override { inner_.teletype(character); }
    void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override {
        inner_.storeVideoWord(segment, offset, word);
    }
    std::uint8_t readPort(std::uint16_t port) override { return inner_.readPort(port); }
    void disableInterrupts() override { inner_.disableInterrupts(); }
    void enableInterrupts() override { inner_.enableInterrupts(); }
    KeyWord waitKey() override { return inner_.waitKey(); }
    std::optional<KeyWord> peekKey() override { return inner_.peekKey(); }
    std::uint32_t readTickCount() override { return inner_.readTickCount(); }
    bool mouseDriverPresent() override { return inner_.mouseDriverPresent(); }
    void hideMouseCursor() override { inner_.hideMouseCursor(); }
    void showMouseCursor() override { inner_.showMouseCursor(); }
    // The inner machine is not told of this wrapper, so a derived teletype does not see the
    // characters printed by this call.
    void printString(std::span<const std::uint8_t> text) override { inner_.printString(text); }
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override {
        return inner_.createFile(name, attribute);
    }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) override {
        return inner_.openFile(name, accessCode);
    }
    std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) override {
        return inner_.writeFile(handle, bytes);
    }
    void closeFile(FileHandle handle) override { inner_.closeFile(handle); }
    void resizeMemoryBlock(std::uint16_t paragraphs) override { inner_.resizeMemoryBlock(paragraphs); }
    bool execute(const ExecRequest& request) override { return inner_.execute(request); }
    void terminate(std::uint8_t exitCode) override { inner_.terminate(exitCode); }
    void endProgram() override { inner_.endProgram(); }
    std::span<const std::uint8_t> environmentBlock() override { return inner_.environmentBlock(); }
    std::uint16_t programSegment() override { return inner_.programSegment(); }
    // Pc has an empty body for this one: without this line the class would still compile, but the
    // inner machine could no longer take in input or halt during a long run.
    void stillRunning() override { inner_.stillRunning(); }

private:
    // Being a reference, it needs no null check and cannot be turned to another machine later.
    Pc& inner_;
};

}  // namespace selfdoc
