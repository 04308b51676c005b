#pragma once
// What DOS does to the program's one segment when it starts a self-displaying file, done in
// one place for both engines: the program segment prefix in the first 256 bytes, and the
// entry's return address pushed below the initial stack pointer that the MZ header gives.
// The C++ engine runs on the package's segment so loaded; the image engine copies it into
// the emulated PC's memory. So a drawing that runs on past 0xFFFF into the prefix, or a file
// whose last bytes lie where the loader pushes, shows the same cells on both.

#include <cstdint>
#include <optional>
#include <span>

#include "package/layout.hh"
#include "package/segment.hh"

namespace selfdoc {

constexpr std::uint32_t programPrefixSize = 0x100;
// The segment of the prefix that the machines here give the program (the virtual PC's
// default, the terminal's and the page's).
constexpr std::uint16_t usualProgramSegment = 0x0F00;
// DOS's environment block for the program lies right above its 64 KB segment, which is
// also where the memory that the prefix says is the program's ends.
constexpr std::uint16_t segmentParagraphs = 0x1000;
constexpr std::uint16_t environmentSegmentOf(std::uint16_t programSegment) {
    return static_cast<std::uint16_t>(programSegment + segmentParagraphs);
}

// The 4 bytes that the loader writes below the initial stack pointer: the entry's offset,
// then its segment, which its far return to the program pops. `at` is their load address
// in the program's segment; none when the header puts the stack outside that segment.
struct LoaderPush {
    layout::Address at = 0;
    std::uint16_t entryOffset = 0;
    std::uint16_t entrySegment = 0;
};
constexpr std::uint32_t loaderPushSize = 4;
std::optional<LoaderPush> loaderPush(std::span<const std::uint8_t, layout::headerSize> mzHeader,
                                     std::uint16_t programSegment);

// Writes the prefix as DOS builds it for a program at `programSegment` with no command
// line: INT 20h at 00h, the segment past the program's memory at 02h, the environment
// segment at 2Ch, the handle table of the three standard devices at 18h, the DOS call
// (INT 21h, RETF) at 50h, two blank file control blocks at 5Ch and 6Ch, an empty command
// tail at 80h; all else 0.
void writeProgramPrefix(Segment& segment, std::uint16_t programSegment);

// The prefix, then the loader's push: the segment as the program's first instruction finds
// it. The text and the LineTable are the file's up to there; where the push falls on them,
// DOS has overwritten them and so does this.
void loadProgram(Segment& segment, std::span<const std::uint8_t, layout::headerSize> mzHeader,
                 std::uint16_t programSegment);

}  // namespace selfdoc
