#!/usr/bin/env python3
"""selfdoc view beside less, in an 80 x 25 pseudo-terminal, on the same 787-line text.

    terminal_bench.py SELFDOC [--seconds N]

Reports bytes written for start-up, per PgDn and per Down; CPU seconds for N seconds of
automatic scrolling (selfdoc; less has none) and N seconds idle; peak memory, and how much of
it is the program's own pages (selfdoc's grow when the layout of the view path is stale: see
bench/view_path_functions.py). Beside them the floor: the bytes of an exact redraw of the
same steps on this terminal (see `floor`).
Targets: per Down within 1.15 x the floor and no more than less's, per PgDn within 1.05 x
the floor and at most half of less's bytes, automatic scrolling under 1 % of one core,
idle 0, peak memory below less's.
"""

import argparse
import os
import pty
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

LINES = 787
PAGE_DOWNS = 20
DOWNS = 60
QUIET = 0.3  # seconds without output that count as the screen having settled


def make_text(path):
    """Prose-like lines of 0 to 78 characters, paragraphs apart, the same on every run."""
    words = ("the viewer document screen line page text key status bar title window scroll "
             "colour label hotkey search command file printer reader tilde markup byte cell "
             "row column attribute function number cursor terminal and of to in a is it that "
             "with for on as by from this each one which its when".split())
    rng = random.Random(787)
    lines = []
    while len(lines) < LINES:
        for _ in range(rng.randint(3, 9)):
            target = rng.randint(40, 78)
            line = ""
            while True:
                word = rng.choice(words)
                if len(line) + len(word) + 1 > target:
                    break
                line = f"{line} {word}" if line else word.capitalize()
            lines.append(line + ".")
        lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines[:LINES]) + "\n")


class Pty:
    """A program on a pseudo-terminal that answers the device attributes query."""

    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execvpe(argv[0], argv, env)
        self.total = 0

    def pump(self, quiet=QUIET, limit=10.0):
        """Reads until the program has been quiet for `quiet` seconds; returns the bytes."""
        got = 0
        deadline = time.monotonic() + limit
        last = time.monotonic()
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], 0.02)
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    break
                if not data:
                    break
                got += len(data)
                if b"\x1b[c" in data:
                    os.write(self.fd, b"\x1b[?62;22c")
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                break
        self.total += got
        return got

    def send(self, data):
        os.write(self.fd, data)

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def own_pages_kb(self, program):
        """The program's own pages mapped (its file's mappings, not its libraries'): the code and
        constants a stale layout would spread over more 64 KB runs."""
        target = os.path.realpath(shutil.which(program) or program)
        total = 0
        with open(f"/proc/{self.pid}/smaps") as f:
            mapped = False
            for line in f:
                fields = line.split()
                if "-" in fields[0] and not fields[0].endswith(":"):
                    mapped = len(fields) > 5 and os.path.realpath(fields[5]) == target
                elif mapped and fields[0] == "Rss:":
                    total += int(fields[1])
        return total

    def peak_memory_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self, quit_keys):
        self.send(quit_keys)
        self.pump(quiet=0.2, limit=3)
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def measure(name, argv, env, seconds, keys, auto_scroll_key, quit_keys):
    p = Pty(argv, env)
    result = {"name": name}
    result["startup"] = p.pump(quiet=0.5)
    total = 0
    for _ in range(PAGE_DOWNS):
        p.send(keys["pgdn"])
        total += p.pump()
    result["pgdn"] = total / PAGE_DOWNS
    p.send(keys["top"])
    p.pump()
    total = 0
    for _ in range(DOWNS):
        p.send(keys["down"])
        total += p.pump(quiet=0.1)
    result["down"] = total / DOWNS

    before = p.cpu_seconds()
    p.pump(quiet=seconds, limit=seconds)
    result["idle"] = p.cpu_seconds() - before

    if auto_scroll_key:
        p.send(auto_scroll_key)
        before = p.cpu_seconds()
        start = time.monotonic()
        written = 0
        while time.monotonic() - start < seconds:
            written += p.pump(quiet=seconds, limit=seconds - (time.monotonic() - start))
        result["auto"] = p.cpu_seconds() - before
        result["auto_bytes"] = written
        p.send(b"\x1b[B")  # any key ends the run
        p.pump()
    result["memory"] = p.peak_memory_kb()
    result["own"] = p.own_pages_kb(argv[0])
    p.close(quit_keys)
    return result


