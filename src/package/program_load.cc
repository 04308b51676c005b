#include "package/program_load.hh"

#include "package/mz_header.hh"

namespace selfdoc {
namespace {

// A file control block as DOS leaves it when the command line names no file: the default
// drive and a blank name and extension.
void blankFileControlBlock(Segment& segment, layout::Address at) {
    segment.setByte(at, 0);
    for (layout::Address i = 1; i <= 11; ++i) segment.setByte(static_cast<layout::Address>(at + i), ' ');
}

constexpr std::uint16_t loadSegmentAbovePrefix = programPrefixSize / 16;
constexpr std::uint32_t megabyte = 0x100000;

}  // namespace

std::optional<LoaderPush> loaderPush(std::span<const std::uint8_t, layout::headerSize> mzHeader,
                                     std::uint16_t programSegment) {
    // Relative segments count from the segment where DOS puts the image, just above the
    // prefix; the processor's addresses wrap at 1 MB.
    const auto loadSegment = static_cast<std::uint16_t>(programSegment + loadSegmentAbovePrefix);
    const auto stackSegment = static_cast<std::uint16_t>(loadSegment + mz::readWord(mzHeader, mz::stackSegment));
    const auto stackPointer = static_cast<std::uint16_t>(mz::readWord(mzHeader, mz::stackPointer) - loaderPushSize);
    const std::uint32_t linear = ((std::uint32_t{stackSegment} << 4) + stackPointer) % megabyte;
    const std::uint32_t base = std::uint32_t{programSegment} << 4;
    const std::uint32_t offset = (linear + megabyte - base) % megabyte;
    if (offset + loaderPushSize > layout::segmentSize) return std::nullopt;
    return LoaderPush{
        .at = static_cast<layout::Address>(offset),
        .entryOffset = mz::readWord(mzHeader, mz::instructionPointer),
        .entrySegment = static_cast<std::uint16_t>(loadSegment + mz::readWord(mzHeader, mz::codeSegment)),
    };
}

void writeProgramPrefix(Segment& segment, std::uint16_t programSegment) {
    for (layout::Address at = 0; at < programPrefixSize; ++at) segment.setByte(at, 0);
    segment.setByte(0x00, 0xCD);  // INT 20h
    segment.setByte(0x01, 0x20);
    segment.setWord(0x02, environmentSegmentOf(programSegment));
    // The handle table: standard input, output and error on the console, AUX, PRN; the
    // other 15 handles closed. Its size and far address follow at 32h.
    constexpr std::uint8_t handles[] = {0x01, 0x01, 0x01, 0x00, 0x02};
    for (layout::Address i = 0; i < 20; ++i)
        segment.setByte(static_cast<layout::Address>(0x18 + i), i < 5 ? handles[i] : 0xFF);
    segment.setWord(0x2C, environmentSegmentOf(programSegment));
    segment.setWord(0x32, 20);
    segment.setWord(0x34, 0x18);
    segment.setWord(0x36, programSegment);
    segment.setByte(0x50, 0xCD);  // INT 21h, RETF
    segment.setByte(0x51, 0x21);
    segment.setByte(0x52, 0xCB);
    blankFileControlBlock(segment, 0x5C);
    blankFileControlBlock(segment, 0x6C);
    segment.setByte(0x80, 0);  // command tail: no characters, then CR
    segment.setByte(0x81, 0x0D);
}

void loadProgram(Segment& segment, std::span<const std::uint8_t, layout::headerSize> mzHeader,
                 std::uint16_t programSegment) {
    writeProgramPrefix(segment, programSegment);
    if (const auto push = loaderPush(mzHeader, programSegment)) {
        segment.setWord(push->at, push->entryOffset);
        segment.setWord(static_cast<layout::Address>(push->at + 2), push->entrySegment);
    }
}

}  // namespace selfdoc
