#pragma once
// Stored code page 437 text as the terminal's UTF-8: what a document program writes when
// piped and what `extract --utf8` writes. Texts from outside come in through
// text/text_conversion.hh, which document programs do not carry.

#include <cstdint>
#include <span>
#include <string>

#include "codepage/utf8.hh"

namespace selfdoc {

// UTF-8 for a text of code page 437 bytes: tab, LF, form feed and CR stay control
// characters, NUL stays U+0000, every other byte becomes its glyph. convertText turns the
// result back into the same bytes (with tabs kept).
std::string cp437ToUtf8(std::span<const std::uint8_t> bytes);

// The title bar's bytes as UTF-8 text: NULs dropped, blanks at both ends trimmed.
std::string titleText(std::span<const std::uint8_t> title);

}  // namespace selfdoc
