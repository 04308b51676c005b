/*
 * Turns the virtual PC's text screen into plain glyph lines, hexadecimal attribute lines, or one
 * JSON object that also holds the cursor, how the run ended and what was printed. Row functions
 * build one line from the cells, and the whole-screen functions repeat them for each row. For
 * JSON, appendLines receives the row function as a pointer and passes each result through
 * jsonString. The machine is only read, through a const reference.
 */
#include "authoring/screen_dump.hh"

#include <cstdio>
#include <string_view>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

std::string rowText(const VirtualPc& pc, int row) {
    std::string line;
    for (int column = 0; column < TextVideo::columns; ++column) line += cp437GlyphUtf8(pc.cell(row, column).character);
    return line;
}

std::string rowAttributes(const VirtualPc& pc, int row) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line;
    for (int column = 0; column < TextVideo::columns; ++column) {
        const std::uint8_t attribute = pc.cell(row, column).attribute;
        // The high digit, with background and blink, comes first: attribute 0x1F adds "1F", so a
        // row is 160 characters long.
        line += digits[attribute >> 4];
        line += digits[attribute & 0x0F];
    }
    return line;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char character : text) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would compare as
        // negative and fall into the control-character branch below.
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (character == '\n') {
            out += "\\n";
        } else if (character == '\r') {
            out += "\\r";
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += character;
        }
    }
    return out + "\"";
}

namespace {

// A row for JSON: NUL cells as U+0000, apart from the blanks they show as.
std::string rowJsonText(const VirtualPc& pc, int row) {
    std::string line;
    for (int column = 0; column < TextVideo::columns; ++column) {
        const std::uint8_t character = pc.cell(row, column).character;
        line += character == 0 ? std::string(1, '\0') : cp437GlyphUtf8(character);
    }
    return line;
}

// The array is closed with a comma, so the caller must write another field after it.
void appendLines(std::string& out, std::string_view name, int rows, std::string (*line)(const VirtualPc&, int),
                 const VirtualPc& pc) {
    out += "  \"" + std::string(name) + "\": [\n";
    for (int row = 0; row < rows; ++row) out += "    " + jsonString(line(pc, row)) + (row + 1 < rows ? ",\n" : "\n");
    out += "  ],\n";
}

}  // namespace

std::string screenText(const VirtualPc& pc) {
    std::string out;
    for (int row = 0; row < TextVideo::rows; ++row) out += rowText(pc, row) + "\n";
    return out;
}

std::string screenAttributes(const VirtualPc& pc) {
    std::string out;
    for (int row = 0; row < TextVideo::rows; ++row) out += rowAttributes(pc, row) + "\n";
    return out;
}

std::string consoleText(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        // These three stay raw control bytes, which jsonString escapes later; other bytes, even
        // those below 0x20, go through the glyph table.
        if (b == '\r' || b == '\n' || b == '\a') {
            out += static_cast<char>(b);
        } else {
            out += cp437GlyphUtf8(b);
        }
    }
    return out;
}

std::string screenJson(const VirtualPc& pc, bool withTrace, const std::vector<std::string>* traceLines) {
    std::string out = "{\n";
    out += "  \"mode\": " + std::to_string(pc.videoMode()) + ",\n";
    out += "  \"cursor\": [" + std::to_string(pc.cursor().row) + ", " + std::to_string(pc.cursor().column) + "],\n";
    appendLines(out, "rows", TextVideo::rows, rowJsonText, pc);
    appendLines(out, "attrs", TextVideo::rows, rowAttributes, pc);
    out += "  \"ended\": " + jsonString(runEndName(pc.ended())) + ",\n";
    out += "  \"exit\": " + (pc.exitCode() ? std::to_string(*pc.exitCode()) : std::string("null")) + ",\n";
    out += "  \"ticks\": " + std::to_string(pc.ticksUsed()) + ",\n";
    // No comma is written here, since this is the last field unless the trace follows and brings
    // its own.
    out += "  \"printed\": " + jsonString(consoleText(pc.consoleOutput()));
    if (withTrace) {
        out += ",\n  \"trace\": [";
        const auto& trace = traceLines ? *traceLines : pc.trace();
        // Each separator is written before its element, so no comma trails and an empty trace
        // closes as "[]" on the same line.
        for (std::size_t i = 0; i < trace.size(); ++i) out += (i == 0 ? "\n    " : ",\n    ") + jsonString(trace[i]);
        out += trace.empty() ? "]" : "\n  ]";
    }
    return out + "\n}\n";
}

}  // namespace selfdoc
