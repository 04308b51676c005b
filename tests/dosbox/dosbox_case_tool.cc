// The two conversions the DOSBox check needs, made with selfdoc's own code so that DOSBox
// gets the very keys `selfdoc play` types and its screen reads as `selfdoc play` prints one:
//
//   dosbox_case_tool keys SCRIPT    the key words of a key script, for KEYS.COM's command line
//   dosbox_case_tool screen DUMP    a dump written by DUMP.COM or WATCH.COM as JSON: mode,
//                                   cursor, rows, attrs and exit, in the form of
//                                   `selfdoc play --screen json` (NUL cells as U+0000),
//                                   and screenRows, the BIOS rows field plus one

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "codepage/cp437.hh"
#include "pc/key_script.hh"
#include "pc/scripted_keyboard.hh"
#include "program/file_io.hh"

namespace {

using selfdoc::FileError;

constexpr int rows = 25;
constexpr int columns = 80;
constexpr std::size_t screenBytes = rows * columns * 2;
// Mode, columns, cursor row and column, cursor shape (2), exit code, how the program ended,
// the BIOS rows field.
constexpr std::size_t trailerBytes = 9;

int fail(const std::string& message) {
    std::fprintf(stderr, "dosbox_case_tool: %s\n", message.c_str());
    return 2;
}

int printKeys(const std::string& path) {
    auto read = selfdoc::readInputFile(path, selfdoc::keyScriptLimit, "a key script");
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    const auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    auto parsed = selfdoc::parseKeyScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (auto* error = std::get_if<selfdoc::KeyScriptError>(&parsed)) return fail(path + ": " + error->message);
    const auto& keys = std::get<std::vector<selfdoc::ScriptedKey>>(parsed);
    // Every key waits in the buffer before the document starts: a key typed at a moment, and
    // more keys than the buffer holds, cannot be given that way.
    for (const auto& key : keys) {
        if (key.waitTicks) return fail(path + ": a timed key (wait:N) cannot be typed ahead in DOSBox");
    }
    if (keys.size() > selfdoc::ScriptedKeyboard::bufferCapacity) {
        return fail(path + ": " + std::to_string(keys.size()) + " keys; the keyboard buffer holds " +
                    std::to_string(selfdoc::ScriptedKeyboard::bufferCapacity));
    }
    std::string line;
    for (const auto& key : keys) {
        char word[8];
        std::snprintf(word, sizeof word, "%s%04X", line.empty() ? "" : " ", static_cast<unsigned>(key.key));
        line += word;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

std::string jsonRow(const std::vector<std::uint8_t>& dump, int row, bool attributes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (int column = 0; column < columns; ++column) {
        const std::size_t cell = static_cast<std::size_t>(row * columns + column) * 2;
        if (attributes) {
            out += digits[dump[cell + 1] >> 4];
            out += digits[dump[cell + 1] & 0x0F];
            continue;
        }
        // NUL is kept apart from a blank, as play's rows keep it.
        if (dump[cell] == 0) {
            out += "\\u0000";
            continue;
        }
        const std::string glyph = selfdoc::cp437GlyphUtf8(dump[cell]);
        if (glyph == "\"" || glyph == "\\") out += '\\';
        out += glyph;
    }
    return out + "\"";
}

int printScreen(const std::string& path) {
    auto read = selfdoc::readInputFile(path, screenBytes + trailerBytes, "a screen dump");
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    const auto& dump = std::get<std::vector<std::uint8_t>>(read);
    if (dump.size() != screenBytes + trailerBytes) {
        return fail(path + ": " + std::to_string(dump.size()) + " bytes; a screen dump has " +
                    std::to_string(screenBytes + trailerBytes));
    }
    const std::uint8_t* trailer = dump.data() + screenBytes;
    std::string out = "{\n";
    out += "  \"mode\": " + std::to_string(trailer[0]) + ",\n";
    out += "  \"columns\": " + std::to_string(trailer[1]) + ",\n";
    out += "  \"cursor\": [" + std::to_string(trailer[2]) + ", " + std::to_string(trailer[3]) + "],\n";
    for (const bool attributes : {false, true}) {
        out += attributes ? "  \"attrs\": [\n" : "  \"rows\": [\n";
        for (int row = 0; row < rows; ++row) {
            out += "    " + jsonRow(dump, row, attributes) + (row + 1 < rows ? ",\n" : "\n");
        }
        out += "  ],\n";
    }
    out += "  \"exit\": " + std::to_string(trailer[6]) + ",\n";
    out += "  \"termination\": " + std::to_string(trailer[7]) + ",\n";
    out += "  \"screenRows\": " + std::to_string(trailer[8] + 1) + "\n}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: dosbox_case_tool keys SCRIPT | screen DUMP";
    if (argc != 3) return fail(usage);
    const std::string command = argv[1];
    if (command == "keys") return printKeys(argv[2]);
    if (command == "screen") return printScreen(argv[2]);
    return fail(usage);
}
