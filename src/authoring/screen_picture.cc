/*
 * Draws the virtual PC's text screen as an SVG or an HTML page, both returned as complete strings.
 * Each row is split by forEachRun into stretches of cells whose attributes match under a given
 * test, and one element is written per stretch. The SVG paints backgrounds, then characters, then
 * the cursor, and later elements cover earlier ones; the HTML puts colours and blinking into style
 * classes and nests the cursor inside its cell's run. The colour functions at the top serve both
 * forms.
 */
#include "authoring/screen_picture.hh"

#include <array>
#include <string_view>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

constexpr int cellWidth = vgaCellWidth;
constexpr int cellHeight = vgaCellHeight;
// The VGA blinks characters every 32 frames and the cursor every 16, at 70 frames a second.
constexpr std::string_view pictureStyle =
    "@keyframes blink{50%{visibility:hidden}}"
    ".k{animation:blink .914s step-end infinite}"
    ".cur{animation:blink .457s step-end infinite}";

// Indexed by colour number, as 0xRRGGBB. Entry 6 is brown, 0xAA5500, and breaks the regular
// pattern of the dark colours.
constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Quotes need no escaping because the result is placed only in element content, not inside an
// attribute value.
std::string escaped(std::uint8_t character) {
    switch (character) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return cp437GlyphUtf8(character);
    }
}

// Cells [from, to) of a row that share what `same` compares.
template <typename Same, typename Run>
void forEachRun(const VirtualPc& pc, int row, Same same, Run run) {
    // The loop goes one step past the last column so that the final run is also reported. Each
    // cell is compared with the first of its run: if only column 10 differs, the calls are (0,
    // 10), (10, 11) and (11, 80).
    int from = 0;
    for (int column = 1; column <= TextVideo::columns; ++column) {
        if (column < TextVideo::columns && same(pc.cell(row, from).attribute, pc.cell(row, column).attribute)) continue;
        run(from, column);
        from = column;
    }
}

// A cursor placed outside the screen is not drawn; the check also keeps screenSvg from reading a
// cell out of range for the cursor's colour.
bool cursorShown(const VirtualPc& pc) {
    return pc.cursor().row < TextVideo::rows && pc.cursor().column < TextVideo::columns;
}

}  // namespace

// The mask keeps the index inside the 16 entries, so a whole attribute byte gives its foreground
// colour.
std::uint32_t vgaRgb(std::uint8_t colour) { return palette[colour & 0x0F]; }

std::string vgaColour(std::uint8_t colour) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "#";
    const std::uint32_t rgb = vgaRgb(colour);
    // Takes six hexadecimal digits from the top down: colour 6 gives "#AA5500".
    for (int shift = 20; shift >= 0; shift -= 4) out += digits[(rgb >> shift) & 0x0F];
    return out;
}

