#pragma once
// The blocks of a Markdown text written as lines of cells: paragraphs and list items wrapped
// with hanging indents, quotes behind a bar, code unwrapped, tables boxed, headings in the
// colour of their level, each section's link notes after it.

#include <cmark-gfm.h>

#include <cstddef>
#include <string>
#include <vector>

#include "markdown/inline_text.hh"
#include "markdown/markdown_options.hh"
#include "markdown/piece_conversion.hh"
#include "markdown/styled_text.hh"

namespace selfdoc {

// A heading that stands at the top level of the text, by the lines it took.
struct HeadingPlace {
    std::size_t first = 0;  // its first line
    std::size_t last = 0;   // its last line, the rule beneath it included
    int level = 1;
    std::string name;                     // its text alone, UTF-8
    std::vector<std::uint8_t> shownName;  // the same in code page 437
};

// Columns past which a line of code goes on in a line of its own, marked: what the sideways
// keys reach, with the margin and a few cells of indent to spare.
inline constexpr std::size_t codeFoldWidth = 1000;

struct WrittenBlocks {
    std::vector<DocumentLine> lines;
    std::vector<HeadingPlace> headings;
    // Where a slide may begin: the line of a top-level heading or the line after a thematic break.
    std::vector<std::size_t> slideStarts;
};

// Writes the document node's blocks. With slides, a thematic break draws nothing: it only
// starts a slide; so does every heading of `slideLevel`.
WrittenBlocks writeBlocks(cmark_node* document, const MarkdownOptions& options, PieceConversion& conversion,
                          int slideLevel);

}  // namespace selfdoc
