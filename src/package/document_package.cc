/*
 * Turns the bytes of a file into a loaded 64 KB segment, or into a message about the first check
 * that fails. The checks run from the outside in: file size, MZ header, document header,
 * LineTable. Each one relies on the bounds set by those before it, so their order matters. Only
 * after the last check is the segment allocated and filled: program prefix, the file's image with
 * text and table, then our own viewer image over the file's.
 */
#include "package/document_package.hh"

#include "base/invariant.hh"

#include <algorithm>
#include <optional>

#include "package/mz_header.hh"
#include "package/program_load.hh"

namespace selfdoc {
namespace {

using layout::Address;
using mz::hex4;
using std::to_string;

// Low byte first, as the PC stores words. There is no bounds check here: the caller must know that
// offset + 1 lies inside the file.
std::uint16_t wordAt(std::span<const std::uint8_t> file, std::uint32_t offset) {
    return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

std::string decAndHex(std::uint16_t value) { return to_string(value) + " (" + hex4(value) + ")"; }

// The header checks that keep the load address of every byte where the layout puts it.
std::optional<std::string> checkHeader(std::span<const std::uint8_t, layout::headerSize> header,
                                       std::uint32_t fileSize) {
    if (header[0] != 'M' || header[1] != 'Z') {
        return "no \"MZ\" signature: the file starts with the bytes " + hex4(header[0]).substr(4) + " " +
               hex4(header[1]).substr(4) + " (hex)";
    }
    // The size counts 16-byte paragraphs. With 4 of them the image begins at file offset 0x40 and
    // loads at 0x0100, which is the fixed difference of 0x00C0 that all the address arithmetic
    // here uses.
    const std::uint16_t paragraphs = mz::readWord(header, mz::headerParagraphs);
    if (paragraphs != layout::headerSize / 16) {
        return "the MZ header size is " + to_string(paragraphs) + " paragraphs; it must be 4 (64 bytes)";
    }
    // DOS adds the load segment to each word that a relocation entry names, so with a count of 0
    // the loaded bytes equal those in the file.
    const std::uint16_t relocations = mz::readWord(header, mz::relocationCount);
    if (relocations != 0) {
        return "the MZ header has a relocation count of " + to_string(relocations) + "; it must be 0";
    }
    // MZ pages have 512 bytes: a file of 6463 bytes takes 13 pages, with 319 bytes in the last.
    const mz::SizeFields expected = mz::sizeFieldsFor(fileSize);
    const std::uint16_t lastPage = mz::readWord(header, mz::lastPageBytes);
    if (lastPage != expected.lastPageBytes) {
        return "the MZ header gives " + decAndHex(lastPage) + " bytes in the last page, but a file of " +
               to_string(fileSize) + " bytes has " + decAndHex(expected.lastPageBytes);
    }
    const std::uint16_t pages = mz::readWord(header, mz::pageCount);
    if (pages != expected.pageCount) {
        return "the MZ header gives " + decAndHex(pages) + " pages, but a file of " + to_string(fileSize) +
               " bytes takes " + decAndHex(expected.pageCount);
    }
    const std::uint16_t minExtra = mz::readWord(header, mz::minExtraParagraphs);
    if (minExtra != expected.minExtraParagraphs) {
        return "the MZ header asks for " + hex4(minExtra) + " extra paragraphs at least, but an image of " +
               to_string(fileSize - layout::headerSize) + " bytes needs " + hex4(expected.minExtraParagraphs) +
               " to fill the 64 KB segment";
    }
    return std::nullopt;
}

std::optional<std::string> checkDocumentHeader(std::span<const std::uint8_t> file, std::uint16_t textLength,
                                               std::uint16_t entryCount, std::uint16_t lineTableAddress) {
    // Computed in 32 bits, where even two fields of 65535 cannot overflow: they give 196605, which
    // the limit below rejects.
    const std::uint32_t textAndTable = textLength + 2u * entryCount;
    if (textAndTable > layout::maxTextAndTable) {
        return "textLength " + to_string(textLength) + " and entryCount " + to_string(entryCount) + " need " +
               to_string(textAndTable) + " bytes; at most 58883 fit in the segment";
    }
    // An exact match, not just a minimum, so no bytes may follow the table. A textLength of 10
    // with 3 entries needs 6461 + 10 + 6 = 6477 bytes. This also keeps the text and table reads
    // below inside the file.
    if (file.size() != layout::fileSizeWithoutText + textAndTable) {
        return "the file has " + to_string(file.size()) + " bytes, but textLength " + to_string(textLength) +
               " and entryCount " + to_string(entryCount) + " make " +
               to_string(layout::fileSizeWithoutText + textAndTable) + " (6461 + textLength + 2 * entryCount)";
    }
    const auto expectedTableAddress = static_cast<std::uint16_t>(layout::textStart + textLength);
    if (lineTableAddress != expectedTableAddress) {
        return "lineTableAddress is " + hex4(lineTableAddress) + "; it must be " + hex4(expectedTableAddress) +
               " (0x19FD + textLength " + to_string(textLength) + ")";
    }
    if (entryCount == 0) return std::string("entryCount is 0; a LineTable has at least 1 entry");
    const auto text = file.subspan(layout::textStart - layout::loadBias, textLength);
    const auto lineEnds = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
    // One entry for the start of each line and one for the end of the text, so an empty text has
    // exactly 1. checkLineTable counts on this equality when it searches for line ends.
    if (entryCount != lineEnds + 1) {
        return "entryCount is " + to_string(entryCount) + ", but the text has " + to_string(lineEnds) +
               " LF bytes, so it must be " + to_string(lineEnds + 1);
    }
    // The length is tested first because back() must not be called on an empty span.
    if (textLength > 0 && text.back() != '\n') {
        return std::string("the text does not end with a line end: its last byte is not LF");
    }
    return std::nullopt;
}

// Recomputes each line start from the LF bytes and compares it with the stored entry. For the text
// "ab", LF, "c", LF the entries must be 0x19FD, 0x1A00 and 0x1A02. Call it only after
// checkDocumentHeader has passed: the search for the next LF has no end test and stops inside the
// text only because there are entryCount - 1 of them.
std::optional<std::string> checkLineTable(std::span<const std::uint8_t> file, std::uint16_t textLength,
                                          std::uint16_t entryCount, Address lineTableAddress) {
    const auto text = file.subspan(layout::textStart - layout::loadBias, textLength);
    // Cannot wrap: at least one entry takes 2 bytes of the segment, so textLength is at most 58881
    // and the end at most 0xFFFE.
    const auto textEnd = static_cast<Address>(layout::textStart + textLength);
    std::uint32_t expected = layout::textStart;
    std::uint32_t next = 0;  // index in the text where the search for the next LF goes on
    for (std::uint32_t line = 0; line < entryCount; ++line) {
        if (line > 0) {
            while (text[next] != '\n') ++next;
            ++next;
            expected = layout::textStart + next;
        }
        const std::uint16_t entry = wordAt(file, lineTableAddress - layout::loadBias + 2 * line);
        if (entry == expected) continue;
        const std::string what =
            line + 1 == entryCount ? "the end of the text is " : "line " + to_string(line) + " starts at ";
        std::string message = "LineTable entry " + to_string(line) + " is " + hex4(entry);
        // An entry equal to textEnd counts as inside, since the last entry rightly points there.
        if (entry < layout::textStart || entry > textEnd) {
            message += ", outside the text (" + hex4(layout::textStart) + " to " + hex4(textEnd) + ")";
        }
        return message + "; " + what + hex4(static_cast<std::uint16_t>(expected));
    }
    return std::nullopt;
}

}  // namespace

std::variant<DocumentPackage, PackageError> DocumentPackage::read(std::span<const std::uint8_t> file) {
    constexpr std::uint32_t minFileSize = layout::fileSizeWithoutText + 2;  // empty text, one entry
    if (file.empty()) return PackageError{"the file is empty (0 bytes)"};
    // From this size on, the MZ header and the three document header words lie inside the file, so
    // they can be read before their values are checked.
    if (file.size() < minFileSize) {
        return PackageError{"too short: " + to_string(file.size()) + (file.size() == 1 ? " byte" : " bytes") +
                            "; a self-displaying file has at least 6463"};
    }
    if (file.size() > layout::maxFileSize) {
        return PackageError{"too large: " + to_string(file.size()) +
                            " bytes; a self-displaying file has at most 65344 (one 64 KB segment)"};
    }
    const auto size = static_cast<std::uint32_t>(file.size());
    const auto header = file.first<layout::headerSize>();
    if (auto problem = checkHeader(header, size)) return PackageError{*problem};

    const std::uint32_t documentHeader = layout::documentHeader - layout::loadBias;
    const std::uint16_t textLength = wordAt(file, documentHeader);
    const std::uint16_t entryCount = wordAt(file, documentHeader + 2);
    const std::uint16_t lineTableAddress = wordAt(file, documentHeader + 4);
    if (auto problem = checkDocumentHeader(file, textLength, entryCount, lineTableAddress)) {
        return PackageError{*problem};
    }
    if (auto problem = checkLineTable(file, textLength, entryCount, lineTableAddress)) {
        return PackageError{*problem};
    }

    // Nothing can be rejected from here on, so a caller never receives a partly filled package.
    DocumentPackage package;
    package.segment_ = std::make_unique<Segment>();
    Segment& segment = *package.segment_;
    // The prefix as DOS builds it, for the tools that read on past the end of the segment;
    // each engine lays it out again for the PC it runs on (loadProgram).
    writeProgramPrefix(segment, usualProgramSegment);
    const auto image = file.subspan(layout::headerSize);
    // The size checked above keeps the image and the text inside the segment.
    SELFDOC_INVARIANT(layout::imageStart + image.size() <= layout::segmentSize);
    SELFDOC_INVARIANT(entryCount >= 1);
    // Copies the viewer image, text and LineTable in one run, so every byte lands at its load
    // address.
    std::copy(image.begin(), image.end(), segment.from(layout::imageStart).begin());
    // The viewer runs on our own image alone, whatever the file's image holds: a foreign key
    // table, prompt or filled-in field must not steer it.
    package.foreignImage_ = compareWithOwnImage(image.first<layout::imageSize>());
    // Must follow the copy, which would otherwise put the file's image back over ours. The
    // comparison above reads the file's bytes, not the segment, so it still sees the foreign
    // image.
    installOwnViewerImage(segment);
    // Kept apart because the segment has no place for it: the image was copied from behind the
    // header.
    std::copy(header.begin(), header.end(), package.mzHeader_.begin());
    package.textLength_ = textLength;
    package.entryCount_ = entryCount;
    package.lineTableAddress_ = lineTableAddress;
    package.fileSize_ = size;
    return package;
}

}  // namespace selfdoc
