#pragma once
// How a Markdown text is written as a document: the width its paragraphs wrap at, slides, and
// the conversion of its characters into code page 437.

#include <optional>
#include <string>

#include "text/text_conversion.hh"

namespace selfdoc {

struct MarkdownOptions {
    // Columns of text a line holds (lists and quotes indent within them), after a margin of one.
    unsigned wrap = 78;
    // Each thematic break or top-level heading starts a page of its own.
    bool slides = false;
    // With slides: a slide show that scrolls by itself, about this many seconds a slide.
    std::optional<unsigned> autoSeconds;
    // The title bar's text; the first heading when none is given.
    std::optional<std::string> title;
    // How the text's characters come into code page 437 (its markup setting is not used: a
    // Markdown text's characters are never markup).
    TextOptions text;
};

// The widths --wrap takes: narrow enough for a list inside a quote, and within the viewer's reach.
inline constexpr unsigned minimumWrap = 20;
inline constexpr unsigned maximumWrap = 1000;

}  // namespace selfdoc
