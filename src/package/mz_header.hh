#pragma once
// The 64-byte MZ header of a self-displaying file: field offsets, the three size fields that
// depend on the file size, and the constant rest.

#include <cstdint>
#include <span>
#include <string>

#include "package/layout.hh"

namespace selfdoc::mz {

// File offsets of the header words.
constexpr std::uint32_t signature = 0x00;
constexpr std::uint32_t lastPageBytes = 0x02;
constexpr std::uint32_t pageCount = 0x04;
constexpr std::uint32_t relocationCount = 0x06;
constexpr std::uint32_t headerParagraphs = 0x08;
constexpr std::uint32_t minExtraParagraphs = 0x0A;
constexpr std::uint32_t maxExtraParagraphs = 0x0C;
constexpr std::uint32_t stackSegment = 0x0E;
constexpr std::uint32_t stackPointer = 0x10;
constexpr std::uint32_t checksum = 0x12;
constexpr std::uint32_t instructionPointer = 0x14;
constexpr std::uint32_t codeSegment = 0x16;
constexpr std::uint32_t relocationTable = 0x18;
constexpr std::uint32_t overlayNumber = 0x1A;

constexpr std::uint32_t pageSize = 512;

// The initial stack pointer of every file selfdoc packs: the top of the image's own stack,
// where the start-up code puts it too. DOS's loader pushes the entry's return address below
// it and an interrupt taken before the first instruction pushes its frame there, so both land
// in the stack and never on the document: a stack pointer at the segment's end (0xFFFE) would
// put them on the last LineTable entries of a file that fills the segment.
constexpr std::uint16_t initialStackPointer = layout::stackTop;

// The size fields a file of this size must carry.
struct SizeFields {
    std::uint16_t lastPageBytes = 0;
    std::uint16_t pageCount = 0;
    std::uint16_t minExtraParagraphs = 0;
};
// fileSize must lie within headerSize and maxFileSize.
SizeFields sizeFieldsFor(std::uint32_t fileSize);

// Writes a complete header for a file of this size.
void writeHeader(std::span<std::uint8_t, layout::headerSize> header, std::uint32_t fileSize);

std::uint16_t readWord(std::span<const std::uint8_t, layout::headerSize> header, std::uint32_t offset);

// "0x19FD": four upper-case hexadecimal digits.
std::string hex4(std::uint16_t value);

}  // namespace selfdoc::mz
