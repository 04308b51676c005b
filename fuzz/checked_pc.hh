#pragma once
// A Pc that hands every call on to the virtual PC and first checks that the call stays on
// the 80 x 25 screen: a cell written with INT 10h 09h or stored into video memory, and the
// window of a scroll. The virtual PC drops what falls off the screen; this makes it a fault.
// A file whose image holds other initial data than the viewer's (another video segment,
// other messages that move the cursor) steers the viewer where it says, as on a PC; for it
// the screen is not checked.

#include "platform/virtual_pc.hh"

namespace selfdoc::fuzz {

class CheckedPc final : public Pc {
public:
    CheckedPc(VirtualPc& machine, bool ownImage) : machine_(machine), checkScreen_(ownImage) {}

    std::uint8_t readVideoMode() override { return machine_.readVideoMode(); }
    void setCursorPosition(CursorPosition position) override { machine_.setCursorPosition(position); }
    CursorPosition readCursorPosition() override { return machine_.readCursorPosition(); }
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) override;
    void teletype(std::uint8_t character) override { machine_.teletype(character); }
    void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override;
    std::uint8_t readPort(std::uint16_t port) override { return machine_.readPort(port); }
    void disableInterrupts() override { machine_.disableInterrupts(); }
    void enableInterrupts() override { machine_.enableInterrupts(); }
    KeyWord waitKey() override { return machine_.waitKey(); }
    std::optional<KeyWord> peekKey() override { return machine_.peekKey(); }
    std::uint32_t readTickCount() override { return machine_.readTickCount(); }
    void printString(std::span<const std::uint8_t> text) override { machine_.printString(text); }
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override {
        return machine_.createFile(name, attribute);
    }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) override {
        return machine_.openFile(name, accessCode);
    }
    std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) override {
        return machine_.writeFile(handle, bytes);
    }
    void closeFile(FileHandle handle) override { machine_.closeFile(handle); }
    void resizeMemoryBlock(std::uint16_t paragraphs) override { machine_.resizeMemoryBlock(paragraphs); }
    bool execute(const ExecRequest& request) override { return machine_.execute(request); }
    void terminate(std::uint8_t exitCode) override { machine_.terminate(exitCode); }
    void endProgram() override { machine_.endProgram(); }
    std::span<const std::uint8_t> environmentBlock() override { return machine_.environmentBlock(); }
    std::uint16_t programSegment() override { return machine_.programSegment(); }

private:
    VirtualPc& machine_;
    bool checkScreen_;
};

}  // namespace selfdoc::fuzz
