#!/usr/bin/env python3
"""selfdoc view end to end under tmux (80 x 25, TERM=tmux-256color).

    tmux_view_test.py SELFDOC SOURCE_DIR screens|hygiene|signals|comspec|everyday

screens: for each key script, the pane shows what `selfdoc play` shows for the same
document and keys, row for row, and every cell's colours are its PC attribute.
hygiene: after Esc, SIGTERM, Ctrl+Z and a resize, the terminal is as the shell had it.
signals: every signal that ends the viewer leaves the terminal as the shell had it, and
the viewer ends with the signal; a terminal that goes away ends the viewer.
comspec: a document's command runs only through a COMSPEC that names a program by its
full path.
everyday: at 80 x 24 the pane shows rows 1 to 24 of `selfdoc play` and the title bar's text
as its title, the shell's title back after Esc; at 79 x 24 q leaves the notice; TERM=dumb is
refused under the name the program was called by (selfdoc's or a document program's own);
NO_COLOR shows no colours.
Exits 77 (skipped) when tmux is not installed.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
TMUX_KEYS = {
    "esc": "Escape", "enter": "Enter", "tab": "Tab", "backspace": "BSpace", "space": "Space",
    "up": "Up", "down": "Down", "left": "Left", "right": "Right", "home": "Home", "end": "End",
    "pgup": "PPage", "pgdn": "NPage", "ins": "IC", "del": "DC",
}

# (document, key script); scripts use the key names of `selfdoc play`.
CASES = [
    ("manual", ""),
    ("manual", "PgDn PgDn Down Down Up"),
    ("manual", "End PgUp Up Right Right Left"),
    ("manual", "F3"),
    ("manual", "k Down"),
    ("manual", 'F "terminal" Enter C'),
    ("manual", 'N "300" Enter Down'),
    ("manual", "A-k"),
    ("manual", "s PgDn Down Up"),
    ("manual", "PgDn PgDn Home"),
    ("sample", ""),
    ("sample", "F2"),
    ("sample", "M Down Down Down"),
    ("sample", "End Up Up Up Up Up"),
]


class Failure(Exception):
    pass


class Tmux:
    def __init__(self, work):
        self.socket = f"selfdoc-test-{os.getpid()}"
        self.work = work
        self.config = os.path.join(work, "tmux.conf")
        with open(self.config, "w") as f:
            f.write("set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 0\n"
                    "set -g remain-on-exit on\n")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        self.env.pop("COLORTERM", None)

    def run(self, *args, check=True):
        result = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", self.config, *args], env=self.env,
                                capture_output=True, text=True, errors="replace")
        if check and result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def start(self, command, width=80, height=25):
        # A second session keeps the server up between the cases.
        if "keep" not in self.run("list-sessions", "-F", "#{session_name}", check=False).split():
            self.run("new-session", "-d", "-s", "keep", "sleep 3600")
        self.run("kill-session", "-t", "t", check=False)
        self.run("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height), command)

    def stop(self):
        self.run("kill-server", check=False)

    def keys(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def literal(self, text):
        self.run("send-keys", "-t", "t", "-l", text)

    def capture(self, escapes=False):
        args = ["capture-pane", "-p", "-t", "t"] + (["-e", "-N"] if escapes else [])
        return self.run(*args)

    def show(self, what):
        return self.run("display", "-p", "-t", "t", what).strip()


def rows_of(text):
    rows = text.split("\n")[:25]
    rows += [""] * (25 - len(rows))
    return [row.rstrip() for row in rows]


def wait_for(predicate, what, timeout=8.0):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def wait_for_screen(tmux, expected, what):
    last = []

    def same():
        last[:] = rows_of(tmux.capture())
        return last == expected

    try:
        wait_for(same, what)
    except Failure:
        diff = [f"  row {i:2}: want |{e}|\n          got  |{g}|" for i, (e, g) in enumerate(zip(expected, last)) if e != g]
        raise Failure(f"{what}: the pane differs from selfdoc play\n" + "\n".join(diff))


def split_script(script):
    return re.findall(r'"(?:[^"\\]|\\.)*"|\S+', script)


def type_script(tmux, script):
    for token in split_script(script):
        if token.startswith('"'):
            tmux.literal(token[1:-1].replace('\\"', '"').replace("\\\\", "\\"))
        elif token.lower() in TMUX_KEYS:
            tmux.keys(TMUX_KEYS[token.lower()])
        elif re.fullmatch(r"[Ff]([1-9]|10)", token):
            tmux.keys(token.upper())
        elif re.fullmatch(r"[CcAa]-.", token):
            tmux.keys(("C-" if token[0] in "Cc" else "M-") + token[2])
        elif len(token) == 1:
            tmux.literal(token)
        else:
            raise Failure(f"no tmux key for {token!r}")
        # Past the escape delay, so that a lone Esc is not read as Alt with the next key.
        time.sleep(0.08)


def play(selfdoc, document, script, screen):
    result = subprocess.run([selfdoc, "play", document, "--keys", script, "--screen", screen],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure(f"selfdoc play {script!r}: {result.stderr.strip()}")
    return result.stdout


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def colour_cells(captured):
    """The foreground and background of every cell of an escaped capture, as ANSI indexes.
    tmux sends only the changes from the cell before, across the ends of the lines."""
    rows = []
    fg, bg = -1, -1
    for line in captured.split("\n")[:25]:
        cells = []
        at = 0
        while at < len(line):
            match = SGR.match(line, at)
            if match:
                params = [int(p) if p else 0 for p in match.group(1).split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg, bg = -1, -1
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif p == 39:
                        fg = -1
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 49:
                        bg = -1
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        if p == 38:
                            fg = params[i + 2]
                        else:
                            bg = params[i + 2]
                        i += 2
                    i += 1
                at = match.end()
                continue
            cells.append((line[at], fg, bg))
            at += 1
        rows.append(cells)
    return rows


def check_colours(tmux, attrs_text, what):
    attrs = [row.split() if " " in row else [row[i:i + 2] for i in range(0, len(row), 2)]
             for row in attrs_text.strip("\n").split("\n")]
    cells = colour_cells(tmux.capture(escapes=True))
    problems = []
    for r in range(25):
        # tmux leaves erased cells at the end of a row out of its capture; their colours
        # are checked against a terminal model in the painter's unit tests.
        for c in range(min(80, len(cells[r]))):
            attribute = int(attrs[r][c], 16)
            glyph, fg, bg = cells[r][c]
            want_bg = PC_TO_ANSI[(attribute >> 4) & 7]
            want_fg = PC_TO_ANSI[attribute & 15]
            if bg != want_bg or (glyph not in " \u00a0" and fg != want_fg):
                problems.append(f"row {r} column {c} {glyph!r}: attribute {attribute:02X}, shown fg {fg} bg {bg}")
    if problems:
        raise Failure(f"{what}: colours differ\n  " + "\n  ".join(problems[:10]))


def pack(selfdoc, source, work):
    documents = {}
    for name, text, title in (("manual", "docs/manual.txt", "selfdoc manual"),
                              ("sample", "docs/sample.txt", "A sample document")):
        out = os.path.join(work, name + ".sdx")
        subprocess.run([selfdoc, "pack", os.path.join(source, text), "-o", out, "--title", title], check=True)
        documents[name] = out
    return documents


def start_shell(tmux, work, width=80, height=25):
    """An interactive shell with job control in the pane, as a reader has."""
    tmux.start("env PS1='$ ' bash --norc --noprofile -i", width, height)
    wait_for(lambda: tmux.capture().startswith("$"), "the shell's prompt")


def shell_line(tmux, line):
    tmux.literal(line)
    tmux.keys("Enter")


def clear_marks(work):
    for name in ("before", "after", "rc", "pid", "stopped", "during"):
        try:
            os.remove(os.path.join(work, name))
        except FileNotFoundError:
            pass


def read_mark(work, name):
    with open(os.path.join(work, name)) as f:
        return f.read().strip()


def start_from_shell(tmux, command, work, expected_start):
    """Runs a viewer command from the shell, noting the terminal settings around it."""
    clear_marks(work)
    start_shell(tmux, work)
    w = work
    shell_line(tmux, f"stty -g > {w}/before; sh -c 'echo $$ > {w}/pid; exec {command}'; "
                     f"echo $? > {w}/rc; stty -g > {w}/after; echo VIEWER-DONE")
    wait_for_screen(tmux, expected_start, "the first screen")


def start_viewer(tmux, selfdoc, document, work, expected_start):
    start_from_shell(tmux, f"{selfdoc} view {document}", work, expected_start)


def expect_shell_restored(tmux, work, what):
    wait_for(lambda: os.path.exists(os.path.join(work, "after")), f"{what}: the shell after the viewer")
    wait_for(lambda: "VIEWER-DONE" in tmux.capture(), f"{what}: the shell's output on the normal screen")
    if tmux.show("#{alternate_on}") != "0":
        raise Failure(f"{what}: the pane is still on the alternate screen")
    if read_mark(work, "before") != read_mark(work, "after"):
        raise Failure(f"{what}: stty -g before {read_mark(work, 'before')} after {read_mark(work, 'after')}")


def test_screens(selfdoc, documents, tmux):
    for name, script in CASES:
        what = f"{name} [{script}]"
        expected = rows_of(play(selfdoc, documents[name], script, "text"))
        tmux.start(f"{selfdoc} view {documents[name]}; sleep 600")
        wait_for_screen(tmux, rows_of(play(selfdoc, documents[name], "", "text")), what + " first screen")
        type_script(tmux, script)
        wait_for_screen(tmux, expected, what)
        check_colours(tmux, play(selfdoc, documents[name], script, "attrs"), what)
        print(f"ok {what}")


def test_hygiene(selfdoc, documents, tmux, work):
    document = documents["manual"]
    start = rows_of(play(selfdoc, document, "", "text"))

    start_viewer(tmux, selfdoc, document, work, start)
    if tmux.show("#{alternate_on}") != "1":
        raise Failure("the viewer does not use the alternate screen")
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, "Esc")
    if read_mark(work, "rc") != "0":
        raise Failure(f"Esc: exit code {read_mark(work, 'rc')}")
    print("ok Esc leaves the terminal as it was")

    start_viewer(tmux, selfdoc, document, work, start)
    os.kill(int(read_mark(work, "pid")), 15)
    expect_shell_restored(tmux, work, "SIGTERM")
    print("ok SIGTERM leaves the terminal as it was")

    # Ctrl+Z: the terminal is the shell's while stopped; continued, the screen comes back.
    start_viewer(tmux, selfdoc, document, work, start)
    tmux.keys("NPage")
    paged = rows_of(play(selfdoc, document, "PgDn", "text"))
    wait_for_screen(tmux, paged, "PgDn before Ctrl+Z")
    tmux.keys("C-z")
    wait_for(lambda: tmux.show("#{alternate_on}") == "0", "Ctrl+Z: the normal screen")
    wait_for(lambda: "Stopped" in tmux.capture(), "Ctrl+Z: the shell's word that the viewer stopped")
    shell_line(tmux, f"stty -g > {work}/stopped")
    wait_for(lambda: os.path.exists(os.path.join(work, "stopped")), "Ctrl+Z: the shell's settings")
    time.sleep(0.2)
    if read_mark(work, "stopped") != read_mark(work, "before"):
        raise Failure(f"Ctrl+Z: stty -g {read_mark(work, 'stopped')}, the shell had {read_mark(work, 'before')}")
    shell_line(tmux, "fg")
    wait_for(lambda: tmux.show("#{alternate_on}") == "1", "fg: the alternate screen again")
    wait_for_screen(tmux, paged, "fg: the page repainted")
    print("ok Ctrl+Z suspends and fg repaints")

    # A terminal too small shows what it needs; grown again, the screen comes back.
    tmux.run("resize-window", "-t", "t", "-x", "70", "-y", "20")
    wait_for(lambda: "needs 80\u00d724, have 70\u00d720" in tmux.capture(), "the too-small notice")
    tmux.run("resize-window", "-t", "t", "-x", "100", "-y", "30")
    wait_for(lambda: rows_of(tmux.capture()) == paged, "the repaint after growing")
    tmux.keys("Down")
    wait_for_screen(tmux, rows_of(play(selfdoc, document, "PgDn Down", "text")), "Down after the resize")
    beyond = [line for line in tmux.capture().split("\n")[25:30] if line.strip()]
    if beyond or any(len(line.rstrip()) > 80 for line in tmux.capture().split("\n")):
        raise Failure("the terminal outside the 80 x 25 screen is not clear")
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, "Esc after a resize")
    print("ok the size notice and the repaint after a resize")

    test_command(selfdoc, tmux, work)
    test_write_out(selfdoc, documents["sample"], tmux, work)


def test_command(selfdoc, tmux, work):
    """~/X runs COMSPEC with /C and the command on the terminal in the shell's settings."""
    comspec = os.path.join(work, "comspec")
    with open(comspec, "w") as f:
        f.write('#!/bin/sh\n[ "$1" = /C ] && shift\nexec /bin/sh -c "$1"\n')
    os.chmod(comspec, 0o755)
    text = os.path.join(work, "command.txt")
    lines = [f"Line {n}" for n in range(1, 41)]
    lines[29] = f"~/X{{stty -g > {work}/during; echo hello from the command}}"
    with open(text, "w") as f:
        f.write("\n".join(lines) + "\n")
    document = os.path.join(work, "command.sdx")
    subprocess.run([selfdoc, "pack", text, "-o", document, "--title", "Command"], check=True)

    clear_marks(work)
    start_shell(tmux, work)
    w = work
    shell_line(tmux, f"stty -g > {w}/before; COMSPEC={comspec} {selfdoc} view {document}; "
                     f"stty -g > {w}/after; echo VIEWER-DONE")
    wait_for_screen(tmux, rows_of(play(selfdoc, document, "", "text")), "the command document")
    tmux.keys("NPage")
    screen = wait_for(lambda: (lambda rows: rows if rows[2].startswith("Press any key") else None)(rows_of(tmux.capture())),
                      "the command's output and the message")
    if screen[0] != "hello from the command" or screen[2] != "Press any key to continue.......":
        raise Failure("the command's output and the message: " + repr(screen[:3]))
    if read_mark(work, "during") != read_mark(work, "before"):
        raise Failure(f"the command ran with stty -g {read_mark(work, 'during')}, the shell has {read_mark(work, 'before')}")
    check_colours(tmux, "\n".join(["1F" * 80] * 25), "the screen handed to the command")
    tmux.keys("Space")
    wait_for_screen(tmux, rows_of(play(selfdoc, document, "PgDn Space", "text")), "the repaint after the command")
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, "Esc after a command")
    print("ok a command runs on the blue screen in the shell's settings, and the viewer repaints")


