#pragma once
// The 80 x 25 text screen as a picture, as a VGA shows it: its 16 colours exactly, the code
// page 437 glyphs, blinking characters and the blinking cursor. The SVG keeps the text as
// text (selectable, one element per run of one colour); the HTML is a <pre> with spans; the
// PNG is the VGA's own 720 x 400 pixels, drawn with its glyphs.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/virtual_pc.hh"

namespace selfdoc {

// A text cell's pixels.
constexpr int vgaCellWidth = 9;
constexpr int vgaCellHeight = 16;

// The VGA's 16 text colours as "#RRGGBB", by colour number.
std::string vgaColour(std::uint8_t colour);
// The same as 0xRRGGBB.
std::uint32_t vgaRgb(std::uint8_t colour);

// With blinking on, as the BIOS leaves it, bit 7 makes the character blink and the
// background has only the eight dark colours.
constexpr std::uint8_t textForeground(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr std::uint8_t textBackground(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
constexpr bool textBlinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

std::string screenSvg(const VirtualPc& pc);
std::string screenHtml(const VirtualPc& pc);

// The screen's 720 x 400 pixels, a colour number each, row by row, drawn with `glyphs` (the
// table of authoring/vga_glyphs.hh) as a VGA draws them: 9 x 16 a cell, the ninth column the
// eighth's again for the line-drawing characters 0xC0 to 0xDF and background otherwise. A
// still picture shows blinking at its visible phase: the characters and the cursor drawn.
std::vector<std::uint8_t> screenPixels(const VirtualPc& pc, std::span<const std::uint8_t> glyphs);
// The same as a PNG file of 16 colours.
std::vector<std::uint8_t> screenPng(const VirtualPc& pc, std::span<const std::uint8_t> glyphs);

}  // namespace selfdoc
