#!/usr/bin/env python3
"""Applies each mutation of the table in docs/upkeep.md to a scratch copy of the tree, builds
it, runs the tests the table names and reports every mutation that no test caught.

    tests/mutations/run_mutations.py [--scratch DIR] [--jobs N] [--test NAME ...] [ID ...]

The copy is made once in DIR (default: a fresh folder under /tmp) from the files git tracks
or does not ignore, as they stand in the working tree, and built once; each mutation is then
one edit, an incremental build and the named tests, and the file is put back before the next. Run by hand: it takes a few minutes, so CI's
default run leaves it out. Exit status: 0 when every mutation was caught, 1 when one survived
or could not be applied, 2 on bad use. With --test (once for each test), every mutation runs
those tests instead of the ones its row names: whether they alone catch every row.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(SOURCE, "docs", "upkeep.md")


def cells(line):
    """The cells of a Markdown table row; a backslash before | keeps it in the cell."""
    parts, cell, i = [], "", 1
    while i < len(line.rstrip()) - 1:
        if line[i] == "\\" and line[i + 1] == "|":
            cell += "|"
            i += 2
            continue
        if line[i] == "|":
            parts.append(cell.strip())
            cell = ""
        else:
            cell += line[i]
        i += 1
    parts.append(cell.strip())
    return parts


def code(cell):
    """A cell's code, between backticks; an empty pair of backticks deletes."""
    match = re.fullmatch(r"`(.*)`", cell)
    if not match:
        raise ValueError(f"not code in backticks: {cell}")
    return match.group(1)


def mutations():
    rows, inside = [], False
    with open(TABLE, encoding="utf-8") as table:
        for line in table:
            if line.startswith("## "):
                inside = line.strip() == "## Mutations"
                continue
            if not inside or not line.startswith("| "):
                continue
            row = cells(line)
            if len(row) != 5 or row[0] in ("id",) or set(row[0]) <= set("-: "):
                continue
            ident, path, before, after, tests = row
            rows.append({"id": ident, "path": path, "before": code(before), "after": code(after),
                         "tests": tests.replace("`", "").split()})
    return rows


def run(command, cwd, log):
    with open(log, "w") as out:
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scratch", help="where to copy and build the tree (default: a new folder in /tmp)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--test", action="append", metavar="NAME", help="run this test for every mutation instead")
    parser.add_argument("ids", nargs="*", help="only these mutations")
    options = parser.parse_args()

    table = mutations()
    if options.test:
        for m in table:
            m["tests"] = options.test
    if options.ids:
        table = [m for m in table if m["id"] in options.ids]
        if len(table) != len(options.ids):
            print("run_mutations: no such mutation in docs/upkeep.md", file=sys.stderr)
            return 2
    if not table:
        print("run_mutations: the table in docs/upkeep.md lists no mutation", file=sys.stderr)
        return 2

    scratch = options.scratch or tempfile.mkdtemp(prefix="selfdoc-mutations-")
    tree, build = os.path.join(scratch, "tree"), os.path.join(scratch, "build")
    tracked = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=SOURCE, check=True,
                             capture_output=True).stdout.decode().split("\0")
    for name in filter(None, tracked):
        source = os.path.join(SOURCE, name)
        if not os.path.isfile(source):
            continue
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not os.path.exists(target) or open(source, "rb").read() != open(target, "rb").read():
            shutil.copy2(source, target)
    # A file the tree no longer holds leaves the copy too (a source moved to another folder).
    listed = {os.path.normpath(os.path.join(tree, name)) for name in tracked if name}
    for root, _, files in os.walk(tree):
        for name in files:
            if os.path.normpath(os.path.join(root, name)) not in listed:
                os.remove(os.path.join(root, name))
    log = os.path.join(scratch, "log")
    os.makedirs(log, exist_ok=True)
    print(f"scratch copy in {scratch}")
    if run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DSELFDOC_TESTS=ON"],
           scratch, os.path.join(log, "configure")) != 0 or \
       run(["cmake", "--build", build, "-j", str(options.jobs)], scratch, os.path.join(log, "build")) != 0:
        print(f"run_mutations: the unchanged copy does not build; see {log}", file=sys.stderr)
        return 1

    listing = subprocess.run(["ctest", "-N"], cwd=build, capture_output=True, text=True).stdout
    known = set(re.findall(r"Test +#\d+: (\S+)", listing))
    survivors = 0
    for m in table:
        missing = [t for t in m["tests"] if t not in known]
        if missing or not m["tests"]:
            print(f"{m['id']}: not applied: no test named {' '.join(missing) or '(none)'}")
            survivors += 1
            continue
        path = os.path.join(tree, m["path"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        if original.count(m["before"]) != 1:
            print(f"{m['id']}: not applied: the code stands {original.count(m['before'])} times in {m['path']}")
            survivors += 1
            continue
        names = "|".join(re.escape(t) for t in m["tests"])
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(m["before"], m["after"]))
            built = run(["cmake", "--build", build, "-j", str(options.jobs)], scratch,
                        os.path.join(log, m["id"] + ".build")) == 0
            if not built:
                verdict = "NOT APPLIED: the mutated copy does not compile; mend the row"
            else:
                failed = run(["ctest", "-R", f"^({names})$", "-j", str(options.jobs), "--output-on-failure",
                              "--no-tests=error"], build, os.path.join(log, m["id"] + ".tests")) != 0
                verdict = "caught" if failed else "SURVIVED"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        if not verdict.startswith("caught"):
            survivors += 1
        print(f"{m['id']}: {verdict} ({m['path']}; {' '.join(m['tests'])})", flush=True)
    # Leave the copy built as it was, for the next run.
    run(["cmake", "--build", build, "-j", str(options.jobs)], scratch, os.path.join(log, "rebuild"))
    print(f"{len(table)} mutations, {survivors} not caught or not applied")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
