#include "terminal/command_consent.hh"

#include <algorithm>
#include <array>
#include <string>

namespace selfdoc {
namespace {

constexpr int questionRow = TextVideo::rows - 1;
// The command's cells on each row, between a blank column at either edge.
constexpr int commandColumns = TextVideo::columns - 2;

// One byte of the command as it shows: its glyph, or its name in the control colour.
struct ShownByte {
    std::string_view name;  // empty for a glyph
    std::uint8_t glyph = 0;
    int width() const { return name.empty() ? 1 : static_cast<int>(name.size()); }
};

// cat -v's names for the bytes whose glyph would read as text or as nothing.
constexpr std::string_view controlNames[32] = {"^@", "^A", "^B", "^C", "^D", "^E", "^F",  "^G", "^H", "^I", "^J",
                                               "^K", "^L", "^M", "^N", "^O", "^P", "^Q",  "^R", "^S", "^T", "^U",
                                               "^V", "^W", "^X", "^Y", "^Z", "^[", "^\\", "^]", "^^", "^_"};

// cat -v's names for the bytes from 128: M- and the name of the byte 128 below.
const std::array<std::string, 128>& metaNames() {
    static const std::array<std::string, 128> names = [] {
        std::array<std::string, 128> out;
        for (std::size_t k = 0; k < out.size(); ++k) {
            out[k] = "M-" + (k < 0x20 ? std::string(controlNames[k]) : k == 0x7F ? "^?" : std::string(1, char(k)));
        }
        return out;
    }();
    return names;
}

ShownByte shownByte(std::uint8_t byte, CommandGlyphs glyphs) {
    if (byte < 0x20) return {controlNames[byte], 0};
    if (byte == 0x7F) return {"^?", 0};
    // Code page 437's 255 is a no-break space: a blank that is no blank to a program. A
    // terminal that is not UTF-8 shows ASCII stand-ins (a shade as #, a bar as |) that read
    // as what the shell would take them for: there every byte from 128 goes by its name.
    if (byte == 0xFF || (byte >= 0x80 && glyphs == CommandGlyphs::asciiStandIns)) return {metaNames()[byte - 0x80], 0};
    return {{}, byte};
}

bool anyNamed(std::span<const std::uint8_t> command, CommandGlyphs glyphs) {
    return std::any_of(command.begin(), command.end(),
                       [glyphs](std::uint8_t b) { return !shownByte(b, glyphs).name.empty(); });
}

// The rows the command takes: a byte's name wraps whole to the next row.
int commandRows(std::span<const std::uint8_t> command, CommandGlyphs glyphs) {
    int rows = 1;
    int column = 0;
    for (const std::uint8_t byte : command) {
        const int width = shownByte(byte, glyphs).width();
        if (column + width > commandColumns) {
            ++rows;
            column = 0;
        }
        column += width;
    }
    return rows;
}

void writeAt(TextVideo& video, int row, int column, std::uint8_t character, std::uint8_t attribute) {
    video.setCursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
    video.writeCharAttribute(character, attribute, 1);
}

void writeRow(TextVideo& video, int row, std::string_view text) {
    video.setCursor({static_cast<std::uint8_t>(row), 0});
    video.writeCharAttribute(' ', questionAttribute, TextVideo::columns);
    for (std::size_t k = 0; k < text.size() && k < TextVideo::columns; ++k) {
        writeAt(video, row, static_cast<int>(k), static_cast<std::uint8_t>(text[k]), questionAttribute);
    }
}

void writeCommand(TextVideo& video, int firstRow, std::span<const std::uint8_t> command, CommandGlyphs glyphs) {
    int row = firstRow;
    int column = 0;
    writeRow(video, row, {});
    for (const std::uint8_t byte : command) {
        const ShownByte shown = shownByte(byte, glyphs);
        if (column + shown.width() > commandColumns) {
            writeRow(video, ++row, {});
            column = 0;
        }
        if (shown.name.empty()) {
            writeAt(video, row, 1 + column++, shown.glyph, questionAttribute);
            continue;
        }
        for (const char c : shown.name) {
            writeAt(video, row, 1 + column++, static_cast<std::uint8_t>(c), controlByteAttribute);
        }
    }
}

std::string_view questionText(QuestionState state) {
    switch (state) {
        case QuestionState::holding:
            return questionHolding;
        case QuestionState::ready:
            return questionReady;
        case QuestionState::armed:
            return questionArmed;
    }
    return questionHolding;
}

constexpr KeyWord enterKey = 0x1C0D;

bool isY(KeyWord key) { return charCode(key) == 'y' || charCode(key) == 'Y'; }

}  // namespace

std::optional<bool> CommandConsent::answerFor(const std::vector<std::string>& arguments) const {
    if (!ask_) return true;
    const auto found = answers_.find(arguments);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
}

int commandQuestionTop(std::span<const std::uint8_t> command, CommandGlyphs glyphs) {
    return questionRow - commandRows(command, glyphs) - 1;
}

int drawCommandQuestion(TextVideo& video, std::span<const std::uint8_t> command, QuestionState state,
                        CommandGlyphs glyphs) {
    const int top = commandQuestionTop(command, glyphs);
    std::string heading = " The document asks to run this command (" + std::to_string(command.size()) +
                          (command.size() == 1 ? " byte" : " bytes");
    heading += anyNamed(command, glyphs) ? "; ^X names a control byte):" : "):";
    writeRow(video, top, heading);
    writeCommand(video, top + 1, command, glyphs);
    drawQuestionRow(video, state);
    return top;
}

void drawQuestionRow(TextVideo& video, QuestionState state) {
    const std::string_view text = questionText(state);
    writeRow(video, questionRow, text);
    video.setCursor({static_cast<std::uint8_t>(questionRow), static_cast<std::uint8_t>(text.size())});
}

QuestionState CommandAnswer::state(Clock::time_point now) const {
    if (armed_) return QuestionState::armed;
    return now < readyAt() ? QuestionState::holding : QuestionState::ready;
}

std::optional<bool> CommandAnswer::take(KeyWord key, Clock::time_point arrived) {
    if (!armed_ && arrived < readyAt()) {
        // Too soon: dropped, and the keyboard must be still again from here.
        quietFrom_ = std::max(quietFrom_, arrived);
        return std::nullopt;
    }
    if (!armed_ && isY(key)) {
        armed_ = true;
        return std::nullopt;
    }
    if (armed_ && isY(key)) return std::nullopt;
    if (armed_ && (key == enterKey || charCode(key) == '\r')) return true;
    return false;
}

}  // namespace selfdoc
