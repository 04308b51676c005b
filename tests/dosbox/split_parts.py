#!/usr/bin/env python3
"""The parts of `selfdoc pack --split`, run in DOSBox by the names DOS shows them under, typed
at its prompt in order: each must be the part of that number, its screen the one
`selfdoc play` shows of the same part (Esc typed ahead), on both engines.

    split_parts.py --selfdoc SELFDOC --tool DOSBOX_CASE_TOOL --helpers DIR --conf CONF

Exit status 0 when every part agrees, 1 on a difference, 77 (skipped) without dosbox.
"""

import argparse
import json
import shutil
import sys
import tempfile
from pathlib import Path

import run_case

ESC = "011B"


def check(args, work):
    drive, home = work / "c", work / "home"
    drive.mkdir()
    home.mkdir()
    text = drive / "longtext.txt"
    text.write_text("".join(f"Line {n} of a text that takes three documents, and more words\n"
                            for n in range(1, 3200)), encoding="ascii")
    packed = run_case.run([args.selfdoc, "pack", str(text), "--split", "--title", "Long text"], cwd=drive,
                          text=True)
    if packed.returncode != 0:
        raise run_case.Failure(f"selfdoc pack: {packed.stderr.strip()}")
    text.unlink()
    parts = sorted(entry.name for entry in drive.iterdir())
    if len(parts) < 3 or any(len(Path(name).stem) > 8 for name in parts):
        raise run_case.Failure(f"the parts are not named as DOS names: {parts}")
    for helper in ("KEYS.COM", "DUMP.COM"):
        shutil.copy(Path(args.helpers) / helper, drive / helper)
    batch = ["@echo off"]
    for k, name in enumerate(parts, 1):
        batch += [f"KEYS {ESC} > KEYS.LOG", Path(name).stem, f"DUMP PART{k}.BIN"]
    (drive / "RUN.BAT").write_bytes("\r\n".join(batch).encode("ascii") + b"\r\n")
    run_case.dosbox_run(args, argparse.Namespace(extra_conf=None), drive, home)

    problems = []
    for k, name in enumerate(parts, 1):
        dump = drive / f"PART{k}.BIN"
        if not dump.exists():
            problems.append(f"{Path(name).stem} typed at the prompt left no screen")
            continue
        dos = run_case.dump_of(args, dump)
        dos["ended"] = "quit"
        if f"Long text ({k}/{len(parts)})" not in dos["rows"][0]:
            problems.append(f"{Path(name).stem} shows the title {dos['rows'][0].strip()!r}, not part {k}")
        for engine in run_case.ENGINES:
            played = run_case.run([args.selfdoc, "play", str(drive / name), "--keys", f"wait:0 0x{ESC}",
                                   "--screen", "json", "--engine", engine], text=True)
            problems += [f"{name}: {p}" for p in run_case.compare_screens(engine, dos, json.loads(played.stdout))]
    if problems:
        raise run_case.Failure("\n".join(problems))
    return parts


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
        parts = check(args, work)
    except run_case.Failure as failure:
        print(f"FAIL split parts:\n{failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"ok split parts: {', '.join(parts)} typed by name in DOSBox, each its part, as play shows it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
