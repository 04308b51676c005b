/*
 * Normalises the text first, because the size check, the line count and the line table all work on
 * the stored bytes, not on the input. Once the sizes are known to fit, header, image, title,
 * document words, text and table go into one zero-filled buffer. Places are reckoned as load
 * addresses, and fileOffset turns them into positions in that buffer.
 */
#include "package/packer.hh"

#include <algorithm>
#include <string>

#include "package/mz_header.hh"
#include "package/viewer_image.hh"

namespace selfdoc {
namespace {

void putWord(std::vector<std::uint8_t>& file, std::uint32_t offset, std::uint16_t value) {
    file[offset] = static_cast<std::uint8_t>(value);
    file[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t fileOffset(layout::Address address) { return address - layout::loadBias; }

}  // namespace

// `text` must not point into `out`, whose storage may move as it grows.
void appendWithCrLfLineEnds(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> text) {
    const std::size_t start = out.size();
    out.reserve(start + text.size() + text.size() / 16 + 2);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::uint8_t byte = text[at];
        // In "a\r\r\nb" the first CR ends a line by itself, the second is dropped and its LF
        // writes the pair, so three lines result.
        if (byte == '\n' || (byte == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
            // LF, and CR alone as old Macintosh texts end their lines.
            out.push_back('\r');
            out.push_back('\n');
        } else if (byte == '\r') {
            // CR LF stays as it is: the LF adds both.
        } else {
            out.push_back(byte);
        }
    }
    // The comparison with start keeps an empty text from adding a line end to what `out` held
    // before.
    if (out.size() > start && out.back() != '\n') {
        out.push_back('\r');
        out.push_back('\n');
    }
}

std::vector<std::uint8_t> withCrLfLineEnds(std::span<const std::uint8_t> text) {
    std::vector<std::uint8_t> out;
    appendWithCrLfLineEnds(out, text);
    return out;
}

std::variant<std::vector<std::uint8_t>, PackageError> packDocument(std::span<const std::uint8_t> text,
                                                                   std::span<const std::uint8_t> title) {
    if (title.size() > layout::titleWidth) {
        return PackageError{"the title has " + std::to_string(title.size()) +
                            " characters; at most 80 fit in the title bar"};
    }
    const std::vector<std::uint8_t> stored = withCrLfLineEnds(text);
    const auto lines = static_cast<std::uint32_t>(std::count(stored.begin(), stored.end(), '\n'));
    // The table has one entry more than there are lines: "a\nb" is stored as 6 bytes in 2 lines
    // and needs 6 + 2 * 3 = 12. An empty text still needs 2.
    const std::uint64_t needed = stored.size() + 2ull * (lines + 1);
    if (needed > layout::maxTextAndTable) {
        return PackageError{std::to_string(stored.size()) + " bytes of text and " + std::to_string(lines) +
                            (lines == 1 ? " line" : " lines") + " need " + std::to_string(needed) +
                            " bytes; at most 58883 fit"};
    }
    // The narrowing casts from here on lose nothing only because larger results were refused
    // above.
    const auto textLength = static_cast<std::uint16_t>(stored.size());
    const auto entryCount = static_cast<std::uint16_t>(lines + 1);
    const auto lineTableAddress = static_cast<std::uint16_t>(layout::textStart + textLength);
    const auto fileSize = static_cast<std::uint32_t>(layout::fileSizeWithoutText + needed);

    std::vector<std::uint8_t> file(fileSize, 0);
    mz::writeHeader(std::span(file).first<layout::headerSize>(), fileSize);
    const auto image = viewerImage();
    std::copy(image.begin(), image.end(), file.begin() + layout::headerSize);

    // A title of 5 characters starts at column 37, the odd blank falling on its right. It must
    // follow the image copy, which covers the same bytes.
    const std::size_t titleColumn = (layout::titleWidth - title.size()) / 2;
    std::copy(title.begin(), title.end(), file.begin() + fileOffset(layout::titleBar) + titleColumn);

    const std::uint32_t header = fileOffset(layout::documentHeader);
    putWord(file, header, textLength);
    putWord(file, header + 2, entryCount);
    putWord(file, header + 4, lineTableAddress);

    std::copy(stored.begin(), stored.end(), file.begin() + fileOffset(layout::textStart));
    // For the 6 bytes above the entries are textStart, textStart + 3 and textStart + 6. The last
    // one marks the end of the text and equals lineTableAddress.
    std::uint32_t entry = fileOffset(lineTableAddress);
    putWord(file, entry, layout::textStart);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\n') continue;
        entry += 2;
        putWord(file, entry, static_cast<std::uint16_t>(layout::textStart + i + 1));
    }
    return file;
}

}  // namespace selfdoc
