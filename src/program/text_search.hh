#pragma once
// The viewer's find, over the whole of a text in parts: its lines walked as the viewer walks
// one document's, from a line and a byte on to the last line, then round from the first line
// to the start line, each compared as the viewer compares (a to z without regard to case,
// bytes before the line's CR, never at the start of a hotkey definition's target).

#include <cstdint>
#include <optional>
#include <span>

#include "program/parted_text.hh"

namespace selfdoc {

// The line (from 0, of the whole text) of the first match of `needle` (upper-cased) from
// line `start` at byte `startByte`; nothing when no line holds it.
std::optional<std::uint64_t> findInText(PartedText& text, std::span<const std::uint8_t> needle, std::uint64_t start,
                                        std::uint64_t startByte);

// Whether the line (its bytes before the CR) holds `needle` (upper-cased) from byte `from`.
bool lineHolds(std::span<const std::uint8_t> line, std::span<const std::uint8_t> needle, std::uint64_t from);

}  // namespace selfdoc
