#pragma once
// Joins the viewer image and a document text into a self-displaying file.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "package/document_package.hh"

namespace selfdoc {

// `text` and `title` are code page 437 bytes. Every line of the text is made to end with
// CR LF: LF, CR LF and CR alone each end a line (in any mix), and a last line without an end
// gets CR LF. The title (at most 80 bytes) is
// centred in the title bar. Refused when the title is longer or the result does not fit the
// one 64 KB segment.
std::variant<std::vector<std::uint8_t>, PackageError> packDocument(std::span<const std::uint8_t> text,
                                                                   std::span<const std::uint8_t> title);

// The text with every line ended by CR LF, as packDocument stores it.
std::vector<std::uint8_t> withCrLfLineEnds(std::span<const std::uint8_t> text);
// The same, added to the end of `out`.
void appendWithCrLfLineEnds(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> text);

}  // namespace selfdoc
