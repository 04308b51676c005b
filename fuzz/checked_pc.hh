#pragma once
// A Pc that hands every call on to the virtual PC and first checks that the call stays on
// the 80 x 25 screen: a cell written with INT 10h 09h or stored into video memory, and the
// window of a scroll. The virtual PC drops what falls off the screen; this makes it a fault.
// A run that starts from patched state (another video segment, a cell offset or a render row
// the viewer sets on its own) steers the viewer where that state says, as on a PC; for it the
// screen is not checked.

#include "pc/forwarding_pc.hh"
#include "pc/virtual_pc.hh"

namespace selfdoc::fuzz {

class CheckedPc final : public ForwardingPc {
public:
    CheckedPc(VirtualPc& machine, bool unpatched) : ForwardingPc(machine), machine_(machine), checkScreen_(unpatched) {}

    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) override;
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) override;
    void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override;

private:
    VirtualPc& machine_;
    bool checkScreen_;
};

}  // namespace selfdoc::fuzz
