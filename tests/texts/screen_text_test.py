#!/usr/bin/env python3
"""`selfdoc text` keeps every cell the viewer draws: for documents made here of random runs of
words and markup (hotkey definitions and deletions, "~R" and "~r", colour codes, labels,
escaped and lone tildes, title and status commands), each line of `text` is the row that
`selfdoc play` shows for it, blanks at its end dropped.

    screen_text_test.py SELFDOC
"""

import os
import random
import subprocess
import sys
import tempfile

PIECES = ["ab", "word", " ", "  ", "x y", "12", "~R", "~r", '~=k"AB"', '~=q"TARGET"', '~=a""', "~=kz", "~=b ",
          "~1E", "~4f", "~#1", "~#x", "~~", "~{", "~}", "~", "~/N", "~/H{t}", "~/F{s}", "~G", "~1G", '"', "=", "#"]


def line(rng):
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(0, 10)))


def main():
    selfdoc = sys.argv[1]
    rng = random.Random(29)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="selfdoc-screen-text-") as work:
        path = os.path.join(work, "doc.txt")
        for document in range(20):
            lines = [line(rng) for _ in range(23)]
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            screen = subprocess.run([selfdoc, "play", "--markup", path], capture_output=True, text=True,
                                    check=True).stdout.split("\n")
            text = subprocess.run([selfdoc, "text", "--markup", path], capture_output=True, text=True,
                                  check=True).stdout.split("\n")
            for row in range(1, 24):
                if screen[row].rstrip() != text[row - 1]:
                    failures += 1
                    print(f"FAIL: {lines[row - 1]!r}: the screen shows |{screen[row].rstrip()}|, "
                          f"text gives |{text[row - 1]}|")
    print(f"460 lines, {failures} differ from the screen")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
