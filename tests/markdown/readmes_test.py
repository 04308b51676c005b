#!/usr/bin/env python3
"""Real READMEs as documents: this project's own README.md and docs/*.md, the READMEs that
this machine's packages install (/usr/share/doc/*/README.md, and a few compressed), and two written here, one with every
construct and one with the text's own markup at every column of a sideways step. Each packs (--translit), goes through `check` with no warning or error, comes out
of `text`, and shows under tmux (80 x 25) as `selfdoc play` shows it, its contents page and,
after F1, its first chapter.

    readmes_test.py SELFDOC SOURCE_DIR

Exits 77 (skipped) when tmux is not installed.
"""

import glob
import gzip
import os
import shlex
import subprocess
import sys

SELFDOC, SOURCE = sys.argv[1:3]
sys.path.insert(0, os.path.join(SOURCE, "tests"))
import tmux_support as t  # noqa: E402

# Enough of the machine's READMEs to meet the kinds people write, few enough to stay quick.
MOST_FROM_THIS_MACHINE = 8

WRITTEN = """# A project

[![build](https://ci.example/badge.svg)](https://ci.example) A tool that does one thing ~well~.

## Install

```sh
./configure --prefix=$HOME/.local && make && make install   # a line longer than the screen is wide, read sideways
```

- Debian: `apt install project`
- From source:
  1. clone
  2. build

## Usage

| Option | Meaning | Default |
|:-------|:--------|--------:|
| `-v` | say more | off |
| `--width N` | wrap at N columns, a cell long enough to be wrapped within its column | 78 |

> **Note:** tildes such as `~/.config` and `HEAD~1` are text.

- [x] tables
- [ ] plugins

<details><summary>More</summary>Raw HTML's words stay.</details>

## Licence

MIT, see [LICENSE](LICENSE).
"""


def run(*args, check=True):
    result = subprocess.run([SELFDOC, *args], capture_output=True)
    if check and result.returncode != 0:
        raise t.Failure(f"selfdoc {' '.join(args)}: exit {result.returncode}: "
                        f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
    return result


def texts(work):
    own = [os.path.join(SOURCE, "README.md")] + sorted(glob.glob(os.path.join(SOURCE, "docs", "*.md")))
    machine = sorted(glob.glob("/usr/share/doc/*/README.md"))[:MOST_FROM_THIS_MACHINE]
    machine += sorted(glob.glob("/usr/share/doc/*/README.md.gz"))[:2]  # as Debian compresses many
    written = os.path.join(work, "written-README.md")
    with open(written, "w") as f:
        f.write(WRITTEN)
    # The text's own markup at every byte of a sideways step, in code and in paragraphs: no
    # step may cut an escaped tilde into a command, a label or a hotkey (check says so).
    tildes = os.path.join(work, "tildes-README.md")
    with open(tildes, "w") as f:
        f.write("# Tildes\n\n## In code\n\n```\n")
        f.write("".join("x" * k + "~/X{ls}~~/Q\n" for k in range(45)))
        f.write("```\n\n## In text\n\n")
        f.write("".join("y" * k + ' ~/X{ls} ~=q"T" ~#1\n\n' for k in range(45)))
    return own + machine + [written, tildes]


def check_one(tmux, work, path):
    out = os.path.join(work, "out.exe")
    run("pack", path, "-o", out, "--translit")
    if not os.path.getsize(out):
        raise t.Failure(f"{path}: pack wrote nothing")
    findings = run("check", path, check=False)
    if findings.returncode != 0:
        raise t.Failure(f"{path}: check found more than notes:\n{findings.stdout.decode(errors='replace')}")
    text = run("text", path)
    if not text.stdout.strip():
        raise t.Failure(f"{path}: text wrote nothing")
    # The tildes are the writer's markup: no notice offers another reading of them.
    if b"--markup" in text.stderr or b"--literal" in text.stderr:
        raise t.Failure(f"{path}: text says how it read tildes: {text.stderr.decode(errors='replace')}")
    raw = run("text", "--raw", path).stdout
    with (gzip.open if path.endswith(".gz") else open)(path, "rb") as f:
        if raw != f.read():
            raise t.Failure(f"{path}: text --raw is not the Markdown as it is")
    screens = [("its first page", [])]
    first = t.rows_of(run("play", path).stdout.decode())
    if any(row.startswith(" Contents") for row in first):
        screens.append(("its first chapter after F1", ["F1"]))
    tmux.start(f"{shlex.quote(SELFDOC)} view {shlex.quote(path)}")
    for what, keys in screens:
        expected = t.rows_of(run("play", path, "--keys", " ".join(keys)).stdout.decode())
        if keys:
            tmux.keys(*keys)
        t.wait_for_screen(tmux, expected, f"{path}: {what}")
    tmux.keys("Escape")
    t.wait_for(lambda: tmux.show("#{pane_dead}") == "1", f"{path}: the view to end after Esc")


def body(tmux, work):
    failures = []
    checked = texts(work)
    for path in checked:
        try:
            check_one(tmux, work, path)
        except t.Failure as failure:
            failures.append(str(failure))
    if failures:
        raise t.Failure("\n".join(failures))
    print(f"{len(checked)} READMEs packed, checked and viewed: " + ", ".join(checked))


sys.exit(t.run_with_tmux("selfdoc-readmes-", body))