def test_write_out(selfdoc, document, tmux, work):
    """T under view: a FIFO and a link are refused at once, an existing file is kept as NAME~."""
    run = os.path.join(work, "run")
    os.makedirs(run, exist_ok=True)
    os.mkfifo(os.path.join(run, "PIPE"))
    with open(os.path.join(run, "OLD.TXT"), "w") as f:
        f.write("old")
    with open(os.path.join(work, "outside"), "w") as f:
        f.write("outside")
    os.symlink(os.path.join(work, "outside"), os.path.join(run, "LINK.TXT"))
    scratch = os.path.join(work, "played")
    os.makedirs(scratch, exist_ok=True)

    clear_marks(work)
    start_shell(tmux, work)
    w = work
    shell_line(tmux, f"cd {run}; stty -g > {w}/before; {selfdoc} view {document}; echo $? > {w}/rc; "
                     f"stty -g > {w}/after; echo VIEWER-DONE")
    wait_for_screen(tmux, rows_of(play(selfdoc, document, "", "text")), "the document before T")
    script = ""
    for name in ("PIPE", "LINK.TXT", "old.txt"):
        step = f'T "{name}" Enter'
        type_script(tmux, step)
        script = (script + " " + step).strip()
        # A write-out that waited (for a reader of the FIFO, say) would leave the dialogue up.
        # The virtual PC's run writes into a directory of its own.
        played = subprocess.run([selfdoc, "play", document, "--keys", script, "--dir", scratch],
                                capture_output=True, text=True)
        if played.returncode != 0:
            raise Failure(f"selfdoc play {script!r}: {played.stderr.strip()}")
        wait_for_screen(tmux, rows_of(played.stdout), f"the view after T to {name}")
        type_script(tmux, "T Esc")
        script += " T Esc"
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, "Esc after writing out")
    with open(os.path.join(run, "OLD.TXT~")) as f:
        if f.read() != "old":
            raise Failure("T to an existing file: the old file is not kept as OLD.TXT~")
    with open(os.path.join(run, "OLD.TXT"), "rb") as f:
        if b"\r\n" not in f.read():
            raise Failure("T to an existing file: the text was not written")
    with open(os.path.join(work, "outside")) as f:
        if f.read() != "outside":
            raise Failure("T to a link: the file it points to was written")
    leftover = sorted(set(os.listdir(run)) - {"PIPE", "OLD.TXT", "OLD.TXT~", "LINK.TXT"})
    if leftover:
        raise Failure(f"T left files behind: {leftover}")
    print("ok T refuses a FIFO and a link at once and keeps the file it replaces")


