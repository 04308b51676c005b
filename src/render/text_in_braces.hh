#pragma once
// The texts of embedded commands run to the first '}' or CR, which is taken but not kept.

#include <cstdint>

#include "package/segment.hh"

namespace selfdoc {

// Takes bytes from `position` up to the terminator, handing each to `keep`; when `keep`
// returns false the reading stops there. A lap of the whole segment ends it too, so a file
// without a CR cannot hold the viewer.
template <typename Keep>
void takeTextInBraces(const Segment& memory, layout::Address& position, Keep keep) {
    for (std::uint32_t n = 0; n < layout::segmentSize; ++n) {
        const std::uint8_t b = memory.byte(position++);
        if (b == '}' || b == 0x0D) return;
        if (!keep(b)) return;
    }
}

}  // namespace selfdoc
