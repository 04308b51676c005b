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
bool startsHotkeyTarget(const Viewer& viewer, layout::Address at) {
    if (at < layout::textStart + 4) return false;
    return viewer.byteAt(static_cast<layout::Address>(at - 4)) == tilde &&
           viewer.byteAt(static_cast<layout::Address>(at - 3)) == equals &&
           viewer.byteAt(static_cast<layout::Address>(at - 1)) == quote;
}

}  // namespace

std::uint8_t promptOnStatusRow(Viewer& viewer, unsigned promptAddress, int fieldColumn, PromptField& field) {
    PromptText prompt{};
    for (unsigned i = 0; i < promptSize; ++i)
        prompt[i] = viewer.byteAt(static_cast<layout::Address>(promptAddress + i));
    return promptOnStatusRow(viewer.pc, prompt, fieldColumn, viewer.state.insertMode, field);
}

Next findText(Viewer& viewer) {
    const std::uint8_t end = promptOnStatusRow(viewer, layout::searchPrompt, searchFieldColumn, viewer.searchField);
    if (end == PromptEnd::cancelled || viewer.searchField[0] == 0) return Next::fullRedisplay;
    return startSearch(viewer);
}

Next startSearch(Viewer& viewer) {
    PromptField& field = viewer.searchField;
    std::uint16_t length = 0;
    while (length < field.capacity() && field[length] != 0) ++length;
    viewer.searchLength = length;
    if (length == 0) return Next::fullRedisplay;
    for (std::size_t i = 0; i < length; ++i) field[i] = upperCase(field[i]);
    (void)searchLines(viewer, viewer.state.topLine, byteAfterViewStart(viewer));
    return Next::fullRedisplay;
}

Next continueSearch(Viewer& viewer) {
    (void)searchLines(viewer, viewer.state.topLine + 1, 0);
    return Next::fullRedisplay;
}

bool searchLines(Viewer& viewer, int startLine, int startByte) {
    if (viewer.searchField[0] == 0) return false;
    const auto found = walkLines(viewer, startLine, startByte, [&](int k, int b) { return matchInLine(viewer, k, b); });
    if (!found) return false;
    viewer.state.topLine = static_cast<std::int16_t>(found->line);
    viewer.state.columnOffset = 0;
    return true;
}

std::optional<int> matchInLine(const Viewer& viewer, int line, int fromByte) {
    const layout::Address start = viewer.lineStart(line);
    const int searchable = bytesBeforeCr(viewer, line);
    const int length = viewer.searchLength;
    const PromptField& field = viewer.searchField;
    auto at = [&](int p) { return static_cast<layout::Address>(start + p); };
    for (int p = fromByte; p < searchable; ++p) {
        if (upperCase(viewer.byteAt(at(p))) != field[0]) continue;
        if (startsHotkeyTarget(viewer, at(p))) continue;
        if (p + length > searchable) return std::nullopt;
        int matched = 1;
        while (matched < length &&
               upperCase(viewer.byteAt(at(p + matched))) == field[static_cast<std::size_t>(matched)])
            ++matched;
        if (matched >= length) return p;
    }
    return std::nullopt;
}

}  // namespace selfdoc