def test_signals(selfdoc, documents, tmux, work):
    document = documents["manual"]
    start = rows_of(play(selfdoc, document, "", "text"))
    for number in (signal.SIGUSR1, signal.SIGALRM, signal.SIGUSR2, signal.SIGVTALRM, signal.SIGRTMIN + 2,
                   signal.SIGHUP):
        what = signal.Signals(number).name if number in signal.Signals.__members__.values() else f"signal {number}"
        start_viewer(tmux, selfdoc, document, work, start)
        os.kill(int(read_mark(work, "pid")), number)
        expect_shell_restored(tmux, work, what)
        # A hang-up ends the viewer with the code 129; any other signal ends it as the signal does.
        if read_mark(work, "rc") != str(128 + number):
            raise Failure(f"{what}: exit code {read_mark(work, 'rc')}, not {128 + number}")
        print(f"ok {what} leaves the terminal as it was")

    # The terminal itself goes away: the viewer ends instead of outliving it.
    clear_marks(work)
    tmux.start(f"sh -c 'echo $$ > {work}/pid; exec {selfdoc} view {document}'")
    wait_for_screen(tmux, start, "the viewer before its terminal goes")
    pid = int(read_mark(work, "pid"))
    tmux.run("kill-session", "-t", "t")

    def ended():
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().split(") ", 1)[1].startswith("Z")
        except FileNotFoundError:
            return True  # reaped between the two looks

    wait_for(ended, "the viewer to end with its terminal", timeout=5)
    print("ok the viewer ends when its terminal goes away")


