#include "markdown/markdown_document.hh"

#include <algorithm>
#include <cctype>

#include "markdown/block_writer.hh"
#include "markdown/chapter_keys.hh"
#include "markdown/markdown_tree.hh"
#include "markdown/slides.hh"
#include "markdown/styled_text.hh"
#include "package/packer.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

// The level of the text's highest top-level heading, which starts a slide; 1 without any.
int topHeadingLevel(cmark_node* document) {
    int level = 7;
    for (cmark_node* node = cmark_node_first_child(document); node; node = cmark_node_next(node)) {
        if (cmark_node_get_type(node) == CMARK_NODE_HEADING)
            level = std::min(level, cmark_node_get_heading_level(node));
    }
    return level == 7 ? 1 : level;
}

std::vector<std::uint8_t> titleOf(const WrittenBlocks& written, const MarkdownOptions& options,
                                  PieceConversion& conversion) {
    constexpr std::size_t titleWidth = 80;
    std::vector<std::uint8_t> title;
    if (options.title) {
        title = conversion.convert(*options.title, 1, 1);
    } else if (!written.headings.empty()) {
        title = written.headings[0].shownName;
    }
    if (title.size() > titleWidth) title.resize(titleWidth);
    return title;
}

// How many lines the first part holds when the text takes more than one document; all otherwise.
std::size_t linesInFirstPart(const std::vector<DocumentLine>& lines) {
    const std::string markup = markupOf(lines);
    const auto stored = withCrLfLineEnds({reinterpret_cast<const std::uint8_t*>(markup.data()), markup.size()});
    const auto cut = cutIntoParts(stored);
    const auto* parts = std::get_if<std::vector<std::span<const std::uint8_t>>>(&cut);
    if (!parts || parts->size() < 2) return lines.size();
    return static_cast<std::size_t>(std::count(parts->front().begin(), parts->front().end(), '\n'));
}

// The document with its contents page. A chapter's keys reach only the part they stand in, so
// the chapters after the first part keep no key (the contents page says F finds them).
std::vector<DocumentLine> withChapters(const WrittenBlocks& written, std::vector<Chapter> chapters,
                                       const std::vector<std::uint8_t>& title, const MarkdownOptions& options) {
    std::vector<std::size_t> headingLines;
    std::vector<DocumentLine> lines = withContents(written, chapters, title, options, headingLines);
    // Taking keys away only shortens the first part, so the chapters left out stay out.
    for (int round = 0; round < 4; ++round) {
        const std::size_t first = linesInFirstPart(lines);
        bool changed = false;
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            if (chapters[c].key != 0 && headingLines[c] >= first) {
                chapters[c].key = 0;
                changed = true;
            }
        }
        if (!changed) break;
        lines = withContents(written, chapters, title, options, headingLines);
    }
    return lines;
}

}  // namespace

MarkdownDocument writeMarkdownDocument(std::span<const std::uint8_t> markdown, const MarkdownOptions& options) {
    const std::string_view text(reinterpret_cast<const char*>(markdown.data()), markdown.size());
    const MarkdownTree tree = readMarkdown(text);
    PieceConversion conversion(options.text);
    const WrittenBlocks written = writeBlocks(tree.get(), options, conversion, topHeadingLevel(tree.get()));
    MarkdownDocument document;
    document.title = titleOf(written, options, conversion);
    std::vector<DocumentLine> lines;
    if (options.slides) {
        lines = asSlides(written, options.autoSeconds);
    } else if (const auto chapters = chaptersOf(written.headings); !chapters.empty()) {
        lines = withChapters(written, chapters, document.title, options);
    } else {
        lines = written.lines;
    }
    const std::string markup = markupOf(lines);
    document.text.assign(markup.begin(), markup.end());
    document.conversion = conversion.summary();
    return document;
}

bool hasMarkdownName(std::string_view path) {
    // A compressed Markdown text (README.md.gz, as Debian installs many) is Markdown too.
    for (const std::string_view compressed : {".gz", ".bz2", ".xz"}) {
        if (path.ends_with(compressed)) {
            path.remove_suffix(compressed.size());
            break;
        }
    }
    const auto endsWith = [&](std::string_view suffix) {
        if (path.size() < suffix.size()) return false;
        return std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return endsWith(".md") || endsWith(".markdown");
}

}  // namespace selfdoc
