#pragma once
// The one global state record of the viewer, starting from the values stored in the image.

#include <cstdint>

#include "package/segment.hh"

namespace selfdoc {

namespace PendingMotion {
constexpr std::uint8_t none = 0x00;
constexpr std::uint8_t autoScrollForward = 0x01;
constexpr std::uint8_t autoScrollBackward = 0xFF;
constexpr std::uint8_t goToTop = 0xFE;
}  // namespace PendingMotion

// The BIOS video modes the viewer runs in: 80 x 25 text, grey or colour, and monochrome.
namespace VideoMode {
constexpr std::uint8_t greyText = 2;
constexpr std::uint8_t colourText = 3;
constexpr std::uint8_t monochromeText = 7;
}  // namespace VideoMode

// The BIOS data area's rows field, the rows of the text screen less one: more than 24 is a
// screen of 43 or 50 lines, which the start-up sets back to 25.
namespace BiosRows {
constexpr std::uint16_t segment = 0x0040;
constexpr std::uint16_t offset = 0x0084;
constexpr std::uint8_t ofTwentyFive = 24;
}  // namespace BiosRows

// A mouse driver is found through the INT 33h vector, at 0000:00CC: set, and not to a lone
// IRET (as DOS may leave the vectors nothing uses).
namespace MouseDriver {
constexpr std::uint16_t vectorAddress = 0x33 * 4;
constexpr std::uint8_t iretOpcode = 0xCF;
}  // namespace MouseDriver

// Where a colour adapter keeps its text memory and its CRT status; the image starts with a
// monochrome adapter's.
namespace ColourAdapter {
constexpr std::uint16_t videoSegment = 0xB800;
constexpr std::uint16_t crtStatusPort = 0x03DA;
}  // namespace ColourAdapter

namespace OutputPath {
constexpr std::uint8_t bios = 0;
constexpr std::uint8_t direct = 1;
}  // namespace OutputPath

struct ViewerState {
    std::int16_t topLine = 0;
    std::int16_t columnOffset = 0;
    std::uint16_t renderRow = 0;
    std::uint8_t textAttribute = 0x1F;
    std::uint8_t pendingMotion = PendingMotion::none;
    std::uint8_t quitRequested = 0;
    std::uint8_t outputHidden = 0;
    std::uint8_t pendingLabel = 0;
    std::uint8_t keysLocked = 0;
    std::uint8_t outputPath = OutputPath::bios;
    std::uint8_t showPosition = 1;
    std::uint16_t videoSegment = 0xB000;
    std::uint16_t crtStatusPort = 0x03BA;
    std::uint16_t directCellOffset = 0;
    std::uint8_t insertMode = 0;
    std::uint8_t hiddenMessageDecoded = 0;

    static ViewerState fromImage(const Segment& image);
};

}  // namespace selfdoc
