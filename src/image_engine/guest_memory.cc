/*
 * Copies runs of emulated memory into vectors, one byte at a time through the virtual byte().
 */
#include "image_engine/guest_memory.hh"

namespace selfdoc {

std::vector<std::uint8_t> GuestMemory::bytes(std::uint16_t segment, std::uint16_t offset, std::uint32_t count) const {
    std::vector<std::uint8_t> out(count);
    const std::uint32_t from = linear(segment, offset);
    for (std::uint32_t i = 0; i < count; ++i) out[i] = byte(from + i);
    return out;
}

std::vector<std::uint8_t> GuestMemory::bytesUntil(std::uint16_t segment, std::uint16_t offset, std::uint8_t end) const {
    std::vector<std::uint8_t> out;
    const std::uint32_t from = linear(segment, offset);
    // The sum is 32 bits wide, so it can pass 0xFFFF and end the loop: from offset 0xFFFE at most
    // two bytes are read.
    for (std::uint32_t i = 0; offset + i <= 0xFFFF; ++i) {
        const std::uint8_t b = byte(from + i);
        if (b == end) break;
        out.push_back(b);
    }
    return out;
}

}  // namespace selfdoc
