#pragma once
// What the terminal's terminfo entry says it can do, read from the compiled entry itself.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace selfdoc {

// Whether a compiled terminfo entry has cursor addressing (`cup`); nothing when the bytes
// are no terminfo entry.
std::optional<bool> terminfoHasCursorAddressing(std::span<const unsigned char> entry);

// Why the viewer cannot run on a terminal of type `term` (the value of TERM): "dumb", or an
// entry found in the terminfo database without cursor addressing. Nothing when it can,
// or when no entry tells (the viewer then assumes an ANSI terminal).
std::optional<std::string> terminalRefusal(std::string_view term);

}  // namespace selfdoc
