#!/usr/bin/env python3
"""Lists the functions that `selfdoc view` runs, for the link to lay out first.

    view_path_functions.py SELFDOC [--out cmake/view_path_functions.txt] [--docs DIR]

Runs `selfdoc view` under valgrind's callgrind in an 80 x 25 pseudo-terminal on a packed
document, on a plain text and on the sample document (docs/sample.txt, with its colours,
labels and hotkeys), with the keys a reader uses (moves, a find, a line number, automatic
scrolling), and writes every function of selfdoc's own that ran, by its symbol name, one a
line; then those that a long text, a text that ICU converts and the image engine run besides. The linker script puts these functions ahead of the rest of the view path's code: the
kernel maps a program's pages in 64 KB runs around each page touched, and the functions that
run lie among many that do not. A name that no longer exists matches nothing and costs
nothing; a function that runs and is missing from the list only costs the run of pages it
lies in. Run it again after large changes to the view path (it needs valgrind; Debian
`valgrind`).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_text_bench import make_text as make_long_text  # noqa: E402
from terminal_bench import Pty, make_text  # noqa: E402

# The keys as an xterm sends them (PgDn, Down, PgUp, Up, Right, Left, End, Home, a find and its
# repeat, a line number, then automatic scrolling, which a key ends); each is given time to be
# done under valgrind.
KEYS = ([b"\x1b[6~"] * 3 + [b"\x1bOB"] * 3 + [b"\x1b[5~", b"\x1bOA", b"\x1bOC", b"\x1bOD", b"\x1b[F", b"\x1b[H"]
        + [b"F", b"the\r", b"C", b"N", b"100\r", b"\x13", b"\x1bOB"])
QUIT = b"\x1b"

HEADER = """\
# The functions `selfdoc view` runs, by symbol name, one a line: the link lays them out first,
# in this order (CMakeLists.txt, cmake/view_path.ld.in). Written by bench/view_path_functions.py; a name
# that no longer exists matches nothing, so a stale list only costs memory. Run it again after
# large changes to the view path.
"""


def run_under_callgrind(selfdoc, view, out, work):
    argv = ["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no", "--compress-strings=no",
            f"--callgrind-out-file={out}", selfdoc, "view"] + view
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color", "LANG": "C.UTF-8",
           "HOME": work}
    p = Pty(argv, env)
    p.pump(quiet=3, limit=60)
    for key in KEYS:
        p.send(key)
        p.pump(quiet=1, limit=30 if key != b"\x13" else 3)  # automatic scrolling writes on
    p.send(QUIT)
    p.pump(quiet=2, limit=30)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        pid, _ = os.waitpid(p.pid, os.WNOHANG)
        if pid:
            break
        time.sleep(0.1)
    else:
        p.close(QUIT)
    if not os.path.exists(out):
        sys.exit(f"valgrind wrote no profile for view {' '.join(view)}")


def functions_that_ran(profile):
    names = set()
    for line in open(profile, encoding="utf-8", errors="replace"):
        match = re.match(r"^fn=(?:\(\d+\) ?)?(\S*)", line)
        if match and match.group(1):
            names.add(match.group(1))
    return names


def own_functions(selfdoc, ran):
    """The functions of selfdoc's own among `ran`, by every name their address has: a
    constructor's complete and base forms are one function, in a section named after one of
    them, and valgrind names either."""
    listing = subprocess.run(["nm", "--defined-only", selfdoc], capture_output=True, text=True, check=True).stdout
    names = {}
    for fields in (line.split() for line in listing.splitlines()):
        if len(fields) == 3 and fields[1] in "tTwW":
            names.setdefault(fields[0], []).append(fields[2])
    return {name for aliases in names.values() if ran.intersection(aliases) for name in aliases}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("selfdoc")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "cmake", "view_path_functions.txt"))
    parser.add_argument("--docs", default=os.path.join(here, "..", "docs"))
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is not installed (Debian: valgrind)")
    selfdoc = os.path.abspath(args.selfdoc)
    work = tempfile.mkdtemp(prefix="selfdoc-view-path-")
    try:
        text = os.path.join(work, "bench.txt")
        make_text(text)
        packed = os.path.join(work, "bench.sdx")
        subprocess.run([selfdoc, "pack", text, "-o", packed, "--title", "Benchmark"], check=True)
        sample = os.path.join(work, "sample.sdx")
        subprocess.run([selfdoc, "pack", "--markup", os.path.join(args.docs, "sample.txt"), "-o", sample], check=True)
        # What every view of a text or a document runs, then what a long text, a text that ICU
        # converts and the image engine run besides: laid out after it, so that they cost the
        # first no run of pages.
        latin = os.path.join(work, "latin.txt")
        make_long_text(latin, "latin", 1 << 20)
        cyrillic = os.path.join(work, "cyrillic.txt")
        make_long_text(cyrillic, "cyrillic", 50 * 1024)
        groups = [[[packed], [text], [sample]], [[latin], [cyrillic], ["--engine", "image", packed]]]
        ran = []
        for n, views in enumerate(groups):
            ran.append(set())
            for k, view in enumerate(views):
                profile = os.path.join(work, f"callgrind.{n}.{k}")
                run_under_callgrind(selfdoc, view, profile, work)
                ran[n] |= functions_that_ran(profile)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    # Only C++ functions: their sections are named after them (-ffunction-sections); the start-up
    # code and the static initialisers have rules of their own. A function's cold part (".cold")
    # lies apart from it on purpose.
    def listed(names):
        return sorted(name for name in own_functions(selfdoc, names) if name.startswith("_Z") and ".cold" not in name)

    first = listed(ran[0])
    then = [name for name in listed(ran[1]) if name not in set(first)]
    with open(args.out, "w") as f:
        f.write(HEADER)
        f.write("".join(name + "\n" for name in first))
        f.write("# Then what a long text, a text that ICU converts and the image engine run besides.\n")
        f.write("".join(name + "\n" for name in then))
    listed = first + then
    print(f"{len(listed)} functions written to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
