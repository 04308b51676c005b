#!/usr/bin/env python3
"""Tildes in texts people bring, each made here: a package log's "1.2~deb12u1", a dotfile's
"~/.bashrc", a man page's "~/", terminfo's "~~", Lua's "a ~= b", git's "HEAD~1", a command
behind a sideways cut, an authored document (the manual's source) and a document with colour
codes alone. Each goes through `play`, `text`, `html`, `pack` (its `extract --plain`, and a
document program into a pipe), `check` and `view` under tmux (80 x 25): a text shown as it is
shows every tilde as the file has it (`text` gives the file back) in the window's one colour,
the manual is read as markup (`text` gives every page that going down it shows), the colour
codes only with --markup (then in their colours), `view` shows the colours `play` shows, every
text out is what `text` gives, `check` finds nothing, and what was chosen is said on standard
error, after the screen for `view`. A line of 5,000 bytes shows folded in `view` as in `play`,
out to the last sideways offset.

    tildes_test.py SELFDOC SOURCE_DIR

Exits 77 (skipped) when tmux is not installed.
"""

import html
import json
import os
import re
import subprocess
import sys

SELFDOC, SOURCE = sys.argv[1:3]
sys.path.insert(0, os.path.join(SOURCE, "tests"))
import tmux_support as t  # noqa: E402

AS_IT_IS = "shown as it is: {n} tilde{s} kept; --markup reads them as markup"
MARKUP = "read as markup for {what}: {n} tilde{s}; --literal shows them as they are"

# A command that a sideways step of 20 would cut into view if the tilde's escape fell on it.
CUT = "x" * 19 + "~/Q{gone}\n" + "y" * 18 + "~~/Q\nlast line\n"


def cases():
    """(name, file, text, options, reading: None for as it is, else what made it markup,
    {row: text}, {row: [(text in the row, its attribute)]})."""
    with open(os.path.join(SOURCE, "docs", "manual.txt"), "rb") as f:
        manual = f.read().decode("cp437")
    return [
        ("a package log", "dpkg.log",
         "2024-05-01 status installed libc6:amd64 2.36-9+deb12u1\n"
         "2024-05-01 upgrade openssl:amd64 3.0.11-1~deb12u2 3.0.13-1~deb12u1\n", [], None, {}, {}),
        ("a dotfile", ".bashrc",
         "# ~/.bashrc: executed by bash(1) for non-login shells.\n"
         "if [ -f ~/.bash_aliases ]; then\n    . ~/.bash_aliases\nfi\nexport PATH=~/bin:~/Documents:$PATH\n",
         [], None, {}, {}),
        ("a man page", "bash.1.txt",
         "FILES\n       ~/.bash_profile\n              The personal initialization file\n"
         "       ~/.bashrc\n              The individual per-interactive-shell startup file\n"
         "       ~/{bin,src} and ~/Templates, ~/2024/notes\n       ~/shell-mail\n", [], None, {}, {}),
        ("terminfo", "xterm.src", "xterm|xterm terminal emulator,\n\tkend=\\E[4~~, kf1=\\EOP, rmso=\\E[27m~,\n",
         [], None, {}, {}),
        ("Lua", "cmp.lua", "if a ~= b then\n  print(a ~= \"x\")\nend\n", [], None, {}, {}),
        ("git", "git.txt", "git diff HEAD~1\ngit rebase -i HEAD~~3\ngit show HEAD~12:README\n", [], None, {}, {}),
        ("a command behind a sideways cut", "cut.txt", CUT, [], None, {}, {}),
        ("the manual's source", "manual.txt", manual, [], "*", {}, {}),
        ("colour codes alone", "colours.txt", "~1EWarning~1F: the disk is ~4Efull~1F.\n", [], None, {}, {}),
        ("colour codes alone, --markup", "colours.txt", "~1EWarning~1F: the disk is ~4Efull~1F.\n",
         ["--markup"], "", {1: "Warning: the disk is full."},
         {1: [("Warning", 0x1E), (": the disk is ", 0x1F), ("full", 0x4E), (".", 0x1F)]}),
    ]


def run(argv, env=None):
    return subprocess.run(argv, capture_output=True, env=env)


def notice(path, text, reading):
    n = text.count("~")
    if reading == "":
        return ""  # chosen on the command line: nothing to say
    line = (AS_IT_IS if reading is None else MARKUP).format(n=n, s="" if n == 1 else "s", what=reading)
    return f"selfdoc: {path}: {line}\n"


def says(stderr, expected):
    """Whether standard error is the notice expected; "*" in it stands for what the notice
    names (which construct, on which line)."""
    if "*" not in expected:
        return stderr == expected
    head, tail = expected.split("*")
    return stderr.startswith(head) and stderr.endswith(tail) and "\n" not in stderr[:-1]


def attributes_of(attrs_text):
    return [[int(row[i:i + 2], 16) for i in range(0, len(row), 2)] for row in attrs_text.strip("\n").split("\n")]


