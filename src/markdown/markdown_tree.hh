#pragma once
// A Markdown text read by cmark-gfm, CommonMark with GitHub's tables, strikethrough, autolinks
// and task lists, as a tree of nodes that frees itself.

#include <cmark-gfm.h>

#include <memory>
#include <string_view>

namespace selfdoc {

struct NodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using MarkdownTree = std::unique_ptr<cmark_node, NodeFree>;

// The document node of the text; never null.
MarkdownTree readMarkdown(std::string_view text);

// The node's kind by the name cmark-gfm gives it: "paragraph", "table_cell", "strikethrough"...
std::string_view kindOf(cmark_node* node);

// A node's literal text, "" when it has none.
std::string_view literalOf(cmark_node* node);

}  // namespace selfdoc
