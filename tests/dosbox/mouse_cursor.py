#!/usr/bin/env python3
"""A mouse cursor that a program left shown, in DOSBox (whose mouse driver draws it into text
memory, keeping the cell it covers to put back when it hides or moves the cursor): the viewer
hides it while it runs, so that no cell from before the redraw is put back over the page
later, and shows it again as it quits; a cursor left hidden stays hidden. Each screen is
compared with `selfdoc play` of the same keys on both engines, cell by cell.

    mouse_cursor.py --selfdoc SELFDOC --tool DOSBOX_CASE_TOOL --helpers DIR --conf CONF

Exit status 0 when all agrees, 1 on a difference, 77 (skipped) without dosbox.
"""

import argparse
import json
import shutil
import sys
import tempfile
from pathlib import Path

import run_case

PGDN, ESC = "5100", "011B"


def play(args, package, key, engine):
    played = run_case.run([args.selfdoc, "play", str(package), "--keys", f"wait:0 0x{key}", "--screen", "json",
                           "--engine", engine], text=True)
    return json.loads(played.stdout)


def cells_differing(dos, played):
    return [(row, column) for row in range(25) for column in range(80)
            if (dos["rows"][row][column], dos["attrs"][row][2 * column:2 * column + 2])
            != (played["rows"][row][column], played["attrs"][row][2 * column:2 * column + 2])]


def check(args, work):
    drive, home = work / "c", work / "home"
    drive.mkdir()
    home.mkdir()
    text = drive / "doc.txt"
    text.write_text("".join(f"Line {n}: the text under the mouse cursor, drawn again and again.\n"
                            for n in range(1, 61)), encoding="ascii")
    package = drive / "DOC.EXE"
    packed = run_case.run([args.selfdoc, "pack", str(text), "-o", str(package), "--title", "Mouse"], text=True)
    if packed.returncode != 0:
        raise run_case.Failure(f"selfdoc pack: {packed.stderr.strip()}")
    text.unlink()
    for helper in ("KEYS.COM", "WATCH.COM", "DUMP.COM", "MSHOW.COM", "MHIDE.COM"):
        shutil.copy(Path(args.helpers) / helper, drive / helper)
    batch = ["@echo off",
             # shown before, a page redrawn, the viewer ended by WATCH as it waits; hiding the
             # cursor then must put back no cell from before the redraw
             "MSHOW", f"KEYS {PGDN} > KEYS.LOG", "WATCH WAIT.BIN", "DOC.EXE", "MHIDE", "DUMP REDRAWN.BIN",
             # shown before, Esc: shown again after, over a cell of the viewer's last screen
             "MSHOW", f"KEYS {ESC} > KEYS.LOG", "DOC.EXE", "DUMP SHOWN.BIN", "MHIDE", "DUMP AFTER.BIN",
             # hidden before, Esc: hidden after
             "MSHOW", "MHIDE", f"KEYS {ESC} > KEYS.LOG", "DOC.EXE", "DUMP HIDDEN.BIN"]
    (drive / "RUN.BAT").write_bytes("\r\n".join(batch).encode("ascii") + b"\r\n")
    run_case.dosbox_run(args, argparse.Namespace(extra_conf=None), drive, home)

    problems = []
    dumps = (("WAIT.BIN", PGDN, 0), ("REDRAWN.BIN", PGDN, 0), ("SHOWN.BIN", ESC, 1), ("AFTER.BIN", ESC, 0),
             ("HIDDEN.BIN", ESC, 0))
    for dump, key, cursor_cells in dumps:
        if not (drive / dump).exists():
            problems.append(f"DOSBox left no {dump}")
            continue
        dos = run_case.dump_of(args, drive / dump)
        for engine in run_case.ENGINES:
            differing = cells_differing(dos, play(args, package, key, engine))
            if len(differing) != cursor_cells:
                problems.append(f"{dump}: {len(differing)} cells differ from {engine}'s screen (cells "
                                f"{differing[:4]}), {cursor_cells} expected: the mouse cursor's")
    if problems:
        raise run_case.Failure("\n".join(problems))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--selfdoc", "--tool", "--helpers", "--conf"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if not shutil.which("dosbox"):
        print("dosbox is not installed (Debian package dosbox): skipped")
        return run_case.SKIP
    work = Path(tempfile.mkdtemp(prefix="selfdoc-dosbox-"))
    try:
        check(args, work)
    except run_case.Failure as failure:
        print(f"FAIL mouse cursor:\n{failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok mouse cursor: hidden over the redraw, shown again after Esc, a hidden one left hidden")
    return 0


if __name__ == "__main__":
    sys.exit(main())
