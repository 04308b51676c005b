#!/usr/bin/env python3
"""One DOSBox case: a document packed by selfdoc, run in DOSBox with keys typed ahead, and its
last screen compared with `selfdoc play` of the same document and keys, on both engines
(--engine native and --engine image).

    run_case.py --selfdoc SELFDOC --tool DOSBOX_CASE_TOOL --helpers DIR --conf CONF
                --build BUILD_DIR [--golden] CASE_DIR

With --golden, CASE_DIR is a golden-screen case (tests/screens/README.md): its doc, title, keys
and args, the names in its files/, and DOSBox on a Hercules card for --mode 7. Its expected
screens are not read: DOSBox's screen is compared with play's as for any case.

DIR holds KEYS.COM, WATCH.COM, DUMP.COM and ROWS50.COM. A case directory holds:
  doc       the document text, code page 437 bytes; or
  doc-from  a golden-screen case (a path below tests/) whose doc and title to take; or
  package   the name of a self-displaying file the build made (CATALOG.EXE), run as it is
  title     the title, one line (default: Test)
  header    words written into the packed file's MZ header, one "OFFSET VALUE" pair a line
            in hexadecimal (0x10 0xFFFE: a file as another packer makes it)
  keys      the key script, at most 15 keys, all waiting before the document starts
  args      more `selfdoc play` options, one per line (e.g. --env COMSPEC=Z:\\COMMAND.COM)
  files     names of files the run writes, one per line: each must be written by both, equal
  dos/      files DOSBox's run must leave on its drive C:, with exactly this content
  dos-screens/  screen dumps (DUMP.COM) that DOSBox's run must leave on C:, one JSON file
            each, named as the dump, holding the fields that must agree (cursor, rows, ...)
  dosbox.conf  more DOSBox settings for this case, read after the common ones
  setup     DOS commands run before the document, one a line (ROWS50, the helper that sets
            the 50-line screen)

In DOSBox the batch file RUN.BAT runs KEYS.COM (the key words), WATCH.COM (which ends the
document once it waits for a key with none left, writing its screen first, as `selfdoc play`
ends a run whose keys are used up), the document, then DUMP.COM, which writes text memory,
cursor, video mode and the exit code of a document that quit. Exit status 0 when everything
agrees, 1 on a difference, 2 on bad use, 77 (skipped) when dosbox is missing.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
DOSBOX_SECONDS = 30
ENGINES = ("native", "image")
SHOWN_ROWS = 4


class Failure(Exception):
    pass


def read_lines(path):
    return [line.strip() for line in path.read_text(encoding="utf-8").splitlines() if line.strip()]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, **kwargs)


def dosbox_run(args, case, drive, home):
    environment = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    environment.pop("DISPLAY", None)
    settings = ["-conf", args.conf]
    if case.extra_conf:
        settings += ["-conf", str(case.extra_conf)]
    command = ["timeout", "-k", "5", str(DOSBOX_SECONDS), "dosbox", *settings,
               "-c", f"mount c {drive}", "-c", "c:", "-c", "call RUN.BAT", "-c", "exit"]
    result = run(command, env=environment, text=True, errors="replace")
    if result.returncode == 124:
        raise Failure(f"DOSBox did not end within {DOSBOX_SECONDS} s")
    if result.returncode != 0:
        raise Failure(f"DOSBox exited {result.returncode}: {result.stderr[-2000:]}")


def dump_of(args, path):
    result = run([args.tool, "screen", str(path)], text=True)
    if result.returncode != 0:
        raise Failure(result.stderr.strip())
    return json.loads(result.stdout)


def compare_screens(name, dos, played):
    problems = []
    if played.get("ended") != dos["ended"]:
        problems.append(f"ended: DOSBox {dos['ended']!r}, {name} {played.get('ended')!r}")
    for field in ("mode", "cursor") + (("exit",) if dos["ended"] == "quit" else ()):
        if dos[field] != played[field]:
            problems.append(f"{field}: DOSBox {dos[field]}, {name} {played[field]}")
    for field in ("rows", "attrs"):
        differing = [row for row, (ours, theirs) in enumerate(zip(dos[field], played[field])) if ours != theirs]
        if len(differing) > SHOWN_ROWS:
            problems.append(f"{field}: {len(differing)} rows differ, the first {SHOWN_ROWS} follow")
        for row in differing[:SHOWN_ROWS]:
            ours, theirs = dos[field][row], played[field][row]
            column = next(i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b)
            problems.append(f"{field} row {row}, from column {column}:\n"
                            f"  DOSBox   |{ours}|\n  {name:<8} |{theirs}|\n"
                            f"            {' ' * column}^")
    return problems


def words_of(text):
    """Words of a golden case's `args`; double quotes group a word with spaces."""
    words, word, in_word, quoted = [], "", False, False
    for c in text:
        if c == '"':
            quoted, in_word = not quoted, True
        elif not quoted and c in " \t\r\n":
            if in_word:
                words.append(word)
            word, in_word = "", False
        else:
            word, in_word = word + c, True
    return words + [word] if in_word else words


