/*
 * Walks a cmark-gfm tree and turns its blocks into lines of coloured cells, noting top-level
 * headings and slide starts as indexes into those lines. blocks() and block() call each other down
 * the tree and pass an Indent along; line() spends its first part on the first line written and
 * puts the rest in its place. Inline text goes through inlineCells with the shared notes_, which
 * writeNotes() lists and empties before a top-level heading, at a slide break and at the end.
 * Notes add lines, so they have to be written before an index is taken from written_.lines.size().
 */
#include "markdown/block_writer.hh"

#include <cmark-gfm-core-extensions.h>

#include <algorithm>

#include "markdown/html_text.hh"
#include "markdown/markdown_tree.hh"
#include "markdown/table_layout.hh"
#include "markdown/word_wrap.hh"

namespace selfdoc {
namespace {

// Nesting deeper than this is written as its text alone, at the same indent.
constexpr int deepestNesting = 40;
// The narrowest a nested block's text becomes, however deep its indent.
constexpr std::size_t narrowestText = 20;

namespace glyph {
inline constexpr std::uint8_t quoteBar = 0xB3, rule = 0xC4, doubleRule = 0xCD, fold = 0xAF;
// Bullets by the depth of the list: a bullet, a small dot, a small square.
inline constexpr std::uint8_t bullets[] = {0x07, 0xF9, 0xFE};
}  // namespace glyph

// The cells in front of a block's lines: the first line's (a list item's marker), then the rest's.
struct Indent {
    Cells first;
    Cells rest;
};

Cells blanks(std::size_t count) { return Cells(count, Cell{}); }

// Levels 4 and deeper share one colour.
std::uint8_t headingColour(int level) {
    using namespace markdownColour;
    return level <= 1 ? heading1 : level == 2 ? heading2 : level == 3 ? heading3 : heading4;
}

class BlockWriter {
public:
    BlockWriter(const MarkdownOptions& options, PieceConversion& conversion, int slideLevel)
        : options_(options), conversion_(conversion), slideLevel_(slideLevel) {}

    void blocks(cmark_node* parent, Indent indent, int depth, bool tight);
    WrittenBlocks finish() {
        writeNotes(Indent{blanks(1), blanks(1)});
        // Moves the result out, so the writer is spent after this call.
        return std::move(written_);
    }

private:
    void block(cmark_node* node, Indent& indent, int depth);
    void paragraph(const Cells& text, Indent& indent);
    void heading(cmark_node* node, Indent& indent, bool topLevel);
    void list(cmark_node* node, Indent& indent, int depth);
    void code(cmark_node* node, Indent& indent);
    void table(cmark_node* node, Indent& indent);
    void rule(Indent& indent, std::uint8_t glyph, std::uint8_t attribute);
    void writeNotes(Indent indent);

    // Trailing blanks are dropped, so a line of nothing but blank indent ends with no cells at
    // all; the code that closes chapters relies on this to recognise an empty line. The caller's
    // indent moves on to its rest here, which is what keeps a list marker from showing twice.
    void line(const Cells& content, Indent& indent) {
        Cells cells = indent.first;
        append(cells, content);
        while (!cells.empty() && cells.back().glyph == ' ') cells.pop_back();
        written_.lines.push_back(DocumentLine{{}, std::move(cells), {}});
        indent.first = indent.rest;
    }
    // Works on a copy made of the rest alone, so a marker still waiting in the caller's first part
    // is not spent on an empty line. A quote's bar is kept, since it is part of the rest.
    void blank(const Indent& indent) {
        Indent bar{indent.rest, indent.rest};
        line({}, bar);
    }
    std::size_t textWidth(const Indent& indent) const {
        // The wider of the two parts counts, so first and later lines both fit. The one-cell
        // margin is not charged to the wrap: with wrap 78 and an indent of 1 the text gets 78
        // cells, with an indent of 5 it gets 74. The comparison comes first because the
        // subtraction is unsigned and would wrap round under a deep indent.
        const std::size_t used = std::max(indent.first.size(), indent.rest.size());
        return options_.wrap > used + narrowestText ? options_.wrap + 1 - used : narrowestText;
    }
    Cells inlines(cmark_node* node, InlineStyle style = {}) { return inlineCells(node, style, conversion_, notes_); }

