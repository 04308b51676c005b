// The screen drawn pixel by pixel with the VGA's glyphs, and written as a PNG by libpng.
#include <dlfcn.h>
#include <png.h>

#include <stdexcept>
#include <string>

#include "authoring/screen_picture.hh"
#include "authoring/vga_glyphs.hh"

namespace selfdoc {
namespace {

constexpr int width = TextVideo::columns * vgaCellWidth;
constexpr int height = TextVideo::rows * vgaCellHeight;
// The cursor of the BIOS text modes: scan lines 13 and 14 of the cell, all nine columns.
constexpr int cursorFirstLine = 13;
constexpr int cursorLastLine = 14;

// The VGA's line-graphics mode: these characters' eighth column carries on into the ninth,
// so that the box-drawing lines join from cell to cell.
bool extendsIntoNinthColumn(std::uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

#define SELFDOC_PNG_QUOTED(number) #number
#define SELFDOC_PNG_NUMBER(number) SELFDOC_PNG_QUOTED(number)
constexpr const char* pngLibrary =
    "libpng" SELFDOC_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." SELFDOC_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);

using WriteToMemory = decltype(&png_image_write_to_memory);

// libpng is opened the first time a picture is written: linked in, it brings the maths
// library, which every command would then load and relocate (`view` for 0.4 MB).
WriteToMemory pngWriter() {
    static const WriteToMemory writer = [] {
        void* handle = dlopen(pngLibrary, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* error = dlerror();
            throw std::runtime_error(std::string("libpng could not be loaded (") + (error ? error : pngLibrary) +
                                     "); install libpng16-16");
        }
        auto* function = reinterpret_cast<WriteToMemory>(dlsym(handle, "png_image_write_to_memory"));
        if (function == nullptr)
            throw std::runtime_error(std::string(pngLibrary) + " has no png_image_write_to_memory");
        return function;
    }();
    return writer;
}

}  // namespace

std::vector<std::uint8_t> screenPixels(const VirtualPc& pc, std::span<const std::uint8_t> glyphs) {
    if (glyphs.size() != vgaGlyphTableSize) throw std::invalid_argument("screenPixels: not a table of 256 glyphs");
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    const CursorPosition cursor = pc.cursor();
    for (int row = 0; row < TextVideo::rows; ++row) {
        for (int column = 0; column < TextVideo::columns; ++column) {
            const TextCell cell = pc.cell(row, column);
            const std::uint8_t ink = textForeground(cell.attribute);
            const std::uint8_t paper = textBackground(cell.attribute);
            const bool hasCursor = cursor.row == row && cursor.column == column;
            const auto glyph = glyphs.subspan(std::size_t{cell.character} * vgaGlyphHeight, vgaGlyphHeight);
            for (int line = 0; line < vgaCellHeight; ++line) {
                unsigned bits = glyph[static_cast<std::size_t>(line)] << 1;
                if (extendsIntoNinthColumn(cell.character)) bits |= (bits >> 1) & 1;
                if (hasCursor && line >= cursorFirstLine && line <= cursorLastLine) bits = 0x1FF;
                std::uint8_t* out = &pixels[static_cast<std::size_t>(row * vgaCellHeight + line) * width +
                                            static_cast<std::size_t>(column * vgaCellWidth)];
                for (int x = 0; x < vgaCellWidth; ++x) out[x] = (bits & (0x100u >> x)) ? ink : paper;
            }
        }
    }
    return pixels;
}

std::vector<std::uint8_t> screenPng(const VirtualPc& pc, std::span<const std::uint8_t> glyphs) {
    const std::vector<std::uint8_t> pixels = screenPixels(pc, glyphs);
    std::uint8_t colourMap[16 * 3];
    for (int colour = 0; colour < 16; ++colour) {
        const std::uint32_t rgb = vgaRgb(static_cast<std::uint8_t>(colour));
        colourMap[colour * 3] = static_cast<std::uint8_t>(rgb >> 16);
        colourMap[colour * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        colourMap[colour * 3 + 2] = static_cast<std::uint8_t>(rgb);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    // libpng's simplified interface reports faults in the image's message, with no longjmp.
    const WriteToMemory writePng = pngWriter();
    png_alloc_size_t size = 0;
    if (!writePng(&image, nullptr, &size, 0, pixels.data(), 0, colourMap)) {
        throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    std::vector<std::uint8_t> out(size);
    if (!writePng(&image, out.data(), &size, 0, pixels.data(), 0, colourMap)) {
        throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    out.resize(size);
    return out;
}

}  // namespace selfdoc
