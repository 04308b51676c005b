#include "markdown/markdown_tree.hh"

#include <cmark-gfm-core-extensions.h>

#include <array>

namespace selfdoc {

MarkdownTree readMarkdown(std::string_view text) {
    cmark_gfm_core_extensions_ensure_registered();
    // Source positions name the lines of characters code page 437 lacks; raw HTML is kept in
    // the tree (the writer decides what of it shows), never passed on to a browser.
    const int options = CMARK_OPT_SOURCEPOS | CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8;
    std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(cmark_parser_new(options), cmark_parser_free);
    constexpr std::array extensions = {"table", "strikethrough", "autolink", "tasklist"};
    for (const char* name : extensions) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser.get(), extension);
        }
    }
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return MarkdownTree(cmark_parser_finish(parser.get()));
}

std::string_view kindOf(cmark_node* node) {
    const char* name = cmark_node_get_type_string(node);
    return name ? name : "";
}

std::string_view literalOf(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    return literal ? literal : "";
}

}  // namespace selfdoc