    const MarkdownOptions& options_;
    PieceConversion& conversion_;
    int slideLevel_;
    int listDepth_ = 0;
    LinkNotes notes_;
    WrittenBlocks written_;
};

// The indent is a copy: the children spend its first part among themselves, and the caller's own
// stays unspent until the caller moves it on.
void BlockWriter::blocks(cmark_node* parent, Indent indent, int depth, bool tight) {
    bool first = true;
    for (cmark_node* child = cmark_node_first_child(parent); child; child = cmark_node_next(child)) {
        if (!first && !tight) blank(indent);
        first = false;
        block(child, indent, depth);
    }
    if (first) line({}, indent);  // an empty list item still shows its marker
}

void BlockWriter::block(cmark_node* node, Indent& indent, int depth) {
    const auto type = cmark_node_get_type(node);
    const bool topLevel = depth == 0;
    if (depth > deepestNesting) {
        paragraph(cellsOf(conversion_.convert(plainTextOf(node), 1, 1), markdownColour::normal), indent);
    } else if (type == CMARK_NODE_PARAGRAPH) {
        paragraph(inlines(node), indent);
    } else if (type == CMARK_NODE_HEADING) {
        heading(node, indent, topLevel);
    } else if (type == CMARK_NODE_THEMATIC_BREAK) {
        if (options_.slides && topLevel) {
            writeNotes(indent);  // a slide's link addresses stay on it
            written_.slideStarts.push_back(written_.lines.size());
        } else {
            rule(indent, glyph::rule, markdownColour::frame);
        }
    } else if (type == CMARK_NODE_BLOCK_QUOTE) {
        const Cell bar{glyph::quoteBar, markdownColour::frame};
        Indent inner{indent.first, indent.rest};
        // The bar goes after the indent already there, so quotes within quotes show one bar for
        // each level, two cells apart.
        inner.first.insert(inner.first.end(), {bar, Cell{}});
        inner.rest.insert(inner.rest.end(), {bar, Cell{}});
        blocks(node, inner, depth + 1, false);
        // blocks() spent a copy. Without this step the marker of an enclosing list item would
        // appear again in front of the block after the quote.
        indent.first = indent.rest;
    } else if (type == CMARK_NODE_LIST) {
        list(node, indent, depth);
    } else if (type == CMARK_NODE_CODE_BLOCK) {
        code(node, indent);
    } else if (type == CMARK_NODE_HTML_BLOCK) {
        const std::string text = textOfHtml(literalOf(node));
        // HTML that holds no text, a comment for instance, writes no line here and leaves a
        // waiting marker for the next block.
        if (!text.empty()) paragraph(cellsOf(conversion_.convert(text, 1, 1), markdownColour::normal), indent);
    } else if (kindOf(node) == "table") {
        table(node, indent);
    } else {
        // A kind not named above is taken as a container: its children are written one level
        // deeper, and one without children gives an empty line.
        blocks(node, indent, depth + 1, false);
    }
}

void BlockWriter::paragraph(const Cells& text, Indent& indent) {
    const auto lines = wrapWords(text, textWidth(indent));
    for (const Cells& content : lines) line(content, indent);
    // Text that wraps to nothing still takes one line, so that a waiting marker is shown.
    if (lines.empty()) line({}, indent);
}

void BlockWriter::heading(cmark_node* node, Indent& indent, bool topLevel) {
    const int level = cmark_node_get_heading_level(node);
    if (topLevel) {
        // The notes belong to the section that ends here. They go first because both the slide
        // start and place.first below are read from the line count.
        writeNotes(indent);
        if (options_.slides && level <= slideLevel_) written_.slideStarts.push_back(written_.lines.size());
    }
    const std::uint8_t colour = headingColour(level);
    HeadingPlace place{written_.lines.size(), 0, level, plainTextOf(node), {}};
    place.shownName = conversion_.convert(place.name, static_cast<std::size_t>(cmark_node_get_start_line(node)), 1);
    // Two cells are held back at every level, which is the room the blanks around a level 1
    // heading take.
    for (Cells content : wrapWords(inlines(node, InlineStyle{colour, true}), textWidth(indent) - 2)) {
        if (level == 1) {  // a bar in the title bar's colours, a blank either side
            content.insert(content.begin(), Cell{' ', colour});
            content.push_back(Cell{' ', colour});
        }
        line(content, indent);
    }
    if (place.first == written_.lines.size()) line({}, indent);
    if (level == 1) rule(indent, glyph::doubleRule, markdownColour::frame);
    place.last = written_.lines.size() - 1;
    if (topLevel) written_.headings.push_back(std::move(place));
}

void BlockWriter::rule(Indent& indent, std::uint8_t glyph, std::uint8_t attribute) {
    line(Cells(textWidth(indent), Cell{glyph, attribute}), indent);
}

// The marker of each item: a bullet by the list's depth, or the item's number right-aligned
// in the width of the list's largest.
std::vector<Cells> itemMarkers(cmark_node* list, int depth) {
    std::vector<Cells> markers;
    const bool ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    const int start = cmark_node_get_list_start(list);
    const char delimiter = cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? ')' : '.';
    std::size_t count = 0;
    for (cmark_node* item = cmark_node_first_child(list); item; item = cmark_node_next(item)) ++count;
    // The sum is made in long long, so a start near the top of int does not overflow. A list of
    // three starting at 9 has "11" as its largest number, so its markers are " 9. ", "10. " and
    // "11. ", all four cells wide.
    const std::string largest = std::to_string(static_cast<long long>(start) + static_cast<long long>(count) - 1);
    for (std::size_t k = 0; k < count; ++k) {
        if (!ordered) {
            markers.push_back(Cells{Cell{glyph::bullets[depth % 3]}, Cell{}});
            continue;
        }
        std::string number = std::to_string(static_cast<long long>(start) + static_cast<long long>(k)) + delimiter;
        number.insert(0, largest.size() + 1 > number.size() ? largest.size() + 1 - number.size() : 0, ' ');
        markers.push_back(cellsOf(number + " ", markdownColour::normal));
    }
    return markers;
}

void BlockWriter::list(cmark_node* node, Indent& indent, int depth) {
    // Read before listDepth_ goes up, so the outermost list has depth 0. Unlike `depth`, this
    // count leaves quotes and items out, and a list inside a quote still starts with the first
    // bullet.
    const std::vector<Cells> markers = itemMarkers(node, listDepth_);
    const bool tight = cmark_node_get_list_tight(node) != 0;
    std::size_t itemIndex = 0;
    ++listDepth_;
    for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item), ++itemIndex) {
        if (itemIndex > 0 && !tight) blank(indent);
        Cells marker = markers[itemIndex];
        if (kindOf(item) == "tasklist") {
            append(marker, cellsOf(cmark_gfm_extensions_get_tasklist_item_checked(item) ? "[x] " : "[ ] ",
                                   markdownColour::normal));
        }
        Indent inner{indent.first, indent.rest};
        append(inner.first, marker);
        // As many blanks as the marker has cells, the task box included, so that later lines hang
        // under the item's text.
        append(inner.rest, blanks(marker.size()));
        blocks(item, inner, depth + 1, tight);
        // From the second item on, the marker of an enclosing item must not be repeated.
        indent.first = indent.rest;
    }
    --listDepth_;
}

