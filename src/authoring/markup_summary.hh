#pragma once
// What markup a document holds, for `selfdoc info`: labels, hotkey definitions and
// embedded commands, found by reading every line from its start, as the view with offset 0
// draws it, but to the line's end: columns, the title bar and state are ignored.

#include <array>
#include <cstdint>
#include <vector>

#include "package/document_package.hh"

namespace selfdoc {

struct MarkupSummary {
    std::array<std::uint32_t, 256> labels{};    // "~#" and a name byte, by that byte
    std::uint32_t hotkeyDefinitions = 0;        // "~=", a key, a quoted target
    std::uint32_t hotkeyDeletions = 0;          // "~=", a key, anything but a quotation mark
    std::array<std::uint32_t, 256> commands{};  // "~/" and a letter, by that byte
    std::uint32_t colourCodes = 0;              // '~' and two hexadecimal digits
    // The addresses of the commands counted, so that those only other drawings reach can be
    // told apart.
    std::vector<bool> commandAt;
};

MarkupSummary summarizeMarkup(const DocumentPackage& package);

}  // namespace selfdoc