def check_colours(screen, attrs, reading, colours):
    """A text shown as it is keeps the window's one colour; each piece named is in its own."""
    if reading is None and len({a for row in attrs[1:24] for a in row}) != 1:
        raise t.Failure(f"play: the text changes colour: attributes {sorted({a for r in attrs[1:24] for a in r})}")
    for row, pieces in colours.items():
        at = 0
        for piece, attribute in pieces:
            at = screen[row].find(piece, at)
            shown = attrs[row][at:at + len(piece)]
            if at < 0 or shown != [attribute] * len(piece):
                raise t.Failure(f"play: |{piece}| on row {row} is not in attribute {attribute:02X}: {shown}")
            at += len(piece)


def text_gives_every_page(path, options, text):
    """Going down a page at a time, each screen is a run of the lines that text gives, one
    after the other, to the last line."""
    lines = [line.replace("\t", "\u25CB").replace("\f", "\u2640")[:80].rstrip() for line in text.split("\n")[:-1]]
    keys = " ".join(["PgDn"] * (len(lines) // 23 + 2))
    screens = run([SELFDOC, "play", path, *options, "--keys", keys, "--screens", "each"]).stdout.decode()
    at = 0
    for number, line in enumerate(screens.splitlines()):
        rows = [row.replace("\u0000", " ").rstrip() for row in json.loads(line)["rows"][1:24]]
        at = next((i for i in range(at, len(lines)) if (lines[i:i + 23] + [""] * 23)[:23] == rows), None)
        if at is None:
            raise t.Failure(f"text: screen {number} going down by PgDn is no run of its lines:\n" + "\n".join(rows))
    if at + 23 < len(lines):
        raise t.Failure(f"play: PgDn stopped at line {at}, not at the last page of {len(lines)} lines")


def check_case(tmux, work, name, file_name, text, options, reading, rows, colours):
    path = os.path.join(work, file_name)
    data = text.encode("cp437")
    with open(path, "wb") as f:
        f.write(data)
    said = notice(path, text, reading)
    played = run([SELFDOC, "play", path, *options])
    if played.returncode != 0 or not says(played.stderr.decode(), said):
        raise t.Failure(f"play: exit {played.returncode}, said {played.stderr.decode()!r}, not {said!r}")
    screen = t.rows_of(played.stdout.decode())
    if reading is None:
        # Every line as the file has it, from row 1.
        for row, line in enumerate(text.split("\n")[:23], start=1):
            if screen[row] != line.expandtabs(8)[:80].rstrip():
                raise t.Failure(f"play: row {row} is |{screen[row]}|, not the file's |{line}|")
    for row, line in rows.items():
        if screen[row] != line:
            raise t.Failure(f"play: row {row} is |{screen[row]}|, not |{line}|")
    attrs_text = run([SELFDOC, "play", path, *options, "--screen", "attrs"]).stdout.decode()
    check_colours(screen, attributes_of(attrs_text), reading, colours)

    # text gives the file back when it is shown as it is, and the screen's text otherwise.
    out = run([SELFDOC, "text", path, *options])
    if out.returncode != 0 or not says(out.stderr.decode(), said):
        raise t.Failure(f"text: exit {out.returncode}, said {out.stderr.decode()!r}")
    if reading is None and out.stdout.decode().replace("\n", "") != text.expandtabs(8).replace("\n", ""):
        raise t.Failure(f"text gives {out.stdout.decode()[:200]!r}, not the file")
    if reading is not None:
        text_gives_every_page(path, options, out.stdout.decode())

    # html: the page holds the text as it reads, the same as text gives.
    page = os.path.join(work, file_name + ".html")
    made = run([SELFDOC, "html", path, *options, "-o", page])
    with open(page, "rb") as f:
        found = re.findall(rb'<pre id="reading-text">\n(.*?)</pre>', f.read(), re.S)
    if made.returncode != 0 or len(found) != 1 or html.unescape(found[0].decode()) != out.stdout.decode():
        raise t.Failure(f"html: exit {made.returncode}, the page's text is not what text gives")

    packed = os.path.join(work, file_name + ".sdx")
    made = run([SELFDOC, "pack", path, *options, "--title", file_name, "-o", packed])
    if made.returncode != 0 or not says(made.stderr.decode(), said):
        raise t.Failure(f"pack: exit {made.returncode}, said {made.stderr.decode()!r}, not {said!r}")
    # A document is always markup: --literal does not change how the packed file shows.
    if t.rows_of(t.play(SELFDOC, packed, "", "text")) != screen:
        raise t.Failure("the packed file shows otherwise than the text")
    if run([SELFDOC, "play", packed, "--literal"]).stdout != run([SELFDOC, "play", packed]).stdout:
        raise t.Failure("--literal changes how a document shows")
    # The packed file's text out, and a document program's into a pipe, are what text gives.
    program = os.path.join(work, file_name + ".run")
    made = run([SELFDOC, "pack", "--exe", path, *options, "-o", program])
    for how, argv in [("extract --plain", [SELFDOC, "extract", "--plain", packed]), ("the program", [program])]:
        written = run(argv)
        if made.returncode != 0 or written.returncode != 0 or written.stdout != out.stdout:
            raise t.Failure(f"{how}: exit {written.returncode}, not the text that text gives")

    checked = run([SELFDOC, "check", "--no-run", path, *options])
    # Each is a sound text for the way it is read: the manual as its author wrote it.
    if not says(checked.stderr.decode(), said) or checked.returncode != 0 or \
            checked.stdout.decode() != f"{path}: no findings\n":
        raise t.Failure(f"check: exit {checked.returncode}, said {checked.stderr.decode()!r}: "
                        f"{checked.stdout.decode()[:300]}")

    if name == "a command behind a sideways cut":
        # Right by one step: the "~/Q" after the cut is no command, so the next row is drawn.
        stepped = t.rows_of(t.play(SELFDOC, path, "Right", "text"))
        if stepped[2] != "~/Q":
            raise t.Failure(f"Right: row 2 is |{stepped[2]}|, not |~/Q|: the first row's command acted")

    t.start_from_shell(tmux, " ".join([SELFDOC, "view", *options, path]), work, screen)
    t.type_script(tmux, "Right Left")
    t.wait_for_screen(tmux, screen, f"{name}: Right Left", attrs=attrs_text)
    t.esc_leaves_shell(tmux, work, name)
    # The notice wraps at the pane's edge: looked for with blanks and line ends left out.
    if said and "".join(said.split("*")[0].split()) not in "".join(tmux.capture().split()):
        raise t.Failure(f"view: no |{said.strip()}| on the shell's screen after the viewer:\n{tmux.capture()}")


def long_text(work):
    """A log of several parts reads alike in every part: `text` gives it back whole."""
    path = os.path.join(work, "history.log")
    text = "".join(f"{n:06} upgrade libfoo{n}:amd64 1.{n}~deb12u1 ~/.cache/{n}\n" for n in range(4000))
    with open(path, "w") as f:
        f.write(text)
    out = run([SELFDOC, "text", path])
    if out.returncode != 0 or out.stdout.decode() != text:
        raise t.Failure(f"text of a long log: exit {out.returncode}, said {out.stderr!r}, "
                        f"{'the same' if out.stdout.decode() == text else 'not the'} text")
    print("ok a long log, in parts, as it is")


def long_line_in_view(tmux, work):
    """A 5,000-byte line shows folded in view as in play, its last bytes at the last offset."""
    path = os.path.join(work, "long.log")
    words = ["upgrade", "libfoo", "1.2~deb12u1", "~/.cache", "x"]
    line = " ".join(words[n % len(words)] + str(n) for n in range(700))[:5000]
    with open(path, "w") as f:
        f.write(line + "\n")
    keys = " ".join(["Right"] * 51)
    start = t.rows_of(t.play(SELFDOC, path, "", "text"))
    t.start_from_shell(tmux, f"{SELFDOC} view {path}", work, start)
    t.type_script(tmux, keys)
    t.wait_for_screen(tmux, t.rows_of(t.play(SELFDOC, path, keys, "text")), "the last sideways offset")
    t.esc_leaves_shell(tmux, work, "a long line")
    if "folded" not in "".join(tmux.capture().split("\n")):
        raise t.Failure("view says nothing of the folded line")
    print("ok a 5000-byte line in view, as in play")


def environment_chooses(work):
    """SELFDOC_OPTIONS=--literal shows the manual's source as it is; the command line wins."""
    path = os.path.join(work, "manual.txt")
    env = dict(os.environ, SELFDOC_OPTIONS="--literal")
    out = run([SELFDOC, "text", path], env)
    with open(path, "rb") as f:
        source = f.read()
    if out.returncode != 0 or out.stderr or out.stdout.count(b"~") != source.count(b"~"):
        raise t.Failure(f"SELFDOC_OPTIONS=--literal: text has {out.stdout.count(b'~')} tildes, said {out.stderr!r}")
    if run([SELFDOC, "text", "--markup", path], env).stdout.count(b"~") == source.count(b"~"):
        raise t.Failure("--markup does not win over SELFDOC_OPTIONS=--literal")
    both = run([SELFDOC, "check", "--markup", "--literal", path])
    if both.returncode != 2 or b"--markup and --literal exclude each other" not in both.stderr:
        raise t.Failure(f"check --markup --literal: exit {both.returncode}, said {both.stderr!r}")
    print("ok SELFDOC_OPTIONS chooses, the command line wins")


def main():
    def body(tmux, work):
        failures = []
        for name, *rest in cases():
            try:
                check_case(tmux, work, name, *rest)
                print(f"ok {name}")
            except t.Failure as failure:
                failures.append(f"{name}: {failure}")
        environment_chooses(work)
        long_text(work)
        long_line_in_view(tmux, work)
        if failures:
            raise t.Failure("\n".join(failures))

    return t.run_with_tmux("selfdoc-tildes-", body)


if __name__ == "__main__":
    sys.exit(main())
