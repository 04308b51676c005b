"""`selfdoc shot -o OUT.png` of golden cases on both engines, decoded here pixel by pixel: each
cell is the glyph of the case's character, from the build's table of the VGA font, in the
case's colours, 9 x 16 pixels, with the ninth column the eighth's again for the characters
0xC0 to 0xDF and background for the rest; the cursor is scan lines 13 and 14 of its cell; and
each run of horizontal box-drawing lines is unbroken from its first cell to its last.
Usage: shot_png_test.py SELFDOC GLYPHS.bin CP437_TABLE.cc CASE_DIR..."""

import re
import sys

from pictures import CELL_H, CELL_W, PALETTE, GoldenCase, read_png, scratch

CURSOR_LINES = (13, 14)
HORIZONTAL_LINES = "─═"


def rgb(colour):
    return (colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF)


def code_page(table_source):
    """The characters of code page 437 as the screen files show them, as byte values."""
    text = open(table_source, encoding="utf-8").read()
    body = text[text.index("glyphs = {"):]
    points = [int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]{4})", body[:body.index("};")])]
    assert len(points) == 256, len(points)
    byte_of = {}
    for byte, point in enumerate(points):
        byte_of.setdefault(chr(point), byte)
    return byte_of


def expected_cell(glyphs, character, attribute, cursor):
    """The cell's 16 rows of 9 pixels."""
    ink, paper = rgb(PALETTE[attribute & 0x0F]), rgb(PALETTE[attribute >> 4 & 7])
    rows = []
    for line in range(CELL_H):
        bits = glyphs[character * CELL_H + line]
        pixels = [ink if bits & 0x80 >> x else paper for x in range(8)]
        pixels.append(pixels[7] if 0xC0 <= character <= 0xDF else paper)
        if cursor and line in CURSOR_LINES:
            pixels = [ink] * CELL_W
        rows.append(pixels)
    return rows


def check_cells(what, case, pixels, glyphs, byte_of):
    failures = 0
    for row in range(25):
        for column in range(80):
            character = byte_of[case.screen[row][column]]
            expected = expected_cell(glyphs, character, case.attrs[row][column], case.cursor == (row, column))
            for line in range(CELL_H):
                y = row * CELL_H + line
                got = pixels[y][column * CELL_W:(column + 1) * CELL_W]
                if got != expected[line]:
                    print(f"{what}: row {row} column {column} ({case.screen[row][column]!r}), scan line {line}:\n"
                          f"  expected {expected[line]}\n  picture  {got}")
                    failures += 1
                    break
    return failures


def check_lines_join(what, case, pixels, glyphs, byte_of):
    """Runs of ─ or ═ of two cells or more: every scan line the glyph fills is unbroken."""
    failures = runs = 0
    for row in range(25):
        for match in re.finditer(f"[{HORIZONTAL_LINES}]{{2,}}", case.screen[row]):
            runs += 1
            first, last = match.start(), match.end() - 1
            glyph = glyphs[byte_of[match.group()[0]] * CELL_H:][:CELL_H]
            ink = rgb(PALETTE[case.attrs[row][first] & 0x0F])
            for line in (n for n in range(CELL_H) if glyph[n] == 0xFF):
                span = pixels[row * CELL_H + line][first * CELL_W:(last + 1) * CELL_W]
                if any(p != ink for p in span):
                    print(f"{what}: row {row} columns {first}-{last}: the line on scan line {line} is broken "
                          f"at x {first * CELL_W + next(i for i, p in enumerate(span) if p != ink)}")
                    failures += 1
    return failures, runs


def main():
    selfdoc, glyph_file, table, cases = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    glyphs = open(glyph_file, "rb").read()
    assert len(glyphs) == 256 * CELL_H, len(glyphs)
    byte_of = code_page(table)
    failures = line_runs = 0
    for directory, engine in [(d, e) for d in cases for e in ("native", "image")]:
        case = GoldenCase(directory)
        what = f"{directory} ({engine})"
        with scratch() as out:
            width, height, pixels = read_png(case.shot(selfdoc, out, "png", engine))
        if (width, height) != (720, 400):
            print(f"{what}: {width} x {height} pixels, 720 x 400 expected")
            failures += 1
            continue
        failures += check_cells(what, case, pixels, glyphs, byte_of)
        broken, runs = check_lines_join(what, case, pixels, glyphs, byte_of)
        failures += broken
        line_runs += runs
    if not line_runs:
        print("no case has a run of horizontal lines: the joins went unchecked")
        failures += 1
    print(f"{len(cases)} cases on two engines, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
