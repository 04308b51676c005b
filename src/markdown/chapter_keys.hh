#pragma once
// The chapters of a Markdown document and the keys that open them: a contents page first, the
// first ten chapters on F1 to F10, the next on letter keys, each entry naming its key. A
// chapter's key pressed again from inside the chapter leads back to the contents.
//
// F1 to F10 jump to the next label of their digit after the top line, round to the start. A
// chapter's heading holds its label, and the blank line that ends the chapter holds a second
// one, placed past the columns the sideways keys reach and followed by "~/T": from inside the
// chapter that label comes next, and drawing it takes the view to the top, the contents; it is
// never drawn otherwise. The function keys that open no chapter have their labels there too,
// in the last such line, and so lead to the contents from anywhere. A letter key finds the next line after the top line
// that holds its target, round to the start: a mark of colour codes that nothing else writes, which stands in the
// chapter's heading line and in the contents page's first line. From the contents, or from before the chapter, it finds
// the chapter; from inside the chapter (or after it) it comes round to the contents.

#include <cstddef>
#include <string>
#include <vector>

#include "markdown/block_writer.hh"
#include "markdown/markdown_options.hh"

namespace selfdoc {

struct Chapter {
    std::size_t heading = 0;  // in WrittenBlocks::headings
    int depth = 0;            // 0 for the upper of the two levels, 1 for the lower
    char key = 0;             // '1' to '9' and '0' for F1 to F10, a capital letter, or 0 for none
};

// Letters a chapter may take: every letter but those of the viewer's own keys (T, F, C, N, S,
// U and Q), which a hotkey would take away from it.
inline constexpr std::string_view chapterLetters = "ABDEGHIJKLMOPRVWXYZ";

// The chapters: the headings of the two highest levels used, leaving out a first heading that
// is alone on the highest level (the document's title).
std::vector<Chapter> chaptersOf(const std::vector<HeadingPlace>& headings);

// The document's lines with the contents page in front, padded to a page, and the chapters'
// labels, marks and key definitions in place.
// `headingLines` gets the line each chapter's heading stands on.
std::vector<DocumentLine> withContents(const WrittenBlocks& written, const std::vector<Chapter>& chapters,
                                       const std::vector<std::uint8_t>& title, const MarkdownOptions& options,
                                       std::vector<std::size_t>& headingLines);

}  // namespace selfdoc
