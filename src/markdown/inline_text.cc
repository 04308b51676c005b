/*
 * Turns the inline nodes under a block into coloured cells, or into bare UTF-8 text. For cells,
 * one walk over the tree sends its events to a writer: entering a style raises a depth and leaving
 * it lowers it, so text takes its attribute from the depths at that moment. Link numbers and
 * conversion counts live in objects the caller passes in, and so can run on from block to block.
 */
#include "markdown/inline_text.hh"

#include <memory>

#include "markdown/markdown_tree.hh"

namespace selfdoc {
namespace {

// How deep the styles stand at the node being written.
struct Nesting {
    // Depths, not flags: strong inside strong stays strong until the outer node is left.
    int strong = 0;
    int emphasis = 0;
    int struck = 0;
};

// A cell has one attribute for all its styles, so the order of the tests ranks them: text both
// struck and strong is drawn struck (0x18), not strong (0x1E).
std::uint8_t attributeOf(const Nesting& nesting, const InlineStyle& style) {
    if (style.plain) return style.base;
    if (nesting.struck > 0) return markdownColour::struck;
    if (nesting.strong > 0) return markdownColour::strong;
    if (nesting.emphasis > 0) return markdownColour::emphasis;
    return style.base;
}

// Only the start is compared, so "<br/>" and "<br />" count too.
bool isLineBreakTag(std::string_view html) { return html.starts_with("<br") || html.starts_with("<BR"); }

// The text a link shows, to tell an autolink (its text is its address) from others.
std::string linkText(cmark_node* link) { return plainTextOf(link); }

bool noteWanted(cmark_node* link) {
    const char* url = cmark_node_get_url(link);
    if (!url || !*url || *url == '#') return false;  // no address, or a place in this text
    const std::string text = linkText(link);
    const std::string_view address(url);
    // The parser adds the scheme to some autolinks: a bare mail address has "mailto:" only in its
    // URL, and a note would just repeat the text.
    return text != address && "mailto:" + text != address && "http://" + text != address &&
           "https://" + text != address;
}

class InlineWriter {
public:
    InlineWriter(const InlineStyle& style, PieceConversion& conversion, LinkNotes& notes)
        : style_(style), conversion_(conversion), notes_(notes) {}

    void enter(cmark_node* node);
    void leave(cmark_node* node);
    Cells take() { return std::move(cells_); }

private:
    void text(std::string_view utf8, cmark_node* node, std::uint8_t attribute) {
        const int line = cmark_node_get_start_line(node);
        const int column = cmark_node_get_start_column(node);
        // cmark can give 0 for a node without a position, but convert counts from 1 and subtracts
        // 1 from unsigned numbers, so 0 would wrap around.
        append(cells_, cellsOf(conversion_.convert(utf8, line > 0 ? line : 1, column > 0 ? column : 1), attribute));
    }
    std::uint8_t attribute() const { return attributeOf(nesting_, style_); }

    const InlineStyle& style_;
    PieceConversion& conversion_;
    LinkNotes& notes_;
    Nesting nesting_;
    Cells cells_;
};

void InlineWriter::enter(cmark_node* node) {
    const auto type = cmark_node_get_type(node);
    const std::string_view kind = kindOf(node);
    if (type == CMARK_NODE_TEXT) {
        text(literalOf(node), node, attribute());
    } else if (type == CMARK_NODE_SOFTBREAK) {
        cells_.push_back(Cell{' ', attribute()});
    } else if (type == CMARK_NODE_LINEBREAK) {
        cells_.push_back(Cell{hardBreak, attribute()});
    } else if (type == CMARK_NODE_CODE) {
        // Code keeps its own colour whatever styles surround it.
        text(literalOf(node), node, style_.plain ? style_.base : markdownColour::code);
    } else if (type == CMARK_NODE_HTML_INLINE) {
        if (isLineBreakTag(literalOf(node))) cells_.push_back(Cell{hardBreak, attribute()});
    } else if (type == CMARK_NODE_STRONG) {
        ++nesting_.strong;
    } else if (type == CMARK_NODE_EMPH) {
        ++nesting_.emphasis;
    } else if (kind == "strikethrough") {
        // Told by name, since an extension's node type is assigned only when it is registered.
        ++nesting_.struck;
    } else if (type == CMARK_NODE_IMAGE) {
        cells_.push_back(Cell{'[', attribute()});
    }
}

void InlineWriter::leave(cmark_node* node) {
    const auto type = cmark_node_get_type(node);
    if (type == CMARK_NODE_STRONG) {
        --nesting_.strong;
    } else if (type == CMARK_NODE_EMPH) {
        --nesting_.emphasis;
    } else if (kindOf(node) == "strikethrough") {
        --nesting_.struck;
    } else if (type == CMARK_NODE_IMAGE) {
        cells_.push_back(Cell{']', attribute()});
    } else if (type == CMARK_NODE_LINK && noteWanted(node)) {
        // A link is left after its text is written, so the number follows the words. With next at
        // 3, the cells get "[3]", the address is listed under 3, and the next link takes 4.
        const std::size_t number = notes_.next++;
        notes_.listed.emplace_back(number, cmark_node_get_url(node));
        append(cells_, cellsOf("[" + std::to_string(number) + "]", style_.plain ? style_.base : markdownColour::note));
    }
}

using Iterator = std::unique_ptr<cmark_iter, void (*)(cmark_iter*)>;

}  // namespace

Cells inlineCells(cmark_node* block, const InlineStyle& style, PieceConversion& conversion, LinkNotes& notes) {
    InlineWriter writer(style, conversion, notes);
    // The iterator walks the nodes without recursion, however deep the emphasis is nested.
    Iterator iterator(cmark_iter_new(block), cmark_iter_free);
    for (auto event = cmark_iter_next(iterator.get()); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iterator.get())) {
        cmark_node* node = cmark_iter_get_node(iterator.get());
        if (node == block) continue;
        if (event == CMARK_EVENT_ENTER) {
            writer.enter(node);
        } else {
            // cmark sends no leave event for leaves such as text and code, so enter writes them
            // whole.
            writer.leave(node);
        }
    }
    return writer.take();
}

std::string plainTextOf(cmark_node* block) {
    std::string text;
    Iterator iterator(cmark_iter_new(block), cmark_iter_free);
    for (auto event = cmark_iter_next(iterator.get()); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iterator.get())) {
        if (event != CMARK_EVENT_ENTER) continue;
        cmark_node* node = cmark_iter_get_node(iterator.get());
        const auto type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_CODE_BLOCK) {
            text += literalOf(node);
        }
        // Words of blocks apart (the text of a nesting too deep to draw as it stands).
        const bool inner = (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK && node != block;
        // Entering an inner block adds a blank before its words, so paragraphs "a" and "b" give "a
        // b"; the first adds none, as text is still empty.
        if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK || (inner && !text.empty())) text += ' ';
    }
    return text;
}

}  // namespace selfdoc
