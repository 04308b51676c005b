/*
 * Searches a text in parts for a needle, on from a given line and then round from the top.
 * findInText makes up to two passes with walkLines, which cuts each part's stored bytes into lines
 * and hands them to a test; both passes test with lineHolds. Lines are matched one at a time, so a
 * needle never matches across a line end.
 */
#include "program/text_search.hh"

#include <algorithm>
#include <functional>
#include <utility>

#include "control/viewer.hh"

namespace selfdoc {
namespace {

constexpr std::uint64_t toTheEnd = ~std::uint64_t{0};

// Calls `test` on lines [from, to) of the whole text, in order, until it says found.
std::optional<std::uint64_t> walkLines(PartedText& text, std::uint64_t from, std::uint64_t to,
                                       const std::function<bool(std::uint64_t, std::span<const std::uint8_t>)>& test) {
    const auto first = text.partOfLine(from);
    if (!first) return std::nullopt;
    for (std::size_t partIndex = *first; const auto part = text.part(partIndex); ++partIndex) {
        if (part->firstLine >= to) break;
        // The span lasts only until the next call of stored, so `test` must not ask the text for
        // another part.
        const auto stored = text.stored(partIndex);
        if (!stored) break;
        std::uint64_t line = part->firstLine;
        for (std::size_t start = 0; start < stored->size() && line < to; ++line) {
            const auto rest = stored->subspan(start);
            const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{'\n'});
            const auto length = static_cast<std::size_t>(end - rest.begin());
            // A last line without a line feed leaves start one past the size, which ends the loop.
            start += length + 1;
            if (line < from) continue;
            const auto cr =
                std::find(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length), std::uint8_t{'\r'});
            if (test(line, rest.first(static_cast<std::size_t>(cr - rest.begin())))) return line;
        }
    }
    return std::nullopt;
}

}  // namespace

// Only the line's bytes are upper-cased here, so a needle with a lower-case letter matches
// nothing. The hotkey rule skips a single position: in ~=A"text, TEXT at byte 4 is passed over,
// yet EXT at byte 5 is found.
bool lineHolds(std::span<const std::uint8_t> line, std::span<const std::uint8_t> needle, std::uint64_t from) {
    if (needle.empty()) return false;
    for (std::uint64_t p = from; p + needle.size() <= line.size(); ++p) {
        if (upperCase(line[p]) != needle[0]) continue;
        // The first character of a hotkey definition's target: the tilde, '=', the key, '"'.
        if (p >= 4 && line[p - 4] == '~' && line[p - 3] == '=' && line[p - 1] == '"') continue;
        bool same = true;
        for (std::size_t i = 1; i < needle.size() && same; ++i) same = upperCase(line[p + i]) == needle[i];
        if (same) return true;
    }
    return false;
}

std::optional<std::uint64_t> findInText(PartedText& text, std::span<const std::uint8_t> needle, std::uint64_t start,
                                        std::uint64_t startByte) {
    if (needle.empty()) return std::nullopt;
    // The start line from its start byte, then every line after it.
    bool first = true;
    const auto onward = walkLines(text, start, toTheEnd, [&](std::uint64_t, std::span<const std::uint8_t> line) {
        // walkLines skips the lines before start, so the first call is for the start line itself.
        const bool startLine = std::exchange(first, false);
        return lineHolds(line, needle, startLine ? startByte : 0);
    });
    // The second pass takes in the start line because the first left out its bytes before
    // startByte. Its bound is start + 1, except for the largest start, where adding one would wrap
    // to 0 and leave nothing to walk.
    if (onward) return onward;
    // Round from the first line, the start line again and whole.
    return walkLines(text, 0, start == toTheEnd ? start : start + 1,
                     [&](std::uint64_t, std::span<const std::uint8_t> line) { return lineHolds(line, needle, 0); });
}

}  // namespace selfdoc