class Case:
    """What a run needs from a case directory, in either form."""

    def __init__(self, directory, golden):
        self.directory = directory
        self.keys = directory / "keys"
        self.extra_conf = directory / "dosbox.conf" if (directory / "dosbox.conf").exists() else None
        self.package = None
        self.header_words = []
        self.left_on_dos = []
        self.dumps_on_dos = []
        self.setup = read_lines(directory / "setup") if (directory / "setup").exists() else []
        source = directory
        if golden:
            self.play_args = words_of((directory / "args").read_text()) if (directory / "args").exists() else []
            self.written = sorted(p.name for p in (directory / "files").iterdir()) \
                if (directory / "files").is_dir() else []
            options = self.play_args[:-1]
            if "--mode" in options and self.play_args[options.index("--mode") + 1] == "7":
                self.extra_conf = Path(__file__).resolve().parent / "hercules.conf"
        else:
            if (directory / "doc-from").exists():
                source = Path(__file__).resolve().parents[1] / read_lines(directory / "doc-from")[0]
            if (directory / "package").exists():
                self.package = read_lines(directory / "package")[0]
            if (directory / "header").exists():
                self.header_words = [tuple(int(word, 16) for word in line.split())
                                     for line in read_lines(directory / "header")]
            self.play_args = read_lines(directory / "args") if (directory / "args").exists() else []
            self.written = read_lines(directory / "files") if (directory / "files").exists() else []
            if (directory / "dos").is_dir():
                self.left_on_dos = sorted((directory / "dos").iterdir())
            if (directory / "dos-screens").is_dir():
                self.dumps_on_dos = sorted((directory / "dos-screens").iterdir())
        self.doc = source / "doc"
        self.title = (source / "title").read_text(encoding="utf-8").strip() if (source / "title").exists() else "Test"


def find_file(directory, name):
    """A file by its DOS name: DOS and the host may store it in another case."""
    for entry in directory.iterdir():
        if entry.name.upper() == name.upper() and entry.is_file():
            return entry
    return None