def test_comspec(selfdoc, tmux, work):
    """Only COMSPEC, set to the full path of a program, runs a document's command."""
    comspec = os.path.join(work, "comspec")
    with open(comspec, "w") as f:
        f.write('#!/bin/sh\n[ "$1" = /C ] && shift\nexec /bin/sh -c "$1"\n')
    os.chmod(comspec, 0o755)
    ran = os.path.join(work, "ran")
    text = os.path.join(work, "command.txt")
    lines = [f"Line {n}" for n in range(1, 41)]
    lines[29] = f"~/X{{echo ran > {ran}}}"
    with open(text, "w") as f:
        f.write("\n".join(lines) + "\n")
    document = os.path.join(work, "command.sdx")
    subprocess.run([selfdoc, "pack", text, "-o", document, "--title", "Command"], check=True)
    start = rows_of(play(selfdoc, document, "", "text"))

    cases = [
        ("COMSPEC unset", "", False),
        ("MY_COMSPEC only", f"MY_COMSPEC={comspec}", False),
        ("COMSPEC inside another value", f"FOO=xCOMSPEC={comspec}", False),
        ("relative COMSPEC", "COMSPEC=comspec", False),
        ("relative COMSPEC with a directory", "COMSPEC=./comspec", False),
        ("absolute COMSPEC", f"COMSPEC={comspec}", True),
    ]
    for what, settings, runs in cases:
        if os.path.exists(ran):
            os.remove(ran)
        # The current directory holds an executable named as the relative COMSPEC.
        tmux.start(f"cd {work} && env -u COMSPEC {settings} {selfdoc} view {document}; sleep 600")
        wait_for_screen(tmux, start, f"{what}: the first screen")
        tmux.keys("NPage")
        wait_for(lambda: any(row.startswith("Press any key to continue.......") for row in rows_of(tmux.capture())),
                 f"{what}: the message after the command")
        if os.path.exists(ran) != runs:
            raise Failure(f"{what}: the command {'did not run' if runs else 'ran'}")
        tmux.keys("Space")
        wait_for_screen(tmux, rows_of(play(selfdoc, document, "PgDn Space", "text")), f"{what}: the repaint")
        print(f"ok {what}: the command {'runs' if runs else 'does not run'}")


