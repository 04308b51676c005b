#pragma once
// What markup a document holds, for `selfdoc info`: labels, hotkey definitions and
// embedded commands, found by reading every line from its start with the tilde rules of the
// line drawing. A summary, not a renderer: columns, the title bar and state are ignored.

#include <array>
#include <cstdint>
#include <span>

namespace selfdoc {

struct MarkupSummary {
    std::array<std::uint32_t, 256> labels{};    // "~#" and a name byte, by that byte
    std::uint32_t hotkeyDefinitions = 0;        // "~=", a key, a quoted target
    std::uint32_t hotkeyDeletions = 0;          // "~=", a key, anything but a quotation mark
    std::array<std::uint32_t, 256> commands{};  // "~/" and a letter, by that byte
    std::uint32_t colourCodes = 0;              // '~' and two hexadecimal digits
};

// True for the bytes that name an embedded command after "~/".
bool isCommandLetter(std::uint8_t letter);

MarkupSummary summarizeMarkup(std::span<const std::uint8_t> text);

}  // namespace selfdoc
