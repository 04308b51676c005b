#pragma once
// The BIOS and DOS services of the PC that the image calls by software interrupt, each served
// by the one Pc call that the C++ engine makes for it, with the registers in and out as the
// BIOS and DOS define them. Anything else is an ImageFault.

#include <cstdint>
#include <optional>
#include <string>

#include "image_engine/guest_memory.hh"
#include "image_engine/registers.hh"
#include "pc/pc.hh"

namespace selfdoc {

// Where the program's memory lies: its 64 KB segment with the prefix at its start, the
// environment block, and a stack of DOS's own for after a program it has run.
struct ProgramMemory {
    std::uint16_t programSegment = 0;
    std::uint16_t environmentSegment = 0;
    std::uint16_t dosStackSegment = 0;
    static constexpr std::uint16_t dosStackPointer = 0x0100;
};

// "0F00:0123"
std::string segmentOffset(std::uint16_t segment, std::uint16_t offset);
// "0A"
std::string hex2(std::uint8_t value);

class PcServices {
public:
    PcServices(Pc& pc, GuestMemory& memory, ProgramMemory layout) : pc_(pc), memory_(memory), layout_(layout) {}

    // Serves INT `number` (the instruction lies just before CS:IP). True when the program
    // has ended (INT 20h, INT 21h function 4Ch); its exit code is then set.
    bool serve(std::uint8_t number, Registers& r);
    std::optional<std::uint8_t> exitCode() const { return exitCode_; }

private:
    void video(Registers& r);
    void mouse(Registers& r);
    void keyboard(Registers& r);
    void clock(Registers& r);
    bool dos(Registers& r);
    void execute(Registers& r);
    [[noreturn]] void notAService(const Registers& r, std::uint8_t number, std::optional<std::uint8_t> function) const;

    Pc& pc_;
    GuestMemory& memory_;
    ProgramMemory layout_;
    std::optional<std::uint8_t> exitCode_;
};

}  // namespace selfdoc
