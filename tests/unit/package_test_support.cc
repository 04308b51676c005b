/*
 * Builds the input files for tests of reading packed documents: a packed base file, a table of
 * ways to break it, and a file whose text is laid in byte for byte. A breakage is a function that
 * edits the bytes in place, and the message beside it is worked out for the base, which has 17
 * bytes of text and 4 LineTable entries, 6486 bytes in all. A change to the base text therefore
 * changes offsets, sizes and messages throughout the table. Cases aimed at a later check first
 * make the sizes agree again, because otherwise a size message would come before the one they
 * want.
 */
#include "package_test_support.hh"

#include <algorithm>
#include <utility>
#include <variant>

#include "package/mz_header.hh"
#include "package/packer.hh"

namespace selfdoc::fixtures {
namespace {

// Offsets count from the start of the file, but the words stored in it are addresses, 0xC0 higher:
// the text starts at offset 0x193D and at address 0x19FD.
constexpr std::size_t documentHeader = 0x13AC;  // file offsets
// Holds for the base text alone, since the table follows the text: 6461 + 17 = 6478, or 0x194E.
constexpr std::size_t lineTable = 0x194E;

// The MZ size fields for the file's present size, worked out here on their own.
void fixSizeFields(Bytes& file) {
    const std::size_t size = file.size();
    // 6486 bytes give 342 here; a size that is a multiple of 512 gives 0.
    setWord(file, 0x02, static_cast<std::uint16_t>(size % 512));
    // Rounded up, so a part page counts as one: 6486 bytes take 13 pages.
    setWord(file, 0x04, static_cast<std::uint16_t>((size + 511) / 512));
    // Counted in 16-byte paragraphs, with the image (the file less its 64-byte header) rounded up:
    // 6486 bytes give 4096 - 16 - 402 = 3678, or 0x0E5E. The subtraction is unsigned, so the file
    // must have at least 64 bytes.
    setWord(file, 0x0A, static_cast<std::uint16_t>(0x1000 - 0x10 - (size - 64 + 15) / 16));
}

// Consistent sizes and addresses for another textLength and entryCount over the same bytes.
void relayout(Bytes& file, std::uint16_t textLength, std::uint16_t entryCount) {
    setWord(file, documentHeader, textLength);
    setWord(file, documentHeader + 2, entryCount);
    setWord(file, documentHeader + 4, static_cast<std::uint16_t>(0x19FD + textLength));
    // Must come before fixSizeFields, which reads the new size. Growing adds zero bytes at the
    // end: 17 and 5 make 6488 bytes, with a fifth entry of 0.
    file.resize(6461u + textLength + 2u * entryCount);
    fixSizeFields(file);
}

std::function<void(Bytes&)> resizeTo(std::size_t size) {
    // Captured by value, because the function is called after resizeTo has returned.
    return [size](Bytes& file) { file.resize(size); };
}

std::function<void(Bytes&)> wordAtOffset(std::size_t offset, std::uint16_t value) {
    return [offset, value](Bytes& file) { setWord(file, offset, value); };
}

}  // namespace

Bytes brokenFilesBase() {
    auto packed = packDocument(bytesOf("one\r\ntwo\r\nthree\r\n"), bytesOf("T"));
    // Throws std::bad_variant_access if packing gave an error instead of a file.
    return std::get<Bytes>(std::move(packed));
}

// The expected messages also fix the order of the checks. A cut file keeps its old MZ fields, so
// from 6463 bytes up the mismatch with the header is what gets reported, until fixSizeFields
// removes it.
std::vector<BrokenFile> brokenFiles() {
    // Starts with the plural " bytes", so the case of 1 byte spells out its whole message. The
    // least size is 6461 + 0 of text + 2 for one entry.
    const std::string tooShort = " bytes; a self-displaying file has at least 6463";
    return {
        {"Empty", resizeTo(0), "the file is empty (0 bytes)"},
        {"OneByte", resizeTo(1), "too short: 1 byte; a self-displaying file has at least 6463"},
        {"HeaderOnly", resizeTo(64), "too short: 64" + tooShort},
        {"CutBeforeTitle", resizeTo(0x126A), "too short: 4714" + tooShort},
        {"CutBeforeDocumentHeader", resizeTo(0x13AC), "too short: 5036" + tooShort},
        {"CutBeforeText", resizeTo(0x193D), "too short: 6461" + tooShort},
        {"OneByteShortOfEmptyDocument", resizeTo(6462), "too short: 6462" + tooShort},
        {"CutInsideText", resizeTo(6471),
         "the MZ header gives 342 (0x0156) bytes in the last page, but a file of 6471 bytes has 327 (0x0147)"},
        {"CutInsideLineTable", resizeTo(6485),
         "the MZ header gives 342 (0x0156) bytes in the last page, but a file of 6485 bytes has 341 (0x0155)"},
        {"LineTableCutAwaySizeFieldsFixed",
         [](Bytes& file) {
             // Ends the file right after the text (6461 + 17), with the whole table gone.
             file.resize(6478);
             fixSizeFields(file);
         },
         "the file has 6478 bytes, but textLength 17 and entryCount 4 make 6486 "
         "(6461 + textLength + 2 * entryCount)"},
        {"ByteAppendedSizeFieldsFixed",
         [](Bytes& file) {
             file.push_back(0);
             fixSizeFields(file);
         },
         "the file has 6487 bytes, but textLength 17 and entryCount 4 make 6486 "
         "(6461 + textLength + 2 * entryCount)"},
        {"OverSegment", resizeTo(65345),
         "too large: 65345 bytes; a self-displaying file has at most 65344 (one 64 KB segment)"},
        {"WrongSignature",
         [](Bytes& file) {
             file[0] = 'Z';
             file[1] = 'M';
         },
         "no \"MZ\" signature: the file starts with the bytes 5A 4D (hex)"},
        {"LyingLastPage", wordAtOffset(0x02, 0),
         "the MZ header gives 0 (0x0000) bytes in the last page, but a file of 6486 bytes has 342 (0x0156)"},
        {"LyingPageCount", wordAtOffset(0x04, 14),
         "the MZ header gives 14 (0x000E) pages, but a file of 6486 bytes takes 13 (0x000D)"},
        {"LyingMinimumExtra", wordAtOffset(0x0A, 0x0E5F),
         "the MZ header asks for 0x0E5F extra paragraphs at least, but an image of 6422 bytes needs 0x0E5E "
         "to fill the 64 KB segment"},
        {"HeaderSizeNotFourParagraphs", wordAtOffset(0x08, 2),
         "the MZ header size is 2 paragraphs; it must be 4 (64 bytes)"},
        {"Relocations", wordAtOffset(0x06, 1), "the MZ header has a relocation count of 1; it must be 0"},
        {"OverSegmentLimit", wordAtOffset(documentHeader, 60000),
         "textLength 60000 and entryCount 4 need 60008 bytes; at most 58883 fit in the segment"},
        {"WrongLineTableAddress", wordAtOffset(documentHeader + 4, 0x1A0F),
         "lineTableAddress is 0x1A0F; it must be 0x1A0E (0x19FD + textLength 17)"},
        {"NoEntries", [](Bytes& file) { relayout(file, 17, 0); }, "entryCount is 0; a LineTable has at least 1 entry"},
        {"EntryCountBeyondLines", [](Bytes& file) { relayout(file, 17, 5); },
         "entryCount is 5, but the text has 3 LF bytes, so it must be 4"},
        {"LastLineWithoutEnd", [](Bytes& file) { relayout(file, 16, 3); },
         "the text does not end with a line end: its last byte is not LF"},
        {"FirstEntryWrong", wordAtOffset(lineTable, 0x19FE), "LineTable entry 0 is 0x19FE; line 0 starts at 0x19FD"},
        {"EntryIntoHeader", wordAtOffset(lineTable + 2, 0x146C),
         "LineTable entry 1 is 0x146C, outside the text (0x19FD to 0x1A0E); line 1 starts at 0x1A02"},
        {"EntriesOutOfOrder",
         [](Bytes& file) {
             // Entries 1 and 2 swapped. Both addresses lie inside the text, so a range check alone
             // would accept them.
             setWord(file, lineTable + 2, 0x1A07);
             setWord(file, lineTable + 4, 0x1A02);
         },
         "LineTable entry 1 is 0x1A07; line 1 starts at 0x1A02"},
        {"LastEntryPastText", wordAtOffset(lineTable + 6, 0x1A10),
         "LineTable entry 3 is 0x1A10, outside the text (0x19FD to 0x1A0E); the end of the text is 0x1A0E"},
    };
}

Bytes fileWithRawText(const std::string& text) {
    // An empty document supplies everything that comes before the text; its title is the two
    // letters "LF".
    const Bytes empty = std::get<Bytes>(packDocument(Bytes{}, Bytes{'L', 'F'}));
    // The table has one entry more than the text has LF bytes, and an empty text still gets one.
    // "a\nb\n" gives textStart, textStart + 2 and textStart + 4, the last being the end of the
    // text.
    std::vector<std::uint16_t> table{layout::textStart};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') table.push_back(static_cast<std::uint16_t>(layout::textStart + i + 1));
    }
    const std::size_t size = layout::fileSizeWithoutText + text.size() + 2 * table.size();
    Bytes file(size);
    // Brings along the MZ and document headers of the empty file, so both are written anew below,
    // after this copy.
    std::copy_n(empty.begin(), layout::fileSizeWithoutText, file.begin());
    std::copy(text.begin(), text.end(), file.begin() + layout::fileSizeWithoutText);
    for (std::size_t k = 0; k < table.size(); ++k)
        setWord(file, layout::fileSizeWithoutText + text.size() + 2 * k, table[k]);
    mz::writeHeader(std::span(file).first<layout::headerSize>(), static_cast<std::uint32_t>(size));
    // The layout constant is an address; taking off the load bias gives the offset in the file.
    const std::size_t header = layout::documentHeader - layout::loadBias;
    setWord(file, header, static_cast<std::uint16_t>(text.size()));
    setWord(file, header + 2, static_cast<std::uint16_t>(table.size()));
    setWord(file, header + 4, static_cast<std::uint16_t>(layout::textStart + text.size()));
    return file;
}

}  // namespace selfdoc::fixtures
