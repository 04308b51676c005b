#pragma once
// A Markdown text written as a document in the viewer's markup: the text's characters drawn
// as they are (never markup), its structure drawn in colours, indents and box lines, with a
// contents page whose chapters open on F1 to F10 and letter keys, or as slides.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "markdown/markdown_options.hh"
#include "text/text_conversion.hh"

namespace selfdoc {

struct MarkdownDocument {
    // The document's text in code page 437 with its markup, lines ended by LF.
    std::vector<std::uint8_t> text;
    // The title bar's text in code page 437: --title, else the first heading; empty without either.
    std::vector<std::uint8_t> title;
    // What converting the characters changed, with the Markdown text's lines in messages.
    ConvertedText conversion;
};

MarkdownDocument writeMarkdownDocument(std::span<const std::uint8_t> markdown, const MarkdownOptions& options);

// Whether a file's name says it holds Markdown: it ends in ".md" or ".markdown", in any case,
// or in that and ".gz", ".bz2" or ".xz".
bool hasMarkdownName(std::string_view path);

}  // namespace selfdoc
