#include "tools/go_to_line.hh"

#include <array>

#include "control/viewer.hh"
#include "tools/search.hh"

namespace selfdoc {
namespace {

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

}  // namespace

std::optional<std::uint64_t> parseLineNumber(std::span<const std::uint8_t> positions) {
    std::size_t i = 0;
    while (i + 1 < positions.size() && positions[i] == ' ') ++i;
    if (i == positions.size() || !isDigit(positions[i])) return std::nullopt;
    std::uint64_t value = 0;
    while (i < positions.size() && isDigit(positions[i])) value = value * 10 + (positions[i++] - '0');
    if (i < positions.size() && positions[i] != ' ' && positions[i] != 0) return std::nullopt;
    return value;
}

Next goToLine(Viewer& viewer) {
    PromptField& field = viewer.lineNumberField;
    const std::uint8_t end = promptOnStatusRow(viewer, layout::lineNumberPrompt, lineNumberFieldColumn, field);
    if (end == PromptEnd::cancelled || field[0] == 0) return Next::fullRedisplay;
    const std::array<std::uint8_t, FieldCapacity::lineNumber> positions{field[0], field[1], field[2], field[3]};
    const auto number = parseLineNumber(positions);
    if (!number || *number > static_cast<std::uint64_t>(viewer.entryCount())) return Next::fullRedisplay;
    // Not clamped: the line stands on row 1 however few lines follow it.
    viewer.state.topLine = static_cast<std::int16_t>(*number == 0 ? 0 : *number - 1);
    return Next::fullRedisplay;
}

}  // namespace selfdoc
