#!/usr/bin/env python3
"""Writes the 256 glyphs of code page 437, 8 x 16 pixels each, as 4096 bytes (16 rows of a
glyph one after the other, the leftmost pixel in the high bit), base64-encoded on one line
into OUT (for the web page) and, when RAW is given, as the bytes themselves into RAW (for
selfdoc's own pictures), so that both are drawn with one table.

    vga_font.py FONT.ttf CP437_TABLE.cc OUT [RAW]

The glyphs are read from a pixel font in TrueType form (the Debian package fonts-pc ships
the IBM VGA 8x16 as Px437/Px_IBM_VGA8.ttf), whose outlines lie on a grid of whole pixels:
a pixel is set when its centre lies inside the outline. The code page's characters are the
Unicode table of src/codepage/cp437.cc, so the page and the rest of selfdoc agree on them."""

import base64
import re
import sys

from fontTools.pens.pointInsidePen import PointInsidePen
from fontTools.ttLib import TTFont

WIDTH, HEIGHT = 8, 16


def code_page(table_source):
    with open(table_source, encoding="utf-8") as source:
        text = source.read()
    body = text[text.index("glyphs = {"):]
    points = [int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]{4})", body[: body.index("};")])]
    if len(points) != 256:
        sys.exit(f"vga_font.py: {table_source}: found {len(points)} code points, not 256")
    return points


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: vga_font.py FONT.ttf CP437_TABLE.cc OUT [RAW]")
    font = TTFont(sys.argv[1])
    units = font["head"].unitsPerEm
    if units % HEIGHT:
        sys.exit(f"vga_font.py: {sys.argv[1]}: {units} units per em is no whole number of pixels")
    pixel = units // HEIGHT
    top = font["hhea"].ascent
    cmap = font.getBestCmap()
    glyph_set = font.getGlyphSet()
    out = bytearray()
    for point in code_page(sys.argv[2]):
        if point in (0x0000, 0x0020, 0x00A0):
            out += bytes(HEIGHT)
            continue
        if point not in cmap:
            sys.exit(f"vga_font.py: {sys.argv[1]} has no glyph for U+{point:04X}")
        glyph = glyph_set[cmap[point]]
        if glyph.width != WIDTH * pixel:
            sys.exit(f"vga_font.py: U+{point:04X} is not {WIDTH} pixels wide")
        for row in range(HEIGHT):
            bits = 0
            for column in range(WIDTH):
                pen = PointInsidePen(glyph_set, (column * pixel + pixel / 2, top - row * pixel - pixel / 2))
                glyph.draw(pen)
                if pen.getResult():
                    bits |= 0x80 >> column
            out.append(bits)
    with open(sys.argv[3], "w", encoding="ascii") as target:
        target.write(base64.b64encode(bytes(out)).decode("ascii"))
    if len(sys.argv) == 5:
        with open(sys.argv[4], "wb") as target:
            target.write(bytes(out))


if __name__ == "__main__":
    main()