void BlockWriter::code(cmark_node* node, Indent& indent) {
    std::string_view text = literalOf(node);
    // Without this the loop below, which also runs at the very end of the text, would add an empty
    // line for the final newline.
    if (text.ends_with('\n')) text.remove_suffix(1);
    int fenceLength = 0, fenceOffset = 0;
    char fence = 0;
    const bool fenced = cmark_node_get_fenced(node, &fenceLength, &fenceOffset, &fence) != 0;
    // The content of a fenced block begins on the line after its fence. The number goes to the
    // conversion as the source line, and is held to 1 or more below.
    const int startLine = cmark_node_get_start_line(node) + (fenced ? 1 : 0);
    Indent inner{indent.first, indent.rest};
    append(inner.first, blanks(2));
    append(inner.rest, blanks(2));
    // The blanks in front in the code's colour, so that each line opens in it.
    for (Cells* cells : {&inner.first, &inner.rest}) {
        // Bars and markers keep their own colours; just the blanks between them change.
        for (Cell& cell : *cells) cell.attribute = cell.glyph == ' ' ? markdownColour::code : cell.attribute;
    }
    std::size_t number = 0;
    // The bound is inclusive so that an empty block still gives one line and an empty last line is
    // kept. For "a\nb" the steps begin at 0 and 2, and the next, 4, ends the loop.
    for (std::size_t at = 0; at <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const Cells cells = cellsOf(conversion_.convert(text.substr(at, end - at),
                                                        static_cast<std::size_t>(std::max(startLine, 1)) + number, 1),
                                    markdownColour::code);
        // What lies past the sideways keys' reach goes on in lines of its own, each opened by a mark.
        for (std::size_t from = 0; from == 0 || from < cells.size(); from += codeFoldWidth) {
            // A line of 2500 cells becomes three of 1000, 1000 and 500, the last two opened by the
            // mark. An empty line passes once, through the test for 0.
            Cells part = from == 0 ? Cells{} : Cells{Cell{glyph::fold, markdownColour::frame}};
            part.insert(part.end(), cells.begin() + static_cast<std::ptrdiff_t>(from),
                        cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), from + codeFoldWidth)));
            line(part, inner);
        }
        at = end + 1;
    }
    indent.first = indent.rest;
}

