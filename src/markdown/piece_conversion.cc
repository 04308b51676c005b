/*
 * Converts pieces of text one by one under the same options and adds what each changed to one
 * running summary, moving places found within a piece to their places in the whole text.
 */
#include "markdown/piece_conversion.hh"

#include <algorithm>

namespace selfdoc {

PieceConversion::PieceConversion(const TextOptions& options) : options_(options) {
    // The pieces are text, never markup: the writer escapes every tilde itself, and overstrike
    // has no place in Markdown.
    options_.markup = false;
    options_.overstrike = Overstrike::strip;
}

std::vector<std::uint8_t> PieceConversion::convert(std::string_view utf8, std::size_t line, std::size_t column) {
    // Printable ASCII is the same in both encodings and skips the conversion; a tab falls outside
    // the range, as it has to be expanded.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F;
    });
    if (ascii) return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    ConvertedText converted = convertText({bytes, utf8.size()}, options_);
    summary_.transliterated += converted.transliterated;
    summary_.replaced += converted.replaced;
    if (converted.transliterationUnavailable && !summary_.transliterationUnavailable) {
        summary_.transliterationUnavailable = converted.transliterationUnavailable;
    }
    if (converted.notUtf8 && !summary_.notUtf8) {
        summary_.notUtf8 = NotUtf8{line, converted.notUtf8->byteInLine + column - 1, converted.notUtf8->byte};
    }
    for (Unmappable bad : converted.unmappable) {
        bad.line += line - 1;
        // Only the piece's first line starts at `column`: column 3 of a piece that stands at
        // column 5 becomes 3 + 5 - 1 = 7.
        if (bad.line == line) bad.column += column - 1;
        summary_.unmappable.push_back(bad);
    }
    return std::move(converted.bytes);
}

}  // namespace selfdoc
