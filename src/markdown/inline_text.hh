#pragma once
// The inline content of a paragraph, heading or table cell as cells: emphasis, strong, code
// spans and strikethrough in their colours, links as their text with a numbered note, images
// as their alt text in brackets, raw HTML tags dropped (a <br> breaks the line).

#include <cmark-gfm.h>

#include <string>
#include <vector>

#include "markdown/piece_conversion.hh"
#include "markdown/styled_text.hh"

namespace selfdoc {

// The addresses of a section's links, numbered from 1 across the whole document, listed at
// the end of the section they stand in.
struct LinkNotes {
    std::size_t next = 1;                                     // the number the next link takes
    std::vector<std::pair<std::size_t, std::string>> listed;  // this section's, not yet written
};

struct InlineStyle {
    std::uint8_t base = markdownColour::normal;  // the attribute of plain text
    bool plain = false;                          // one attribute for everything (headings)
};

// The children of `block` as cells; a link with an address other than its own text takes
// the next note number, and its address joins `notes`.
Cells inlineCells(cmark_node* block, const InlineStyle& style, PieceConversion& conversion, LinkNotes& notes);

// The children's text alone, as the title bar and the contents page name a heading.
std::string plainTextOf(cmark_node* block);

}  // namespace selfdoc
