#include "text/text_out.hh"

#include "text/long_lines.hh"
#include "text/shown_text.hh"
#include "text/text_encoding.hh"

namespace selfdoc {

std::string readableText(std::span<const std::uint8_t> stored) { return cp437ToUtf8(shownText(unfoldedText(stored))); }

}  // namespace selfdoc