ColumnAlignment alignmentOf(std::uint8_t mark) {
    return mark == 'r' ? ColumnAlignment::right : mark == 'c' ? ColumnAlignment::centre : ColumnAlignment::left;
}

void BlockWriter::table(cmark_node* node, Indent& indent) {
    TableCells cells;
    const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
    const std::uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
    // A missing alignment array reads as mark 0, which gives left.
    for (std::uint16_t c = 0; c < columns; ++c) cells.alignment.push_back(alignmentOf(alignments ? alignments[c] : 0));
    for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
        const bool header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
        std::vector<Cells> drawn;
        for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
            drawn.push_back(inlines(cell, header ? InlineStyle{markdownColour::strong, true} : InlineStyle{}));
        }
        cells.rows.push_back(std::move(drawn));
    }
    for (const Cells& content : drawTable(cells, textWidth(indent))) line(content, indent);
}

void BlockWriter::writeNotes(Indent indent) {
    if (notes_.listed.empty()) return;
    blank(indent);
    for (const auto& [number, address] : notes_.listed) {
        const std::string mark = "[" + std::to_string(number) + "] ";
        Cells text = cellsOf(conversion_.convert(address, 1, 1), markdownColour::note);
        // Starts from the rest in both parts, so notes never use up a list marker. An address that
        // wraps hangs under its own beginning, five cells in after "[12] ".
        Indent note{indent.rest, indent.rest};
        append(note.first, cellsOf(mark, markdownColour::note));
        append(note.rest, blanks(mark.size()));
        paragraph(text, note);
    }
    // Emptied so that the next section lists its own addresses and does not repeat these.
    notes_.listed.clear();
    blank(indent);
}

}  // namespace

WrittenBlocks writeBlocks(cmark_node* document, const MarkdownOptions& options, PieceConversion& conversion,
                          int slideLevel) {
    BlockWriter writer(options, conversion, slideLevel);
    // Depth 0 makes the document's direct children the top level, the one place where headings and
    // slide starts are recorded. The single blank is the left margin that textWidth() allows for.
    writer.blocks(document, Indent{blanks(1), blanks(1)}, 0, false);
    return writer.finish();
}

}  // namespace selfdoc
