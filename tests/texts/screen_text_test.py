#!/usr/bin/env python3
"""`selfdoc text` keeps every cell the viewer draws: for documents made here of random runs of
words and markup (hotkey definitions and deletions, "~R" and "~r", colour codes, labels,
escaped and lone tildes, title and status commands), each line of `text` is the row that
`selfdoc play` shows for it on both engines, blanks at its end dropped. The documents define
more keys than the hotkey table holds, and some lines end inside a hotkey definition, whose
reading then runs on into the next line (or, on the last line, into the line table).

    screen_text_test.py SELFDOC [DOCUMENTS [LINES]]

With DOCUMENTS and LINES (default 20 of 23 lines) it says how many documents and lines
differ, for measuring; it fails when any does.
"""

import os
import random
import subprocess
import sys
import tempfile

PIECES = ["ab", "word", " ", "  ", "x y", "12", "~R", "~r", '~=k"AB"', '~=q"TARGET"', '~=a""', "~=kz", "~=b ",
          "~1E", "~4f", "~#1", "~#x", "~~", "~{", "~}", "~", "~/N", "~/H{t}", "~/F{s}", "~G", "~1G", '"', "=", "#"]
# More keys than the table's 20 slots, in either case, which the viewer takes as one.
KEYS = "abcdefghijklmnopqrstuvwxyzABCDEFGH0123456789!?"
# What a line may end in: a definition or a deletion that reads on over the line end.
ENDINGS = ['~=k"AB', '~=z"', "~=", "~= ", "~=w", '~=q"0123456789']
WIDTH = 80


def piece(rng):
    choice = rng.random()
    if choice < 0.35:
        return f'~={rng.choice(KEYS)}"{rng.choice(["", "T", "GO TO"])}"'
    if choice < 0.42:
        return f"~={rng.choice(KEYS)}{rng.choice('.- ')}"
    return rng.choice(PIECES)


def line(rng):
    text = "".join(piece(rng) for _ in range(rng.randint(0, 8)))
    return text + rng.choice(ENDINGS) if rng.random() < 0.25 else text


def screen_row(row):
    # The glyphs of a tab and a form feed, which text keeps as control characters.
    return row.replace("\t", "\u25CB").replace("\f", "\u2640")[:WIDTH].rstrip()


def run(args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout.split("\n")


def main():
    selfdoc = sys.argv[1]
    documents = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    lines_each = int(sys.argv[3]) if len(sys.argv) > 3 else 23
    rng = random.Random(29)
    differing_lines = 0
    differing_documents = 0
    with tempfile.TemporaryDirectory(prefix="selfdoc-screen-text-") as work:
        path = os.path.join(work, "doc.txt")
        for _ in range(documents):
            lines = [line(rng) for _ in range(lines_each)]
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            text = run([selfdoc, "text", "--markup", path])
            differs = False
            for engine in ["native", "image"]:
                screen = run([selfdoc, "play", "--markup", "--engine", engine, path])
                for row in range(1, lines_each + 1):
                    if screen[row].rstrip() != screen_row(text[row - 1]):
                        differing_lines += 1
                        differs = True
                        print(f"FAIL: {engine}: {lines[row - 1]!r}: the screen shows |{screen[row].rstrip()}|, "
                              f"text gives |{text[row - 1]}|")
            differing_documents += differs
    print(f"{documents} documents of {lines_each} lines: {differing_documents} differ from the screen "
          f"({differing_lines} rows on the two engines)")
    return 1 if differing_documents else 0


if __name__ == "__main__":
    sys.exit(main())
