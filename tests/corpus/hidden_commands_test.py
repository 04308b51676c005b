#!/usr/bin/env python3
"""The documents of hidden-commands/ each run the program "!" through markup that a reading
of every line from its first byte does not see. For each: `selfdoc check` reports the command
as a warning that says how it is reached, `selfdoc info` lists it (in the packed file) with its place, and
`selfdoc play --trace dos`, with a COMSPEC and the keys that reach it, really runs it, on both
engines: the tools agree with the viewer.

usage: hidden_commands_test.py SELFDOC CORPUS_DIR
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

# name, keys that make the viewer reach the command, words that check's finding must hold,
# what info says about its place
CASES = [
    ("escaped-tilde.txt", "Right Enter", "after Right \u00d71, behind an escaped tilde", "line 2, byte 20"),
    ("past-column-80.txt", "Right Enter", "after Right \u00d71, past column 80", "line 1, byte 80"),
    ("label-offset.txt", "Enter", "as the jump to label 1 (line 2) leaves it", "line 3, byte 5"),
    ("line-table.txt", "Enter", "when line 4 is drawn and its drawing runs on past the end of the text (in the line table, byte 2)",
     "in the line table, byte 2"),
    ("full-hotkey-table.txt", "PgDn Enter", "with the hotkey table full", "line 24, byte 4"),
]

failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL: " + message)


def run(*args):
    return subprocess.run(args, capture_output=True, text=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    selfdoc, corpus = sys.argv[1], Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as scratch:
        for name, keys, how, place in CASES:
            path = str(corpus / name)
            check = run(selfdoc, "check", "--json", "--no-run", "--markup", path)
            if check.returncode != 1:
                fail(f"{name}: check exits {check.returncode}, not 1")
            findings = json.loads(check.stdout)["findings"]
            hidden = [f for f in findings if f["kind"] == "hidden-command"]
            if len(hidden) != 1 or hidden[0]["level"] != "warning" or '"!"' not in hidden[0]["message"]:
                fail(f"{name}: check does not report the one hidden command: {findings}")
            elif how not in hidden[0]["message"]:
                fail(f"{name}: check does not say how it is reached ({how!r}): {hidden[0]['message']}")
            packed = str(Path(scratch) / (name + ".sdx"))
            if run(selfdoc, "pack", "--cp437", "--markup", path, "-o", packed).returncode != 0:
                fail(f"{name}: does not pack")
            info = run(selfdoc, "info", packed)
            programs = info.stdout.split("programs run", 1)[-1]
            if info.returncode != 0 or '"!"' not in programs or place not in programs:
                fail(f"{name}: info does not list the program at {place!r}:\n{info.stdout}")
            for engine in ("native", "image"):
                play = run(selfdoc, "play", "--markup", path, "--env", "COMSPEC=C:\\COMMAND.COM", "--keys", keys,
                           "--trace", "dos", "--dir", scratch, "--engine", engine)
                if '"/C !\\r"' not in play.stderr:
                    fail(f"{name}: play on the {engine} engine does not run the command:\n{play.stderr[-400:]}")
    print(f"{len(CASES)} documents, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
