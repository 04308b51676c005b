/*
 * Finds the answer that already holds for a command and paints the question for one that has none.
 * The lookup keeps yes, no and not yet asked apart, the last being an empty optional; the drawing
 * changes just the bottom row and the cursor and reads no key.
 */
#include "platform/terminal/command_consent.hh"

#include <string_view>

namespace selfdoc {
namespace {

constexpr std::uint8_t questionAttribute = 0x70;  // the bars' black on light grey
constexpr std::string_view question = "Run this command? Y/N";
constexpr std::string_view cut = "...";
constexpr int questionRow = TextVideo::rows - 1;

}  // namespace

std::optional<bool> CommandConsent::answerFor(const std::vector<std::string>& arguments) const {
    if (!ask_) return true;
    const auto found = answers_.find(arguments);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
}

void drawCommandQuestion(TextVideo& video, std::span<const std::uint8_t> command) {
    // " COMMAND  Run this command? Y/N" and a cell for the cursor.
    constexpr std::size_t room = TextVideo::columns - 1 - 2 - question.size() - 1;
    std::vector<std::uint8_t> row{' '};
    if (command.size() <= room) {
        row.insert(row.end(), command.begin(), command.end());
    } else {
        // On 80 columns `room` is 55, so a 60-byte command shows 52 bytes and the dots. The full
        // row is then 79 cells, which leaves column 79 for the cursor.
        row.insert(row.end(), command.begin(), command.begin() + static_cast<std::ptrdiff_t>(room - cut.size()));
        row.insert(row.end(), cut.begin(), cut.end());
    }
    row.insert(row.end(), {' ', ' '});
    row.insert(row.end(), question.begin(), question.end());
    video.setCursor({questionRow, 0});
    // Blanks the row first, or old text would stay behind a short command.
    video.writeCharAttribute(' ', questionAttribute, TextVideo::columns);
    for (std::size_t column = 0; column < row.size(); ++column) {
        video.setCursor({questionRow, static_cast<std::uint8_t>(column)});
        video.writeCharAttribute(row[column], questionAttribute, 1);
    }
    video.setCursor({questionRow, static_cast<std::uint8_t>(row.size())});
}

}  // namespace selfdoc