std::string screenSvg(const VirtualPc& pc) {
    const int width = TextVideo::columns * cellWidth;
    const int height = TextVideo::rows * cellHeight;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) +
                      "\" font-family=\"'DejaVu Sans Mono','Liberation Mono',monospace\" font-size=\"15\">\n";
    out += "<style>" + std::string(pictureStyle) + "</style>\n";
    // All backgrounds are written before any text, so that a rectangle can't cover part of a glyph
    // reaching out of its cell. The blink bit is left out of the comparison: 0x17 and 0x9F share
    // background 1 and one rectangle.
    for (int row = 0; row < TextVideo::rows; ++row) {
        forEachRun(
            pc, row, [](std::uint8_t a, std::uint8_t b) { return textBackground(a) == textBackground(b); },
            [&](int from, int to) {
                out += "<rect class=\"bg\" x=\"" + std::to_string(from * cellWidth) + "\" y=\"" +
                       std::to_string(row * cellHeight) + "\" width=\"" + std::to_string((to - from) * cellWidth) +
                       "\" height=\"" + std::to_string(cellHeight) + "\" fill=\"" +
                       vgaColour(textBackground(pc.cell(row, from).attribute)) + "\"/>\n";
            });
    }
    for (int row = 0; row < TextVideo::rows; ++row) {
        forEachRun(
            pc, row,
            [](std::uint8_t a, std::uint8_t b) {
                return textForeground(a) == textForeground(b) && textBlinks(a) == textBlinks(b);
            },
            [&](int from, int to) {
                const std::uint8_t attribute = pc.cell(row, from).attribute;
                // Blanks must be preserved: if they were collapsed, the x positions below would no
                // longer match their characters.
                out += "<text xml:space=\"preserve\"";
                if (textBlinks(attribute)) out += " class=\"k\"";
                // The y value is the text's baseline, 12 pixels below the top of the cell: row 2
                // gives 2 * 16 + 12 = 44.
                out += " fill=\"" + vgaColour(textForeground(attribute)) + "\" y=\"" +
                       std::to_string(row * cellHeight + 12) + "\" x=\"";
                // One x per character pins each glyph to its column whatever the font's own
                // advance: columns 3 to 5 give "27 36 45".
                for (int column = from; column < to; ++column) {
                    out += (column == from ? "" : " ") + std::to_string(column * cellWidth);
                }
                out += "\">";
                for (int column = from; column < to; ++column) out += escaped(pc.cell(row, column).character);
                out += "</text>\n";
            });
    }
    if (cursorShown(pc)) {
        const CursorPosition at = pc.cursor();
        // The colour card's cursor: scan lines 14 and 15 of the cell, in the cell's colour.
        out += "<rect class=\"cur\" x=\"" + std::to_string(at.column * cellWidth) + "\" y=\"" +
               std::to_string(at.row * cellHeight + 13) + "\" width=\"" + std::to_string(cellWidth) +
               "\" height=\"2\" fill=\"" + vgaColour(textForeground(pc.cell(at.row, at.column).attribute)) + "\"/>\n";
    }
    return out + "</svg>\n";
}

std::string screenHtml(const VirtualPc& pc) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // At 15 pixels the advance of the monospace fonts named is the VGA's 9.
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>selfdoc screen</title><style>\n"
        "body{margin:0;background:#000}\n"
        "pre{margin:0;display:inline-block;font:15px/16px 'DejaVu Sans Mono','Liberation Mono',monospace}\n"
        ".k{animation:blink .914s step-end infinite}\n"
        "@keyframes blink{50%{visibility:hidden}}\n"
        ".cur{position:relative}\n"
        ".cur::after{content:\"\";position:absolute;left:0;right:0;top:13px;height:2px;background:currentColor;"
        "animation:blink .457s step-end infinite}\n";
    for (int colour = 0; colour < 16; ++colour) {
        const auto colourByte = static_cast<std::uint8_t>(colour);
        out += std::string(".f") + digits[colour] + "{color:" + vgaColour(colourByte) + "}";
        // Backgrounds have three bits, so only .b0 to .b7 are needed, against .f0 to .fF for
        // characters.
        if (colour < 8) out += std::string(".b") + digits[colour] + "{background:" + vgaColour(colourByte) + "}";
        out += "\n";
    }
    out += "</style></head><body><pre>";
    const CursorPosition at = pc.cursor();
    // Attribute 0x9E, for example, gives "fE b1 k": yellow on blue, blinking.
    const auto classes = [](std::uint8_t attribute) {
        return std::string("f") + digits[textForeground(attribute)] + " b" + digits[textBackground(attribute)] +
               (textBlinks(attribute) ? " k" : "");
    };
    // Runs here share the whole attribute, because one span carries the character colour,
    // background and blinking together.
    for (int row = 0; row < TextVideo::rows; ++row) {
        forEachRun(
            pc, row, [](std::uint8_t a, std::uint8_t b) { return a == b; },
            [&](int from, int to) {
                const std::uint8_t attribute = pc.cell(row, from).attribute;
                out += "<span class=\"" + classes(attribute) + "\">";
                for (int column = from; column < to; ++column) {
                    // The cursor's span wraps a single character inside the run, so currentColor
                    // in its style resolves to that cell's foreground.
                    const bool cursor = cursorShown(pc) && at.row == row && at.column == column;
                    if (cursor) out += "<span class=\"cur\">";
                    out += escaped(pc.cell(row, column).character);
                    if (cursor) out += "</span>";
                }
                out += "</span>";
            });
        // Inside the <pre>, this newline is what ends the screen row.
        out += "\n";
    }
    return out + "</pre></body></html>\n";
}

}  // namespace selfdoc
