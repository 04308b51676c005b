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
# Every wait lasts until what it waits for is there, or until its deadline: seconds that a
# loaded machine never needs, stretched by SELFDOC_TEST_TIME_FACTOR where every program runs
# slower (the sanitizer build sets it). A wait that runs out fails with what it waited for.
TIME_FACTOR = float(os.environ.get("SELFDOC_TEST_TIME_FACTOR") or 1)
DEADLINE = 30.0
# What the shell prints once a viewer's command line is through. The line types it as
# VIEWER-''DONE, so that the typed line on the screen never reads as the shell's output.
DONE = "VIEWER-DONE"
ECHO_DONE = "echo VIEWER-''DONE"
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
TMUX_KEYS = {
    "esc": "Escape", "enter": "Enter", "tab": "Tab", "backspace": "BSpace", "space": "Space",
    "up": "Up", "down": "Down", "left": "Left", "right": "Right", "home": "Home", "end": "End",
    "pgup": "PPage", "pgdn": "NPage", "ins": "IC", "del": "DC",
}

class Failure(Exception):
    pass


_servers = []  # the tmux servers up, whose keys a wait that ends lets go on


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
        self.escape_unsettled = False
        _servers.append(self)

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
        self.escape_unsettled = False

    def stop(self):
        self.run("kill-server", check=False)
        _servers.remove(self)

    def typing(self):
        # A lone Esc is told from Alt with the next key only by the time between them: a
        # key sent before the viewer has acted on the Esc may come with it as Alt+key.
        # Any wait that ends, for the screen or for a mark, lets the next key go.
        if self.escape_unsettled:
            raise Failure("a key typed right after a lone Esc, before any wait for what the Esc did")

    def keys(self, *keys):
        self.typing()
        self.run("send-keys", "-t", "t", *keys)
        self.escape_unsettled = keys[-1] == "Escape"

    def literal(self, text):
        self.typing()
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


def wait_for(predicate, what, timeout=DEADLINE, scaled=True):
    """Polls predicate until it gives a true value, which is returned; fails after timeout
    seconds (times TIME_FACTOR unless not `scaled`) with `what` it waited for."""
    seconds = timeout * TIME_FACTOR if scaled else timeout
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            for tmux in _servers:
                tmux.escape_unsettled = False
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {seconds:.0f} s waiting for {what}")
        time.sleep(0.05)


def wait_for_screen(tmux, expected, what, attrs=None):
    """Waits until the pane shows the rows `expected`, and with `attrs` (selfdoc play's
    attribute screen) every cell in the colours of its attribute too: a key that only moves
    a highlight changes no text."""
    last = []
    problems = []

    def same():
        last[:] = rows_of(tmux.capture())
        if last != expected:
            return False
        if attrs is not None:
            problems[:] = colour_problems(tmux, attrs)
            return not problems
        return True

    try:
        wait_for(same, what)
    except Failure as failure:
        if last == expected:
            raise Failure(f"{what}: colours differ ({failure})\n  " + "\n  ".join(problems[:10]))
        diff = [f"  row {i:2}: want |{e}|\n          got  |{g}|" for i, (e, g) in enumerate(zip(expected, last)) if e != g]
        raise Failure(f"{what}: the pane differs from selfdoc play ({failure})\n" + "\n".join(diff))


def split_script(script):
    return re.findall(r'"(?:[^"\\]|\\.)*"|\S+', script)


def type_script(tmux, script, screens=None):
    """Types the keys of a `selfdoc play` script. With `screens` (the script typed so far to
    the rows it shows) each key waits for the screen of the one before: the keys then come
    one at a time, and a screen that a later key leaves as it was is still seen."""
    tokens = split_script(script)
    for n, token in enumerate(tokens):
        if screens is not None and n > 0:
            done = " ".join(tokens[:n])
            wait_for_screen(tmux, screens(done), f"[{done}] typed")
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
        # Keys some time apart, as a reader types them. What keeps a lone Esc from being
        # read as Alt with the next key is the wait for the Esc's screen (Tmux.typing).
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
    """Waits until every cell of the pane is in the colours of its attribute in `attrs_text`
    (selfdoc play's attribute screen)."""
    problems = []

    def right():
        problems[:] = colour_problems(tmux, attrs_text)
        return not problems

    try:
        wait_for(right, what)
    except Failure as failure:
        raise Failure(f"{what}: colours differ ({failure})\n  " + "\n  ".join(problems[:10]))


def colour_problems(tmux, attrs_text):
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
    return problems


def start_shell(tmux, work, width=80, height=25):
    """An interactive shell with job control in the pane, as a reader has."""
    tmux.start("env PS1='$ ' bash --norc --noprofile -i", width, height)
    wait_for(lambda: tmux.capture().startswith("$"), "the shell's prompt")


def shell_done(tmux, what):
    """Waits for the shell's DONE after a viewer: all the shell printed and wrote before it,
    and all the viewer sent the terminal, is then in the pane and the marks."""
    wait_for(lambda: DONE in tmux.capture(), f"{what}: the shell's {DONE} on the normal screen")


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
    """The line the shell writes into the mark `name`, once it is whole: the shell creates
    the file before the command that writes it (stty, echo) has run."""
    path = os.path.join(work, name)

    def whole():
        try:
            with open(path) as f:
                text = f.read()
        except FileNotFoundError:
            return None
        return text if text.endswith("\n") else None

    return wait_for(whole, f"the mark {name} written whole").strip()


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
                               f"echo $? > {w}/rc; stty -g > {w}/after; {ECHO_DONE}", expected_start, "the first screen")


def expect_shell_restored(tmux, work, what):
    """After a viewer that a line ending in ECHO_DONE ran: the normal screen, and stty -g
    after it as before it."""
    shell_done(tmux, what)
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
