#include "text/ansi_colours.hh"

#include <array>
#include <optional>
#include <string_view>

namespace selfdoc {
namespace {

constexpr char32_t escape = 0x1B;

// The PC's colour (0 to 7) of each ANSI colour, in ANSI's order: black, red, green, yellow,
// blue, magenta, cyan, white; the PC has blue at 1 and red at 4.
constexpr std::array<std::uint8_t, 8> pcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The 16 colours of the PC's text mode as the VGA shows them, for the nearest colour.
struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 16> vgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

std::uint8_t nearest(Rgb c, unsigned count) {
    std::uint8_t best = 0;
    long bestDistance = -1;
    for (unsigned i = 0; i < count; ++i) {
        const Rgb& p = vgaPalette[i];
        const long d = long(p.r - c.r) * (p.r - c.r) + long(p.g - c.g) * (p.g - c.g) + long(p.b - c.b) * (p.b - c.b);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

// The colour of the 256-colour palette's entry n: the 16 first, a 6 x 6 x 6 cube, 24 greys.
Rgb paletteColour(unsigned n) {
    if (n < 16) return vgaPalette[n < 8 ? pcColour[n] : pcColour[n - 8] + 8];
    if (n < 232) {
        constexpr std::array<int, 6> level = {0, 95, 135, 175, 215, 255};
        n -= 16;
        return {level[n / 36], level[n / 6 % 6], level[n % 6]};
    }
    const int grey = 8 + 10 * static_cast<int>(n - 232);
    return {grey, grey, grey};
}

// The state the SGR parameters set, and the attribute it shows in.
struct Pen {
    static constexpr int own = -1;  // no colour set: the text's own
    int foreground = own;           // a PC colour 0 to 15
    int background = own;           // 0 to 7 (the 8 bright ones would blink)
    bool bold = false;
    bool underline = false;
    bool reverse = false;

    std::uint8_t attribute(std::uint8_t normal) const {
        // Bold and underline alone show as overstrike does: bright yellow, bright cyan.
        int fore = foreground != own ? foreground : bold ? 0x0E : underline ? 0x0B : normal & 0x0F;
        if (bold && foreground != own && fore < 8) fore += 8;
        int back = background != own ? background : (normal >> 4) & 0x07;
        if (reverse) {
            const int was = fore;
            fore = back;
            back = was & 0x07;
        }
        // A colour on itself would vanish (blue on the viewer's blue): it goes on black, and
        // black on grey.
        if ((fore & 0x07) == back) back = back == 0 ? 7 : 0;
        return static_cast<std::uint8_t>(back << 4 | fore);
    }
};

// Reads the parameters of one SGR sequence into the pen. Parameters are numbers split by ';'
// (or ':' between the parts of one colour), an empty one 0.
void apply(std::u32string_view parameters, Pen& pen) {
    std::vector<unsigned> numbers;
    unsigned value = 0;
    for (const char32_t c : parameters) {
        if (c == ';' || c == ':') {
            numbers.push_back(value);
            value = 0;
        } else {
            value = value > 1000 ? value : value * 10 + (c - '0');
        }
    }
    numbers.push_back(value);
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        const unsigned code = numbers[index];
        if (code == 0) {
            pen = Pen{};
        } else if (code == 1) {
            pen.bold = true;
        } else if (code == 4) {
            pen.underline = true;
        } else if (code == 7) {
            pen.reverse = true;
        } else if (code == 22) {
            pen.bold = false;
        } else if (code == 24) {
            pen.underline = false;
        } else if (code == 27) {
            pen.reverse = false;
        } else if (code >= 30 && code <= 37) {
            pen.foreground = pcColour[code - 30];
        } else if (code == 39) {
            pen.foreground = Pen::own;
        } else if (code >= 40 && code <= 47) {
            pen.background = pcColour[code - 40];
        } else if (code == 49) {
            pen.background = Pen::own;
        } else if (code >= 90 && code <= 97) {
            pen.foreground = pcColour[code - 90] + 8;
        } else if (code >= 100 && code <= 107) {
            pen.background = pcColour[code - 100];
        } else if ((code == 38 || code == 48) && index + 1 < numbers.size()) {
            // 38;5;N from the 256 colours, 38;2;R;G;B a true colour: the nearest of the 16
            // (of the 8 for a background).
            std::optional<Rgb> colour;
            if (numbers[index + 1] == 5 && index + 2 < numbers.size()) {
                if (numbers[index + 2] < 256) colour = paletteColour(numbers[index + 2]);
                index += 2;
            } else if (numbers[index + 1] == 2 && index + 4 < numbers.size()) {
                colour = Rgb{int(std::min(numbers[index + 2], 255u)), int(std::min(numbers[index + 3], 255u)),
                             int(std::min(numbers[index + 4], 255u))};
                index += 4;
            } else {
                index = numbers.size();  // a form not known: the rest of the sequence says nothing sure
            }
            if (colour && code == 38) pen.foreground = nearest(*colour, 16);
            if (colour && code == 48) pen.background = nearest(*colour, 8);
        }
        // Anything else (italic, blink, fonts ...) the PC has no way to show: ignored.
    }
}

bool parameterCharacter(char32_t c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; }

// The length of the SGR sequence at `at` (ESC [ parameters m), or 0 when none starts there.
std::size_t sgrLength(std::u32string_view text, std::size_t at) {
    if (at + 2 >= text.size() || text[at] != escape || text[at + 1] != '[') return 0;
    std::size_t end = at + 2;
    while (end < text.size() && parameterCharacter(text[end]) && end - at < 64) ++end;
    return end < text.size() && text[end] == 'm' ? end + 1 - at : 0;
}

// Erase to the end of the line (ESC [ K), which grep writes after each colour: a page has
// nothing past the end of its line to erase.
std::size_t eraseLineLength(std::u32string_view text, std::size_t at) {
    if (text.substr(at, 3) == U"\x1B[K") return 3;
    if (text.substr(at, 4) == U"\x1B[0K") return 4;
    return 0;
}

}  // namespace

AnsiColours resolveAnsiColours(std::u32string&& text, std::uint8_t normal) {
    AnsiColours out;
    if (text.find(U"\x1B[") == std::u32string::npos) {
        out.characters = std::move(text);
        return out;
    }
    out.characters.reserve(text.size());
    out.attributes.reserve(text.size());
    Pen pen;
    std::uint8_t attribute = normal;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = sgrLength(text, at)) {
            apply(std::u32string_view(text).substr(at + 2, length - 3), pen);
            attribute = pen.attribute(normal);
            ++out.sequences;
            at += length;
            continue;
        }
        if (const std::size_t length = eraseLineLength(text, at)) {
            at += length;
            continue;
        }
        const char32_t character = text[at++];
        out.characters += character;
        out.attributes.push_back(character == '\n' || character == '\r' ? normal : attribute);
    }
    if (out.sequences == 0) out.attributes.clear();
    return out;
}

}  // namespace selfdoc