# The status bar as the viewer draws it for the bench text; its row digits change.
STATUS = "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\u2191,\u2193,\u2192,\u2190,PgUp,PgDn,Home,End,Row=0001,Col=001 "
ROW_DIGITS = STATUS.index("Row=") + 4
REST = (24, 79)  # where the cursor waits at the key read
TEXT_SGR = "\x1b[97;44m"  # bright white on blue
BAR_SGR = "\x1b[30;47m"   # black on light grey


def move_bytes(frm, to):
    """The fewest bytes that take the cursor from `frm` to `to` (rows and columns from 0) on an
    xterm with the scroll region on rows 1 to 23: CR, BS, LF (not at the region's bottom),
    RI, CUU, CUD (not past the region's bottom), CUF, CUB, CHA, VPA, CUP, each left out where
    it is not needed."""
    (r0, c0), (r1, c1) = frm, to
    if frm == to:
        return 0

    def csi(n, final):
        return 3 + (len(str(n)) if n != 1 else 0)

    across = [0] if c0 == c1 else []
    if c1 == 0:
        across.append(1)
    across.append(csi(c1 + 1, "G"))
    if c1 == c0 - 1:
        across.append(1)
    elif c1 != c0:
        across.append(csi(abs(c1 - c0), "C"))
    down = r1 - r0
    vertical = [0] if down == 0 else [csi(r1 + 1, "d")]
    if 0 < down <= 4 and all(r != 23 for r in range(r0, r1)):
        vertical.append(down)
    if down > 0 and not (r0 <= 23 < r1):
        vertical.append(csi(down, "B"))
    if down == -1 and r0 != 1:
        vertical.append(2)
    if down < 0 and not (r1 < 1 <= r0):
        vertical.append(csi(-down, "A"))
    cup = 3 + (len(str(r1 + 1)) if (r1, c1) != (0, 0) else 0) + (1 + len(str(c1 + 1)) if c1 else 0)
    return min([cup] + [a + v for a in across for v in vertical])


