"""What the tmux tests share: a tmux server of their own, the keys of `selfdoc play` typed into
a pane, the pane read back as rows and colours, and a shell that notes the terminal settings
around a viewer. Each test script puts this folder on its path and imports it.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

SKIP = 77
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
TMUX_KEYS = {
    "esc": "Escape", "enter": "Enter", "tab": "Tab", "backspace": "BSpace", "space": "Space",
    "up": "Up", "down": "Down", "left": "Left", "right": "Right", "home": "Home", "end": "End",
    "pgup": "PPage", "pgdn": "NPage", "ins": "IC", "del": "DC",
}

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


def start_in_shell(tmux, work, line, expected_start, what):
    """Types `line` into a new shell, with no marks left from before, and waits for the first
    screen of the viewer it starts."""
    clear_marks(work)
    start_shell(tmux, work)
    shell_line(tmux, line)
    wait_for_screen(tmux, expected_start, what)


def start_from_shell(tmux, command, work, expected_start):
    """Runs a viewer command from the shell, noting the terminal settings around it."""
    w = work
    start_in_shell(tmux, work, f"stty -g > {w}/before; sh -c 'echo $$ > {w}/pid; exec {command}'; "
                               f"echo $? > {w}/rc; stty -g > {w}/after; echo VIEWER-DONE", expected_start, "the first screen")


def expect_shell_restored(tmux, work, what):
    wait_for(lambda: os.path.exists(os.path.join(work, "after")), f"{what}: the shell after the viewer")
    wait_for(lambda: "VIEWER-DONE" in tmux.capture(), f"{what}: the shell's output on the normal screen")
    if tmux.show("#{alternate_on}") != "0":
        raise Failure(f"{what}: the pane is still on the alternate screen")
    if read_mark(work, "before") != read_mark(work, "after"):
        raise Failure(f"{what}: stty -g before {read_mark(work, 'before')} after {read_mark(work, 'after')}")


def esc_leaves_shell(tmux, work, what):
    """Esc ends a viewer that start_from_shell started, with exit code 0 and the shell's terminal as it was."""
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, f"{what}: Esc")
    if read_mark(work, "rc") != "0":
        raise Failure(f"{what}: exit code {read_mark(work, 'rc')}")


def run_with_tmux(prefix, body):
    """Runs body(tmux, work) with a tmux server and a scratch directory of its own, both gone
    afterwards: 0 when it passes, 1 with the failure printed, SKIP when tmux is not installed."""
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    work = tempfile.mkdtemp(prefix=prefix)
    tmux = Tmux(work)
    try:
        body(tmux, work)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        tmux.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0
