#pragma once
// What of raw HTML a reader of the text sees: its words. Tags and comments are markup for a
// browser and are dropped; the text between them stays, with the common entities read.

#include <string>
#include <string_view>

namespace selfdoc {

// The text of an HTML block, spaces made one and trimmed; "" when it holds only markup.
std::string textOfHtml(std::string_view html);

}  // namespace selfdoc