def floor(text_path):
    """The bytes an exact redraw needs per PgDn and per Down for the steps the bench takes:
    the glyphs of every cell that changes, in the colours they need (one SGR for the text
    and one for the bar, each only when the look changes), a blank tail erased with EL, a
    one-line move as one LF that scrolls the region, and the cheapest cursor motion between
    the places written, from and back to where the cursor waits. A Down writes the status
    digits and the line that comes in in the order that starts in the colours in effect, so
    that it switches colours once: the digits first when the bar's colours are in effect
    (then the text's stay in effect), else the line first."""
    with open(text_path, encoding="utf-8") as f:
        lines = f.read().split("\n")[:LINES]
    last_top = max(LINES - 23, 0)

    def window(top):
        return [lines[top + k] if top + k < LINES else "" for k in range(23)]

    def status_change(before, after):
        old, new = f"{before + 1:04d}", f"{after + 1:04d}"
        changed = [k for k in range(4) if old[k] != new[k]]
        if not changed:
            return []
        return [(ROW_DIGITS + changed[0], new[changed[0]:changed[-1] + 1])]

    def digits(old_top, new_top, at, sgr):
        out = 0
        for column, digits in status_change(old_top, new_top):
            out += move_bytes(at, (24, column)) + (len(BAR_SGR) if sgr else 0) + len(digits)
            at = (24, column + len(digits))
        return out, at

    effect = ["bar"]  # the colours in effect: the status bar's after the start

    def step(old_top, new_top, scroll):
        out = 0
        at = REST
        if scroll:
            incoming = window(new_top)[22].rstrip()
            bar_first = effect[0] == "bar" and status_change(old_top, new_top)
            if bar_first:
                out, at = digits(old_top, new_top, at, False)
            # The fill's colours (the text's too when a line comes in), then LF.
            sgr = 0 if effect[0] == "text" else len(TEXT_SGR) if incoming else len("\x1b[44m")
            out += move_bytes(at, (23, 0)) + sgr + 1
            at = (23, 0)
            effect[0] = "text"
            if incoming:
                out += len(incoming.encode())
                at = (23, len(incoming))
            if not bar_first and status_change(old_top, new_top):
                written, at = digits(old_top, new_top, at, True)
                out += written
                effect[0] = "bar"
            return out + move_bytes(at, REST)
        else:
            old, new = window(old_top), window(new_top)
            sgr = False
            for k in range(23):
                a, b = old[k].rstrip(), new[k].rstrip()
                if a == b:
                    continue
                first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
                end = len(b)
                while len(a) == len(b) and end > first and a[end - 1] == b[end - 1]:
                    end -= 1
                # Placed at the first change, or at the row's start rewriting what is there.
                place = move_bytes(at, (k + 1, first))
                if move_bytes(at, (k + 1, 0)) + first < place:
                    place, first = move_bytes(at, (k + 1, 0)), 0
                out += place + (0 if sgr else len(TEXT_SGR))
                sgr = True
                out += len(b[first:end].encode())
                at = (k + 1, end)
                if len(a) > len(b):
                    out += 3  # EL
        written, at = digits(old_top, new_top, at, True)
        return out + written + move_bytes(at, REST)

    pgdn = [step(min(23 * k, last_top), min(23 * (k + 1), last_top), False) for k in range(PAGE_DOWNS)]
    effect[0] = "bar"  # the Downs start from the first page, the status bar drawn last
    down = [step(k, k + 1, True) for k in range(DOWNS)]
    return {"name": "floor", "pgdn": sum(pgdn) / PAGE_DOWNS, "down": sum(down) / DOWNS}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("selfdoc")
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="selfdoc-bench-")
    try:
        text = os.path.join(work, "bench.txt")
        make_text(text)
        document = os.path.join(work, "bench.sdx")
        subprocess.run([args.selfdoc, "pack", text, "-o", document, "--title", "Benchmark"], check=True)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color", "LANG": "C.UTF-8",
               "HOME": work, "LESS": "", "LESSHISTFILE": "-"}
        # The keys as an xterm sends them to the viewer; less is driven by its own commands
        # (space, j, g), which do what PgDn, Down and Home do.
        keys = {"pgdn": b"\x1b[6~", "down": b"\x1bOB", "top": b"\x1b[H"}
        results = [measure("selfdoc", [args.selfdoc, "view", document], env, args.seconds, keys, b"\x13", b"\x1b")]
        exact = floor(text)
        if shutil.which("less"):
            keys = {"pgdn": b" ", "down": b"j", "top": b"g"}
            results.append(measure("less", ["less", text], env, args.seconds, keys, None, b"q"))
        else:
            print("less is not installed: only selfdoc is measured")
        results.append(exact)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def cell(result, key, form):
        return form.format(result[key]) if key in result else "n/a"

    rows = [("bytes for start-up", "startup", "{:.0f}"), ("bytes per PgDn", "pgdn", "{:.1f}"),
            ("bytes per Down", "down", "{:.1f}"),
            (f"CPU s, {args.seconds:g} s automatic scrolling", "auto", "{:.3f}"),
            (f"bytes, {args.seconds:g} s automatic scrolling", "auto_bytes", "{:.0f}"),
            (f"CPU s, {args.seconds:g} s idle", "idle", "{:.3f}"), ("peak memory, KiB", "memory", "{:.0f}"),
            ("  of it the program's own pages", "own", "{:.0f}")]
    print(f"{'':40}" + "".join(f"{r['name']:>12}" for r in results))
    for label, key, form in rows:
        print(f"{label:40}" + "".join(f"{cell(r, key, form):>12}" for r in results))

    selfdoc = results[0]
    checks = [("per Down within 1.15 x the floor", selfdoc["down"] <= 1.15 * exact["down"]),
              ("per PgDn within 1.05 x the floor", selfdoc["pgdn"] <= 1.05 * exact["pgdn"]),
              ("automatic scrolling under 1 % of one core", selfdoc["auto"] < 0.01 * args.seconds),
              ("idle uses no processor", selfdoc["idle"] < 0.005),
              ]
    if results[1]["name"] == "less":
        less = results[1]
        checks += [("per PgDn at most half of less's bytes", selfdoc["pgdn"] <= less["pgdn"] / 2),
                   ("per Down no more than less's bytes", selfdoc["down"] <= less["down"]),
                   ("peak memory below less's", selfdoc["memory"] < less["memory"])]
    print()
    for what, met in checks:
        print(f"{'met' if met else 'NOT MET':8} {what}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
