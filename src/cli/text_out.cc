/*
 * Makes stored text readable: shownText works on the bytes, then cp437ToUtf8 converts.
 */
#include "cli/text_out.hh"

#include "cli/text_encoding.hh"
#include "package/shown_text.hh"

namespace selfdoc {

std::string readableText(std::span<const std::uint8_t> stored) { return cp437ToUtf8(shownText(stored)); }

}  // namespace selfdoc
