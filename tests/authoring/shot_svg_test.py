"""`selfdoc shot` of golden cases on both engines: the SVG, read back, holds the case's
screen, attributes and cursor, cell by cell. Usage: shot_svg_test.py SELFDOC CASE_DIR..."""

import sys

from pictures import GoldenCase, read_svg, scratch


def main():
    selfdoc, cases = sys.argv[1], sys.argv[2:]
    failures = 0
    for directory, engine in [(d, e) for d in cases for e in ("native", "image")]:
        case = GoldenCase(directory)
        directory = f"{directory} ({engine})"
        with scratch() as out:
            rows, attrs, cursor = read_svg(case.shot(selfdoc, out, "svg", engine))
        for row in range(25):
            if rows[row] != case.screen[row]:
                print(f"{directory}: row {row} text\n  expected {case.screen[row]!r}\n  picture  {rows[row]!r}")
                failures += 1
            if attrs[row] != case.attrs[row]:
                column = next(c for c in range(80) if attrs[row][c] != case.attrs[row][c])
                print(f"{directory}: row {row} column {column}: attribute {attrs[row][column]} "
                      f"in the picture, {case.attrs[row][column]:02X} expected")
                failures += 1
        if case.cursor and cursor != case.cursor:
            print(f"{directory}: cursor {cursor} in the picture, {case.cursor} expected")
            failures += 1
    print(f"{len(cases)} cases on two engines, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