def check_case(args, case, work):
    drive = work / "c"
    home = work / "home"
    drive.mkdir()
    home.mkdir()
    package = drive / "DOC.EXE"
    if case.package:
        shutil.copy(Path(args.build) / case.package, package)
    else:
        packed = run([args.selfdoc, "pack", str(case.doc), "-o", str(package), "--title", case.title, "--cp437", "--markup"],
                     text=True)
        if packed.returncode != 0:
            raise Failure(f"selfdoc pack: {packed.stderr.strip()}")
    if case.header_words:
        data = bytearray(package.read_bytes())
        for offset, value in case.header_words:
            data[offset:offset + 2] = bytes((value & 0xFF, value >> 8))
        package.write_bytes(bytes(data))
    words = []
    if case.keys.exists():
        keys = run([args.tool, "keys", str(case.keys)], text=True)
        if keys.returncode != 0:
            raise Failure(keys.stderr.strip())
        words = keys.stdout.split()
    # DOSBox's keys all wait in the buffer before the document starts; so do play's, typed
    # at tick 0. Keys typed only when the viewer waits for one would miss what the viewer
    # sees when it looks at the keyboard without waiting (the repetition guard does).
    typed_ahead = " ".join(f"wait:0 0x{word}" for word in words)
    for helper in ("KEYS.COM", "WATCH.COM", "DUMP.COM", "ROWS50.COM"):
        shutil.copy(Path(args.helpers) / helper, drive / helper)
    batch = ["@echo off", *case.setup, f"KEYS {' '.join(words)} > KEYS.LOG", "if errorlevel 1 goto end",
             "WATCH WAIT.BIN", "if errorlevel 1 goto end", "DOC.EXE", "DUMP SCREEN.BIN", ":end"]
    (drive / "RUN.BAT").write_bytes("\r\n".join(batch).encode("ascii") + b"\r\n")
    before = {entry.name for entry in drive.iterdir()}

    dosbox_run(args, case, drive, home)
    if not (drive / "SCREEN.BIN").exists():
        said = (drive / "KEYS.LOG").read_text(errors="replace").strip() if (drive / "KEYS.LOG").exists() else ""
        raise Failure(f"DOSBox left no screen dump: {said or 'the document did not end'}")
    if (drive / "WAIT.BIN").exists():
        dos = dump_of(args, drive / "WAIT.BIN")
        dos["ended"] = "waiting"
    else:
        dos = dump_of(args, drive / "SCREEN.BIN")
        dos["ended"] = "quit"
        if dos["termination"] != 0:
            raise Failure(f"the document ended abnormally in DOSBox (DOS termination type {dos['termination']})")

    problems = []
    for expected in case.left_on_dos:
        found = find_file(drive, expected.name)
        if found is None:
            problems.append(f"DOSBox's run left no {expected.name}")
        elif found.read_bytes() != expected.read_bytes():
            problems.append(f"{expected.name} in DOSBox: {found.read_bytes()!r}, expected {expected.read_bytes()!r}")

    # A dump taken by a command the document ran: play runs no command, so what it saw is
    # held in the case itself.
    for expected in case.dumps_on_dos:
        found = find_file(drive, expected.name)
        if found is None:
            problems.append(f"DOSBox's run left no {expected.name}")
            continue
        dumped = dump_of(args, found)
        for field, value in json.loads(expected.read_text(encoding="utf-8")).items():
            if dumped.get(field) != value:
                problems.append(f"{expected.name} in DOSBox: {field} {dumped.get(field)!r}, expected {value!r}")

    for engine in ENGINES:
        directory = work / f"play-{engine}"
        directory.mkdir()
        command = [args.selfdoc, "play", str(package), "--keys", typed_ahead, "--screen", "json",
                   "--dir", str(directory), "--engine", engine, *case.play_args]
        played = run(command, text=True)
        if played.returncode != 0:
            raise Failure(f"selfdoc play ({engine}) exited {played.returncode}: {played.stderr.strip()}")
        problems += compare_screens(engine, dos, json.loads(played.stdout))
        extra = {entry.name.upper() for entry in directory.iterdir()} - {name.upper() for name in case.written}
        if extra:
            problems.append(f"{engine} wrote files no case names: {sorted(extra)}")
        for name in case.written:
            ours, theirs = find_file(drive, name), find_file(directory, name)
            if ours is None or theirs is None:
                problems.append(f"{name}: written by DOSBox {ours is not None}, by {engine} {theirs is not None}")
            elif ours.read_bytes() != theirs.read_bytes():
                problems.append(f"{name}: DOSBox wrote {len(ours.read_bytes())} bytes, {engine} "
                                f"{len(theirs.read_bytes())}, not the same")
    named = {"SCREEN.BIN", "WAIT.BIN", "KEYS.LOG"} | {name.upper() for name in case.written} | \
        {p.name.upper() for p in case.left_on_dos + case.dumps_on_dos}
    unexpected = {entry.name for entry in drive.iterdir()} - before - named
    if unexpected:
        problems.append(f"DOSBox's run left files no case names: {sorted(unexpected)}")
    if problems:
        raise Failure("\n".join(problems))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--selfdoc", "--tool", "--helpers", "--conf", "--build"):
        parser.add_argument(option, required=True)
    parser.add_argument("--golden", action="store_true")
    parser.add_argument("case")
    args = parser.parse_args()
    case = Case(Path(args.case), args.golden)
    if not shutil.which("dosbox"):
        print("dosbox is not installed (Debian package dosbox): skipped")
        return SKIP
    work = Path(tempfile.mkdtemp(prefix="selfdoc-dosbox-"))
    try:
        check_case(args, case, work)
    except Failure as failure:
        print(f"FAIL {case.directory.name}:\n{failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"ok {case.directory.name}: DOSBox's screen equals selfdoc play's ({', '.join(ENGINES)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
