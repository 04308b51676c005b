// The file reader on any bytes, and the packer's round trip through it.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_targets.hh"
#include "package/packer.hh"
#include "package/viewer_image.hh"

namespace selfdoc::fuzz {
namespace {

// Digits come off the low end and go in at the front: 0x19FD yields D, F, 9, then 1. The do-while
// runs once even for 0, so that gives "0x0" and not a bare "0x".
std::string hex(std::uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

// Every invariant of an accepted file, checked from the file's bytes and the package alike.
void checkPackage(const DocumentPackage& package, std::span<const std::uint8_t> file) {
    const std::uint32_t textLength = package.textLength();
    const std::uint32_t entryCount = package.entryCount();
    check(file.size() <= layout::maxFileSize, "a file larger than the segment was accepted");
    // Each LineTable entry takes two bytes. The steps below index the file and cut it up without
    // asking its size again, so they lean on this equation.
    check(file.size() == layout::fileSizeWithoutText + textLength + 2 * entryCount,
          "the file size does not match textLength and entryCount");
    check(package.fileSize() == file.size(), "fileSize() is not the file's size");
    check(file[0] == 'M' && file[1] == 'Z', "a file without the MZ signature was accepted");
    check(std::equal(file.begin(), file.begin() + layout::headerSize, package.mzHeader().begin()),
          "mzHeader() is not the file's first 64 bytes");
    check(package.lineTableAddress() == layout::textStart + textLength, "lineTableAddress is not 0x19FD + textLength");
    // The last check of this function reads entry entryCount - 1, which for 0 would wrap round to
    // 65535.
    check(entryCount >= 1, "an empty LineTable was accepted");

    const auto segment = package.segment().all();
    // With the header gone, load address A is at image[A - 0x0100]: the text, loaded at 0x19FD,
    // begins at image offset 0x18FD.
    const auto image = file.subspan(layout::headerSize);
    // Our own image at 0x0100 but for the title and the DocumentHeader, then the file's text
    // and LineTable; the file's image counted byte by byte where it differs from ours.
    const auto own = viewerImage();
    std::uint32_t differing = 0;
    for (std::uint32_t at = layout::imageStart; at < layout::textStart; ++at) {
        const bool perDocument = (at >= layout::titleBar && at < layout::titleBar + layout::titleWidth) ||
                                 (at >= layout::documentHeader && at < layout::documentHeader + 6);
        const std::uint8_t fileByte = image[at - layout::imageStart];
        const std::uint8_t ownByte = own[at - layout::imageStart];
        // Title and DocumentHeader stay out of the count, as they may differ from ours in any
        // file. The count owes nothing to foreignImage(), whose item sums are compared with it
        // afterwards.
        if (!perDocument && fileByte != ownByte) ++differing;
        if (segment[at] != (perDocument ? fileByte : ownByte)) {
            checkFailed("the segment at " + hex(at) + " holds neither our image nor the file's per-document field");
        }
    }
    std::uint32_t reported = 0;
    for (const ImageItemDifference& item : package.foreignImage()) {
        check(item.bytes > 0, "an item without a differing byte is reported");
        reported += item.bytes;
    }
    check(reported == differing, "the bytes reported as foreign are not the bytes that differ from our image");
    check(std::equal(image.begin() + (layout::textStart - layout::imageStart), image.end(),
                     segment.begin() + layout::textStart),
          "the segment does not hold the file's text and LineTable at 0x19FD");
    check(std::all_of(segment.begin() + layout::imageStart + image.size(), segment.end(),
                      [](std::uint8_t b) { return b == 0; }),
          "the segment is not zero behind the package");

    const auto text = package.text();
    // The pointer is compared too: text() must be a view into the segment, and an equal copy
    // elsewhere fails.
    check(text.size() == textLength && text.data() == segment.data() + layout::textStart,
          "text() is not the textLength bytes at 0x19FD");
    check(text.empty() || text.back() == '\n', "an accepted text does not end with LF");
    check(package.lineStart(0) == layout::textStart, "LineTable entry 0 is not the start of the text");
    // A text of n lines has n + 1 entries: "a" CR LF "b" CR LF has 0x19FD, 0x1A00 and 0x1A03. An
    // empty text has the single entry 0x19FD, so the loop does not run.
    for (std::uint32_t k = 1; k < entryCount; ++k) {
        const std::uint32_t start = package.lineStart(static_cast<std::uint16_t>(k));
        const std::uint32_t previous = package.lineStart(static_cast<std::uint16_t>(k - 1));
        // Strict order rules out an empty line, on which line.back() would be undefined, and the
        // upper bound keeps the subspan inside the text. Both must hold before the line is cut
        // out.
        if (start <= previous || start > layout::textStart + textLength) {
            checkFailed("LineTable entry " + std::to_string(k) + " (" + hex(start) +
                        ") is out of order or outside the text");
        }
        const auto line = text.subspan(previous - layout::textStart, start - previous);
        // Counting as well as looking at the last byte catches two lines run together under one
        // entry, where the last byte is an LF all the same.
        if (std::count(line.begin(), line.end(), '\n') != 1 || line.back() != '\n') {
            checkFailed("line " + std::to_string(k - 1) + " does not end at its only LF");
        }
    }
    check(package.lineStart(static_cast<std::uint16_t>(entryCount - 1)) == layout::textStart + textLength,
          "the last LineTable entry is not the end of the text");
}

void checkRefusal(const PackageError& error) {
    check(!error.message.empty(), "a file was refused without a message");
    // The message is put together only once the rule is broken, which spares building a string for
    // every good input.
    if (std::any_of(error.message.begin(), error.message.end(), [](char c) { return c == '\n' || c == '\0'; })) {
        checkFailed("a refusal message is not one line: " + error.message);
    }
}

// The title the packer gets: the input's first line, cut to the 80 cells of the bar.
std::span<const std::uint8_t> titleOf(std::span<const std::uint8_t> input) {
    // Without an LF the whole input is the first line. Only LF ends it, so a CR before it stays in
    // the title: "Hi" CR LF gives three bytes.
    const auto lineEnd = std::find(input.begin(), input.end(), std::uint8_t{'\n'});
    return input.first(std::min<std::size_t>(static_cast<std::size_t>(lineEnd - input.begin()), layout::titleWidth));
}

void checkRoundTrip(std::span<const std::uint8_t> input) {
    const std::vector<std::uint8_t> stored = withCrLfLineEnds(input);
    const auto lineEnds = static_cast<std::uint32_t>(std::count(stored.begin(), stored.end(), '\n'));
    // The sum is made here without asking the packer. "a" LF "b" is stored as 6 bytes with 2 line
    // ends; the table has one entry more than that, 3 entries of 2 bytes, so 12 bytes are needed.
    const bool fits = stored.size() + 2 * (lineEnds + 1) <= layout::maxTextAndTable;
    const auto title = titleOf(input);

    auto packed = packDocument(input, title);
    check(std::holds_alternative<std::vector<std::uint8_t>>(packed) == fits,
          fits ? "a text that fits the segment was not packed" : "a text too large for the segment was packed");
    if (!fits) return;
    const auto& file = std::get<std::vector<std::uint8_t>>(packed);
    auto read = DocumentPackage::read(file);
    if (const auto* error = std::get_if<PackageError>(&read)) {
        checkFailed("a packed file is refused: " + error->message);
    }
    const DocumentPackage& package = std::get<DocumentPackage>(read);
    checkPackage(package, file);
    check(std::ranges::equal(package.text(), stored), "the packed text is not the text with CR LF line ends");
    check(stored.empty() || (stored.size() >= 2 && stored[stored.size() - 2] == '\r'),
          "the packed text does not end with CR LF");

    const auto bar = package.title();
    // Halving rounds down, so an odd rest leaves the extra cell on the right: 5 characters take
    // columns 37 to 41, with 38 cells behind them. titleOf has cut the title to 80, so the
    // subtraction cannot wrap.
    const std::size_t column = (layout::titleWidth - title.size()) / 2;
    for (std::size_t c = 0; c < layout::titleWidth; ++c) {
        const bool inTitle = c >= column && c < column + title.size();
        const std::uint8_t expected = inTitle ? title[c - column] : 0;
        if (bar[c] != expected) {
            checkFailed("the title is not centred with NUL around it, at column " + std::to_string(c));
        }
    }
}

}  // namespace

void packageReaderTarget(std::span<const std::uint8_t> input) {
    auto read = DocumentPackage::read(input);
    if (const auto* error = std::get_if<PackageError>(&read)) {
        checkRefusal(*error);
    } else {
        checkPackage(std::get<DocumentPackage>(read), input);
    }
    // Runs whatever the reader said, with the same bytes now taken as a document's text: what is
    // refused as a file is still a text to pack.
    checkRoundTrip(input);
}

}  // namespace selfdoc::fuzz
