#include "text/text_out.hh"

#include "text/text_encoding.hh"
#include "text/shown_text.hh"

namespace selfdoc {

std::string readableText(std::span<const std::uint8_t> stored) { return cp437ToUtf8(shownText(stored)); }

}  // namespace selfdoc
