#pragma once
// The emulated PC's memory as the services read and write it: DOS takes names, strings and
// buffers from the program's memory by segment and offset.

#include <cstdint>
#include <vector>

namespace selfdoc {

class GuestMemory {
public:
    virtual ~GuestMemory() = default;
    virtual std::uint8_t byte(std::uint32_t linear) const = 0;
    virtual void setByte(std::uint32_t linear, std::uint8_t value) = 0;

    static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
        return (std::uint32_t{segment} << 4) + offset;
    }
    std::uint16_t word(std::uint32_t at) const { return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8); }
    // `count` bytes from segment:offset on, as DOS reads a buffer.
    std::vector<std::uint8_t> bytes(std::uint16_t segment, std::uint16_t offset, std::uint32_t count) const;
    // The bytes from segment:offset up to the first `end` byte (left out), or up to the end
    // of the segment when none comes first.
    std::vector<std::uint8_t> bytesUntil(std::uint16_t segment, std::uint16_t offset, std::uint8_t end) const;
};

}  // namespace selfdoc
