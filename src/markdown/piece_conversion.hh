#pragma once
// The characters of a Markdown text, piece by piece, through the one conversion into code page
// 437, with what it changed counted over the whole text so that it can be said once.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text_conversion.hh"

namespace selfdoc {

class PieceConversion {
public:
    explicit PieceConversion(const TextOptions& options);

    // The code page 437 bytes of a piece of the text (UTF-8, no line ends), tabs expanded as from
    // column 0; `line` and `column` (from 1) say where in the Markdown text it stands, for a
    // character that is refused.
    std::vector<std::uint8_t> convert(std::string_view utf8, std::size_t line, std::size_t column);

    // What conversion changed, summed: counts, every refused character with its place in the
    // Markdown text, and why ICU could not be used when it was needed.
    const ConvertedText& summary() const { return summary_; }

private:
    TextOptions options_;
    ConvertedText summary_;
};

}  // namespace selfdoc
