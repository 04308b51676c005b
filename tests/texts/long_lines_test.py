#!/usr/bin/env python3
"""Nothing of a plain text is out of reach: a line of 5,000 bytes and a one-line file of 50 KB
(minified code), and one of 90 KB, longer than one document, are folded into rows the viewer reaches, each row after the first opening
with the fold mark; every byte of the file is seen on some screen of `selfdoc play` (Right up
to the column offset 1020, PgDn for later rows), `text` gives the file back, and standard
error says what was folded. A one-line file of 100 KB packs with --split; --wrap 78 folds as
fold -s.

    long_lines_test.py SELFDOC
"""

import os
import random
import subprocess
import sys
import tempfile

STEP, LAST_OFFSET, MARK = 20, 1020, "\u00bb"
MARK_BYTES = 7  # a colour code, the glyph, a colour code back


def play(selfdoc, path, keys):
    return subprocess.run([selfdoc, "play", path, "--keys", keys], capture_output=True, text=True,
                          check=True).stdout.split("\n")


def seen_rows(selfdoc, path, pages):
    """Each text row's characters as the screens at every sideways offset show them."""
    rows = {}
    for page in range(pages):
        pgdn = " ".join(["PgDn"] * page)
        screens = [play(selfdoc, path, (pgdn + " " + " ".join(["Right"] * k)).strip())
                   for k in range(LAST_OFFSET // STEP + 1)]
        top = int(screens[0][24].split("Row=")[1][:4])  # the last page may overlap the one before
        for r in range(1, 24):
            first = screens[0][r]
            continued = first.startswith(MARK)
            shown = {}
            for k, screen in enumerate(screens):
                start = k * STEP - (MARK_BYTES - 1 if continued and k else 0)
                for i, c in enumerate(screen[r][:80] if k == len(screens) - 1 else screen[r][:STEP]):
                    shown[start + i] = c
            text = "".join(shown[i] for i in sorted(shown)).rstrip()
            rows[top + r - 1] = (continued, text[1:] if continued else text)
    return [rows[k] for k in sorted(rows)]


def check(selfdoc, work, name, line, pages):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write(line + "\n")
    rows = seen_rows(selfdoc, path, pages)
    joined = ""
    for continued, text in rows:
        if text == "" and not continued:
            break
        joined += text
    # A row's blanks at its end look like the screen's: the bytes are compared without blanks.
    joined, line_seen = joined.replace(" ", ""), line.replace(" ", "")
    if joined != line_seen:
        at = next((i for i, (a, b) in enumerate(zip(joined, line_seen)) if a != b), min(len(joined), len(line_seen)))
        raise SystemExit(f"FAIL: {name}: the screens show {len(joined)} of its {len(line)} bytes; they differ "
                         f"from byte {at}: {joined[at:at + 40]!r} against {line_seen[at:at + 40]!r}")
    out = subprocess.run([selfdoc, "text", path], capture_output=True, text=True, check=True)
    if out.stdout != line + "\n":
        raise SystemExit(f"FAIL: {name}: text does not give the file back")
    if "1 line longer than the viewer reaches (1100 bytes) folded" not in out.stderr:
        raise SystemExit(f"FAIL: {name}: standard error says {out.stderr!r}")
    print(f"ok {name}: every byte of a {len(line)}-byte line seen, text gives it back")


def main():
    selfdoc = sys.argv[1]
    rng = random.Random(5000)
    words = ["alpha", "beta", "gamma", "delta", "e", "configuration", "x"]
    prose = " ".join(rng.choice(words) for _ in range(1200))[:5000]
    code = "".join(rng.choice("abcdefghij();{}=+,.!") for _ in range(50_000))
    with tempfile.TemporaryDirectory(prefix="selfdoc-long-lines-") as work:
        check(selfdoc, work, "history.log", prose, 1)
        check(selfdoc, work, "app.min.js", code, 3)
        # Longer than one document: the parts are cut among its rows.
        check(selfdoc, work, "jquery.min.js", code + code[:40_000], 5)
        big = os.path.join(work, "big.min.js")
        with open(big, "w") as f:
            f.write(code * 2)
        made = subprocess.run([selfdoc, "pack", big, "--split", "-o", os.path.join(work, "BIG.EXE")],
                              capture_output=True, text=True)
        if made.returncode != 0:
            raise SystemExit(f"FAIL: pack --split of a 100 KB line: {made.stderr}")
        print("ok a 100 KB line packs with --split")
        # --wrap 78 folds prose written a paragraph a line as fold -s does (its blanks at the
        # ends of rows, which text drops, aside), on the screen as in the text.
        paragraphs = os.path.join(work, "paragraphs.txt")
        with open(paragraphs, "w") as f:
            f.write(prose[:900] + "\n\n" + prose[900:2000] + "\n")
        folded = subprocess.run(["fold", "-s", "-w", "78", paragraphs], capture_output=True, text=True,
                                check=True).stdout
        expected = "".join(row.rstrip(" ") + "\n" for row in folded.split("\n")[:-1])
        wrapped = subprocess.run([selfdoc, "text", "--wrap", "78", paragraphs], capture_output=True, text=True,
                                 check=True).stdout
        if wrapped != expected:
            raise SystemExit(f"FAIL: text --wrap 78 is not fold -s -w 78:\n{wrapped[:400]}\n{expected[:400]}")
        screen = subprocess.run([selfdoc, "play", "--wrap", "78", paragraphs], capture_output=True, text=True,
                                check=True).stdout.split("\n")
        if [row.rstrip() for row in screen[1:8]] != expected.split("\n")[:7]:
            raise SystemExit(f"FAIL: play --wrap 78 shows {screen[1:8]}")
        print("ok --wrap 78 folds as fold -s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
