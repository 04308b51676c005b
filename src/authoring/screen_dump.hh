#pragma once
// What a headless run shows, as `selfdoc play` prints it and the golden-screen tests keep it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/virtual_pc.hh"

namespace selfdoc {

// 25 lines of exactly 80 cells, each the Unicode glyph of its code page 437 character
// (NUL as a space), each line ended by "\n".
std::string screenText(const VirtualPc& pc);
// 25 lines of 80 two-digit upper-case hexadecimal attributes, each ended by "\n".
std::string screenAttributes(const VirtualPc& pc);
// One JSON object: mode, cursor, rows (NUL cells as U+0000), attrs, ended, exit, ticks,
// printed, and the trace when asked for: the machine's DOS calls, or the lines given.
std::string screenJson(const VirtualPc& pc, bool withTrace, const std::vector<std::string>* traceLines = nullptr);
// A JSON string of UTF-8 text, control characters escaped.
std::string jsonString(std::string_view text);
// Bytes DOS printed on the console, as glyphs, with CR, LF and BEL kept as they are.
std::string consoleText(std::span<const std::uint8_t> bytes);

}  // namespace selfdoc
