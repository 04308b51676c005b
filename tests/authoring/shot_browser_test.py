"""`selfdoc shot` pictures in a real browser: headless Chromium renders the SVG and the HTML of
a golden case, and the screenshot shows each cell's background in its exact VGA colour and
each character's glyph in its foreground colour. Skips (exit 77) without Chromium.
Usage: shot_browser_test.py SELFDOC CASE_DIR"""

import os
import shutil
import subprocess
import sys

from pictures import CELL_H, CELL_W, PALETTE, GoldenCase, read_png, scratch

SKIP = 77


def browser():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


def screenshot(chromium, page, png, profile):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--hide-scrollbars", "--window-size=720,400",
               "--screenshot=" + png, "file://" + page]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def rgb(colour):
    return (colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF)


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def check(case, pixels, what, drift):
    """Blank cells show their background at the cell's centre; other cells that do not blink
    hold a pixel close to their foreground colour."""
    failures = 0
    for row in range(25):
        for column in range(80):
            attribute = case.attrs[row][column]
            background = rgb(PALETTE[attribute >> 4 & 7])
            foreground = rgb(PALETTE[attribute & 0x0F])
            x0 = column * CELL_W + round(column * drift)
            y0 = row * CELL_H
            char = case.screen[row][column]
            if char == " ":
                same_row = case.screen[row][max(0, column - 1):column + 2] == " " * len(case.screen[row][max(0, column - 1):column + 2])
                if same_row and pixels[y0 + 8][x0 + 4] != background:
                    print(f"{what}: row {row} column {column}: background {pixels[y0 + 8][x0 + 4]}, {background} expected")
                    failures += 1
            elif char.isalnum() and not attribute & 0x80 and foreground != background:
                cell = [pixels[y][x] for y in range(y0, y0 + CELL_H) for x in range(max(0, x0 - 2), min(720, x0 + CELL_W + 2))]
                if min(distance(p, foreground) for p in cell) > 90:
                    print(f"{what}: row {row} column {column} {char!r}: no pixel near {foreground}")
                    failures += 1
    return failures


def main():
    chromium = browser()
    if not chromium:
        print("SKIP: no chromium on this machine (Debian package chromium)")
        return SKIP
    selfdoc, directory = sys.argv[1], sys.argv[2]
    case = GoldenCase(directory)
    failures = 0
    with scratch() as out:
        # The SVG places every cell exactly; the HTML lays out a font's advance of 9.03 pixels.
        for extension, drift in (("svg", 0.0), ("html", 0.03)):
            page = case.shot(selfdoc, out, extension)
            png = os.path.join(out, extension + ".png")
            screenshot(chromium, page, png, os.path.join(out, "profile-" + extension))
            width, height, pixels = read_png(png)
            if (width, height) != (720, 400):
                print(f"{extension}: screenshot {width} x {height}, 720 x 400 expected")
                failures += 1
                continue
            failures += check(case, pixels, extension, drift)
    print(f"{failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
