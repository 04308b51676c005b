/*
 * Stores sixteen-bit values only and derives byte halves and flag tests from them by shifting and
 * masking. A half has no storage of its own, so assigning `ax` changes what `ah()` and `al()`
 * return, and `setAl` leaves the upper byte of `ax` alone.
 */
#pragma once
// The 8086's registers as the BIOS and DOS services see them, apart from the emulator that
// holds them: an interrupt's service takes them in and gives them back.

#include <cstdint>

namespace selfdoc {

struct Registers {
    // Flag constants are masks within `flags`, not bit numbers, so they can be combined with |.
    static constexpr std::uint16_t carryFlag = 0x0001;
    static constexpr std::uint16_t zeroFlag = 0x0040;
    static constexpr std::uint16_t interruptFlag = 0x0200;

    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint16_t si = 0, di = 0, bp = 0, sp = 0;
    std::uint16_t cs = 0, ds = 0, es = 0, ss = 0;
    std::uint16_t ip = 0;
    std::uint16_t flags = 0;

    static std::uint8_t high(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
    static std::uint8_t low(std::uint16_t r) { return static_cast<std::uint8_t>(r); }
    // The shift binds tighter than the |: r = 0x1234 with v = 0xAB gives 0xAB34.
    static void setHigh(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0x00FF) | v << 8); }
    static void setLow(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0xFF00) | v); }

    std::uint8_t ah() const { return high(ax); }
    std::uint8_t al() const { return low(ax); }
    std::uint8_t bh() const { return high(bx); }
    std::uint8_t bl() const { return low(bx); }
    std::uint8_t ch() const { return high(cx); }
    std::uint8_t cl() const { return low(cx); }
    std::uint8_t dh() const { return high(dx); }
    std::uint8_t dl() const { return low(dx); }
    void setAh(std::uint8_t v) { setHigh(ax, v); }
    void setAl(std::uint8_t v) { setLow(ax, v); }
    void setBh(std::uint8_t v) { setHigh(bx, v); }
    void setDh(std::uint8_t v) { setHigh(dx, v); }
    void setDl(std::uint8_t v) { setLow(dx, v); }

    bool flag(std::uint16_t f) const { return (flags & f) != 0; }
    // Compares every field, `ip` and `flags` included; WaitLoop::roundAt relies on this to
    // recognise a repeated state.
    friend bool operator==(const Registers&, const Registers&) = default;
    // Other bits survive: clearing `carryFlag` in 0x0041 leaves 0x0040.
    void setFlag(std::uint16_t f, bool on) { flags = static_cast<std::uint16_t>(on ? flags | f : flags & ~f); }
};

}  // namespace selfdoc
