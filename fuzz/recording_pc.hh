#pragma once
// A Pc that hands every call on to another and keeps a compact record of each, the call and
// its arguments, so that two runs can be compared call by call: the first call in which they
// differ says where two engines part. Byte strings (names, texts, buffers) are kept as their
// length and a hash. Where DOS loaded the program is set-up, not a call, and is not recorded.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/forwarding_pc.hh"

namespace selfdoc::fuzz {

struct PcCall {
    std::uint8_t kind = 0;  // which Pc function, in the order of pc.hh
    std::uint32_t a = 0, b = 0, c = 0;
    friend bool operator==(const PcCall&, const PcCall&) = default;
};

// "storeVideoWord(B800, 00A0, 1F41)"
std::string describe(const PcCall& call);

class RecordingPc final : public ForwardingPc {
public:
    explicit RecordingPc(Pc& inner) : ForwardingPc(inner) {}

    const std::vector<PcCall>& calls() const { return calls_; }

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
    // Recorded before the call goes on, so that a call that ends the run is there too.
    void record(std::uint8_t kind, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0) {
        calls_.push_back(PcCall{kind, a, b, c});
    }
    std::vector<PcCall> calls_;
};

}  // namespace selfdoc::fuzz
