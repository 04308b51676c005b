#pragma once
// The attached document of a self-displaying file: read from the file's bytes by its layout,
// checked against every invariant of that layout, and held as the loaded 64 KB segment. The
// viewer image in the segment is always our own: of the file's image only the title and the
// DocumentHeader are kept.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/invariant.hh"
#include "package/segment.hh"
#include "package/viewer_image.hh"

namespace selfdoc {

// Why a file is not a self-displaying document: one clear sentence naming the figure.
struct PackageError {
    std::string message;
};

class DocumentPackage {
public:
    using Address = layout::Address;

    // Reads and checks a whole file. Never reads outside `file`, whatever its bytes.
    static std::variant<DocumentPackage, PackageError> read(std::span<const std::uint8_t> file);

    // Number of LineTable entries: lines + 1. Lines are 0 to entryCount() - 2.
    std::uint16_t entryCount() const { return entryCount_; }
    // Load address of the first byte of line k; k = entryCount() - 1 gives the end of the text.
    // Reads the LineTable word where it lies (k is taken modulo 16 bits, as the PC does).
    Address lineStart(std::uint16_t k) const {
        SELFDOC_INVARIANT(k < entryCount_);
        return segment_->word(static_cast<Address>(lineTableAddress_ + 2 * k));
    }
    Address textStart() const { return layout::textStart; }
    std::uint16_t textLength() const { return textLength_; }
    Address lineTableAddress() const { return lineTableAddress_; }
    // The 80 title bytes as stored (centred title, NUL elsewhere).
    std::span<const std::uint8_t> title() const { return segment_->from(layout::titleBar).first(layout::titleWidth); }
    // The text exactly as stored.
    std::span<const std::uint8_t> text() const { return segment_->from(layout::textStart).first(textLength_); }

    // The loaded segment: our own viewer image with the file's title and DocumentHeader, then
    // the file's text and LineTable. The viewer reads its initial state from the image in it
    // and only ever changes the hidden message there; the text and the LineTable never change.
    const Segment& segment() const { return *segment_; }
    Segment& segment() { return *segment_; }

    // File size and the MZ fields, for `selfdoc info`.
    std::uint32_t fileSize() const { return fileSize_; }
    // The 64-byte MZ header as stored; DOS does not load it, so it is not in the segment.
    std::span<const std::uint8_t, layout::headerSize> mzHeader() const { return mzHeader_; }
    // Where the file's own viewer image differed from ours outside the per-document fields;
    // empty for a file we made. Only `info` looks at it: the segment holds our image.
    const std::vector<ImageItemDifference>& foreignImage() const { return foreignImage_; }

private:
    DocumentPackage() = default;
    std::unique_ptr<Segment> segment_;
    std::uint16_t textLength_ = 0;
    std::uint16_t entryCount_ = 0;
    Address lineTableAddress_ = 0;
    std::uint32_t fileSize_ = 0;
    std::array<std::uint8_t, layout::headerSize> mzHeader_{};
    std::vector<ImageItemDifference> foreignImage_;
};

}  // namespace selfdoc
