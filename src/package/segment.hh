#pragma once
// The one 64 KB segment the viewer lives in: program segment prefix, viewer image, document
// text, LineTable, zero fill. Addresses are 16-bit, so every read is in bounds by
// construction and a read past 0xFFFF wraps to the prefix, as on the PC.

#include <array>
#include <cstdint>
#include <span>

#include "package/layout.hh"

namespace selfdoc {

class Segment {
public:
    using Address = layout::Address;

    std::uint8_t byte(Address at) const { return bytes_[at]; }
    std::uint16_t word(Address at) const {
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[static_cast<Address>(at + 1)] << 8);
    }
    void setByte(Address at, std::uint8_t value) { bytes_[at] = value; }
    void setWord(Address at, std::uint16_t value) {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[static_cast<Address>(at + 1)] = static_cast<std::uint8_t>(value >> 8);
    }
    // The bytes from an address to the end of the segment.
    std::span<const std::uint8_t> from(Address at) const { return std::span(bytes_).subspan(at); }
    std::span<std::uint8_t> from(Address at) { return std::span(bytes_).subspan(at); }
    std::span<const std::uint8_t, layout::segmentSize> all() const { return bytes_; }

private:
    std::array<std::uint8_t, layout::segmentSize> bytes_{};
};

}  // namespace selfdoc
