#pragma once
// The screen attributes the viewer draws with beside the document's own colours.

#include <cstdint>

namespace selfdoc::Attribute {

constexpr std::uint8_t bar = 0x70;  // the title and status bars, black on grey
constexpr std::uint8_t promptBlank = 0x71;
constexpr std::uint8_t exitStatusRow = 0x17;
constexpr std::uint8_t commandScreen = 0x1F;

}  // namespace selfdoc::Attribute