def test_everyday(selfdoc, documents, tmux, work):
    w = work
    for name, script in (("manual", ""), ("manual", "PgDn Down Down"), ("sample", "F2")):
        what = f"80 x 24, {name} [{script}]"
        clear_marks(work)
        start_shell(tmux, work, 80, 24)
        shell_line(tmux, f"printf '\\033]2;the shell title\\033\\\\'; {selfdoc} view {documents[name]}; "
                         f"echo $? > {w}/rc; echo VIEWER-DONE")
        first = rows_of(play(selfdoc, documents[name], "", "text"))
        wait_for_screen(tmux, first[1:] + [""], what + " first screen")
        type_script(tmux, script)
        played = rows_of(play(selfdoc, documents[name], script, "text"))
        wait_for_screen(tmux, played[1:] + [""], what)
        title = wait_for(lambda: tmux.show("#{pane_title}"), what + ": the pane title")
        if title != played[0].strip():
            raise Failure(f"{what}: pane title {title!r}, the title bar reads {played[0].strip()!r}")
        tmux.keys("Escape")
        wait_for(lambda: os.path.exists(os.path.join(w, "rc")), what + ": the shell after Esc")
        if tmux.show("#{pane_title}") != "the shell title" or read_mark(work, "rc") != "0":
            raise Failure(f"{what}: after Esc the pane title is {tmux.show('#{pane_title}')!r}, "
                          f"exit code {read_mark(work, 'rc')}")
        print(f"ok {what}: rows 1 to 24, the title in the pane title and back")

    for width, height in ((79, 24), (80, 23)):
        clear_marks(work)
        start_shell(tmux, work, width, height)
        shell_line(tmux, f"{selfdoc} view {documents['sample']}; echo $? > {w}/rc; echo VIEWER-DONE")
        wait_for(lambda: f"needs 80\u00d724, have {width}\u00d7{height}" in tmux.capture(), "the too-small notice")
        tmux.literal("q")
        wait_for(lambda: os.path.exists(os.path.join(w, "rc")), f"{width} x {height}: q leaves the notice")
        if read_mark(work, "rc") != "0":
            raise Failure(f"{width} x {height}: q at the notice gives exit code {read_mark(work, 'rc')}")
        print(f"ok {width} x {height}: the notice, and q leaves it")

    # The refusal comes under the name the program was called by: selfdoc's, or the
    # document program's own.
    program = os.path.join(work, "field-notes")
    with open(program + ".txt", "w") as f:
        f.write("Field notes\n")
    subprocess.run([selfdoc, "pack", "--exe", program + ".txt", "-o", program], check=True)
    for name, command in (("selfdoc", f"{selfdoc} view {documents['sample']}"), ("field-notes", program)):
        clear_marks(work)
        start_shell(tmux, work)
        shell_line(tmux, f"clear; TERM=dumb {command}; echo rc=$?")
        wait_for(lambda: "rc=2" in tmux.capture(), f"TERM=dumb refused with exit code 2 ({name})")
        message = [row for row in rows_of(tmux.capture()) if "cannot place the cursor" in row]
        if not message:
            raise Failure(f"TERM=dumb ({name}): no message says why: " + tmux.capture())
        if not message[0].startswith(name + ": "):
            raise Failure(f"TERM=dumb: the message is not under the name {name!r}: {message[0]!r}")
        print(f"ok TERM=dumb is refused with a message under {name!r} and exit code 2")

    tmux.start(f"env NO_COLOR=1 {selfdoc} view {documents['sample']}; sleep 600")
    wait_for_screen(tmux, rows_of(play(selfdoc, documents["sample"], "", "text")), "NO_COLOR first screen")
    captured = tmux.capture(escapes=True)
    colours = [p for sgr in SGR.findall(captured) for p in sgr.split(";") if p and int(p) not in (39, 49) and (30 <= int(p) <= 49 or int(p) >= 90)]
    if colours:
        raise Failure(f"NO_COLOR: colour SGR {sorted(set(colours))} in the pane")
    status = captured.split("\n")[24]
    if "\x1b[7m" not in status and ";7m" not in status:
        raise Failure(f"NO_COLOR: the status bar is not in reverse: {status!r}")
    print("ok NO_COLOR shows the monochrome look")


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("screens", "hygiene", "signals", "comspec", "everyday"):
        print(__doc__)
        return 2
    selfdoc, source, part = sys.argv[1:]
    selfdoc = os.path.abspath(selfdoc)
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    work = tempfile.mkdtemp(prefix="selfdoc-tmux-")
    tmux = Tmux(work)
    try:
        documents = pack(selfdoc, source, work)
        if part == "screens":
            test_screens(selfdoc, documents, tmux)
        elif part == "signals":
            test_signals(selfdoc, documents, tmux, work)
        elif part == "comspec":
            test_comspec(selfdoc, tmux, work)
        elif part == "everyday":
            test_everyday(selfdoc, documents, tmux, work)
        else:
            test_hygiene(selfdoc, documents, tmux, work)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        tmux.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
