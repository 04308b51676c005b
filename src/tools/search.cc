#include "tools/search.hh"

#include "base/screen_geometry.hh"
#include "control/key_translation.hh"
#include "control/viewer.hh"
#include "render/label_jump.hh"
#include "render/line_walk.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t tilde = '~';
constexpr std::uint8_t equals = '=';
constexpr std::uint8_t quote = 0x22;

// A search never stops at the first character of a hotkey definition's target, so a hotkey
// does not find its own definition.
bool startsHotkeyTarget(const Viewer& v, layout::Address at) {
    if (at < layout::textStart + 4) return false;
    return v.byteAt(static_cast<layout::Address>(at - 4)) == tilde &&
           v.byteAt(static_cast<layout::Address>(at - 3)) == equals &&
           v.byteAt(static_cast<layout::Address>(at - 1)) == quote;
}

}  // namespace

std::uint8_t promptOnStatusRow(Viewer& v, unsigned promptAddress, int fieldColumn, PromptField& field) {
    PromptText prompt{};
    for (unsigned i = 0; i < promptSize; ++i) prompt[i] = v.byteAt(static_cast<layout::Address>(promptAddress + i));
    return promptOnStatusRow(v.pc, prompt, fieldColumn, v.state.insertMode, field);
}

Next findText(Viewer& v) {
    const std::uint8_t end = promptOnStatusRow(v, layout::searchPrompt, searchFieldColumn, v.searchField);
    if (end == PromptEnd::cancelled || v.searchField[0] == 0) return Next::fullRedisplay;
    return startSearch(v);
}

Next startSearch(Viewer& v) {
    PromptField& field = v.searchField;
    std::uint16_t length = 0;
    while (length < field.capacity() && field[length] != 0) ++length;
    v.searchLength = length;
    if (length == 0) return Next::fullRedisplay;
    for (std::size_t i = 0; i < length; ++i) field[i] = upperCase(field[i]);
    (void)searchLines(v, v.state.topLine, byteAfterViewStart(v));
    return Next::fullRedisplay;
}

Next continueSearch(Viewer& v) {
    (void)searchLines(v, v.state.topLine + 1, 0);
    return Next::fullRedisplay;
}

bool searchLines(Viewer& v, int startLine, int startByte) {
    if (v.searchField[0] == 0) return false;
    const auto found = walkLines(v, startLine, startByte, [&](int k, int b) { return matchInLine(v, k, b); });
    if (!found) return false;
    v.state.topLine = static_cast<std::int16_t>(found->line);
    v.state.columnOffset = 0;
    return true;
}

std::optional<int> matchInLine(const Viewer& v, int k, int b) {
    const layout::Address start = v.lineStart(k);
    const int searchable = bytesBeforeCr(v, k);
    const int length = v.searchLength;
    const PromptField& field = v.searchField;
    auto at = [&](int p) { return static_cast<layout::Address>(start + p); };
    for (int p = b; p < searchable; ++p) {
        if (upperCase(v.byteAt(at(p))) != field[0]) continue;
        if (startsHotkeyTarget(v, at(p))) continue;
        if (p + length > searchable) return std::nullopt;
        int i = 1;
        while (i < length && upperCase(v.byteAt(at(p + i))) == field[static_cast<std::size_t>(i)]) ++i;
        if (i >= length) return p;
    }
    return std::nullopt;
}

}  // namespace selfdoc
