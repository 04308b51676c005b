#include "package/mz_header.hh"

namespace selfdoc::mz {
namespace {

void putWord(std::span<std::uint8_t, layout::headerSize> header, std::uint32_t offset, std::uint16_t value) {
    header[offset] = static_cast<std::uint8_t>(value);
    header[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

SizeFields sizeFieldsFor(std::uint32_t fileSize) {
    const std::uint32_t imageSize = fileSize - layout::headerSize;
    // Prefix, image and extra space make exactly 0x1000 paragraphs: the whole 64 KB segment.
    const std::uint32_t imageParagraphs = (imageSize + 15) / 16;
    return SizeFields{
        .lastPageBytes = static_cast<std::uint16_t>(fileSize % pageSize),
        .pageCount = static_cast<std::uint16_t>((fileSize + pageSize - 1) / pageSize),
        .minExtraParagraphs = static_cast<std::uint16_t>(0x1000 - 0x10 - imageParagraphs),
    };
}

void writeHeader(std::span<std::uint8_t, layout::headerSize> header, std::uint32_t fileSize) {
    for (auto& byte : header) byte = 0;
    header[0] = 'M';
    header[1] = 'Z';
    const SizeFields sizes = sizeFieldsFor(fileSize);
    putWord(header, lastPageBytes, sizes.lastPageBytes);
    putWord(header, pageCount, sizes.pageCount);
    putWord(header, relocationCount, 0);
    putWord(header, headerParagraphs, layout::headerSize / 16);
    putWord(header, minExtraParagraphs, sizes.minExtraParagraphs);
    putWord(header, maxExtraParagraphs, 0xFFFF);
    // Relative segment 0xFFF0 is the prefix's own segment: code and stack start there, and
    // execution begins at load address 0x0100. The stack starts in the image's own stack.
    putWord(header, stackSegment, 0xFFF0);
    putWord(header, stackPointer, initialStackPointer);
    putWord(header, checksum, 0);
    putWord(header, instructionPointer, layout::imageStart);
    putWord(header, codeSegment, 0xFFF0);
    putWord(header, relocationTable, layout::headerSize);
    putWord(header, overlayNumber, 0);
}

std::uint16_t readWord(std::span<const std::uint8_t, layout::headerSize> header, std::uint32_t offset) {
    return static_cast<std::uint16_t>(header[offset] | header[offset + 1] << 8);
}

std::string hex4(std::uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
    return out;
}

}  // namespace selfdoc::mz
