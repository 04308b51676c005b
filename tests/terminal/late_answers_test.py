#!/usr/bin/env python3
"""selfdoc view on a pseudo-terminal that answers its queries late or never.

    late_answers_test.py SELFDOC SOURCE_DIR

The first screen follows the queries at once, without waiting for answers; answers that come
later are taken then (the kitty keyboard protocol is pushed) and never read as keys. A command
on the first page gets the terminal only once the answers have come (or their wait has
ended), so that none of them reaches the command.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

QUERIES = b"\x1b[c"
NOT_WAITING = 0.25  # seconds between the queries and the first screen, well below any wait for answers
# Reads wait for what they look for until a deadline that a loaded machine never needs,
# longer where every program runs slower (the sanitizer build sets the factor).
DEADLINE = 30.0 * float(os.environ.get("SELFDOC_TEST_TIME_FACTOR") or 1)


class Failure(Exception):
    pass


def read_until(fd, predicate, timeout=DEADLINE):
    got = b""
    deadline = time.monotonic() + timeout
    while not predicate(got):
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure(f"timed out after {timeout:.0f} s; the terminal got {got[-300:]!r}")
        ready, _, _ = select.select([fd], [], [], min(left, 0.05))
        if ready:
            got += os.read(fd, 65536)
    return got


def start(selfdoc, document, env, old_fd=None, options=()):
    if old_fd is not None:
        os.close(old_fd)
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvpe(selfdoc, [selfdoc, "view", *options, document], env)
    return pid, fd


# A command interpreter that reads the terminal for a second, without waiting for a line end,
# and logs what it got.
READING_COMSPEC = """#!{python}
import os, select, sys, termios, time
attributes = termios.tcgetattr(0)
attributes[3] &= ~(termios.ICANON | termios.ECHO)
termios.tcsetattr(0, termios.TCSANOW, attributes)
got = b""
end = time.monotonic() + 1.0
while end > time.monotonic():
    if select.select([0], [], [], max(end - time.monotonic(), 0))[0]:
        got += os.read(0, 100)
with open({log!r} + ".part", "wb") as f:
    f.write(got)
os.rename({log!r} + ".part", {log!r})
"""


def test_command_on_the_first_page(selfdoc, work, env):
    log = os.path.join(work, "read-by-the-command")
    comspec = os.path.join(work, "reading-comspec")
    with open(comspec, "w") as f:
        f.write(READING_COMSPEC.format(python=sys.executable, log=log))
    os.chmod(comspec, 0o755)
    text = os.path.join(work, "command.txt")
    with open(text, "w") as f:
        f.write("~/X{read the terminal}\nThe first page runs a command.\n")
    document = os.path.join(work, "command.sdx")
    subprocess.run([selfdoc, "pack", text, "-o", document], check=True)
    env = dict(env, COMSPEC=comspec)
    for answer in (True, False):
        if os.path.exists(log):
            os.remove(log)
        pid, fd = start(selfdoc, document, env, options=("--allow-commands",))
        try:
            read_until(fd, lambda b: QUERIES in b)
            if answer:
                # Later than a command started at once would begin to read, well within the wait.
                time.sleep(0.4)
                os.write(fd, b"\x1b[?1u\x1b[?2026;2$y\x1b[?62;22c")
            # Without an answer the command runs once the wait (1.5 s) has ended.
            read_until(fd, lambda b: os.path.exists(log))
            with open(log, "rb") as f:
                got = f.read()
            if got:
                raise Failure(f"the command read {got!r} from the terminal ({'answered' if answer else 'unanswered'})")
            print(f"ok the command on the first page runs once the queries are {'answered' if answer else 'given up'},"
                  " and reads none of the answers")
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(fd)


def main():
    selfdoc, source = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="selfdoc-late-")
    document = os.path.join(work, "sample.sdx")
    subprocess.run([selfdoc, "pack", os.path.join(source, "docs/sample.txt"), "-o", document, "--title", "Late"],
                   check=True)
    env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": work}
    pid, fd = start(selfdoc, document, env)
    try:
        moments = {}

        def note(output):
            for what, mark in (("asked", QUERIES), ("shown", b"Late")):
                if mark in output and what not in moments:
                    moments[what] = time.monotonic()
            return "shown" in moments

        read_until(fd, note)
        waited = moments["shown"] - moments["asked"]
        if waited > NOT_WAITING:
            raise Failure(f"the first screen came {waited:.3f} s after the queries, with no answer given")
        print(f"ok the first screen {waited * 1000:.0f} ms after the queries, unanswered")

        # The answers, late and in pieces, then a key: only the key acts.
        for piece in (b"\x1b[?1", b"u\x1b[?2026;", b"2$y\x1b[?62;22c"):
            os.write(fd, piece)
            time.sleep(0.01)
        got = read_until(fd, lambda b: b"\x1b[>1u" in b)
        print("ok the late kitty answer pushes the keyboard protocol")
        time.sleep(0.2)
        os.write(fd, b"\x1b[27u")  # Esc, as the kitty protocol sends it
        status = read_until(fd, lambda b: b"\x1b[<u" in b)
        _, code = os.waitpid(pid, 0)
        pid = 0
        if os.waitstatus_to_exitcode(code) != 0:
            raise Failure(f"exit code {os.waitstatus_to_exitcode(code)} after Esc")
        if b"\x1b[?2026h" not in got + status and b"\x1b[?2026l" not in status:
            raise Failure("the late answer for synchronized output was not taken")
        print("ok Esc in the kitty form then leaves, with exit code 0")

        # An answer cut after its ESC, the rest a while later: no Esc, the viewer stays. The
        # rest comes 0.1 s on, past the escape delay (40 ms), within the longer one kept while
        # answers may come (250 ms). A run whose rest came later than 0.2 s on (this process
        # held up on a loaded machine) tells nothing, and is run again.
        for _ in range(3):
            pid, fd = start(selfdoc, document, env, fd)
            read_until(fd, lambda b: b"Late" in b)
            os.write(fd, b"\x1b")
            cut = time.monotonic()
            time.sleep(0.1)
            os.write(fd, b"[?62;22c")
            late = time.monotonic() - cut
            if late < 0.2:
                break
            print(f"the rest of the answer came {late:.2f} s after its ESC: run again")
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            pid = 0
        else:
            raise Failure("in three runs the rest of the answer never came within 0.2 s of its ESC")
        time.sleep(0.4)
        ended, _ = os.waitpid(pid, os.WNOHANG)
        if ended:
            pid = 0
            raise Failure("an answer cut after its ESC ended the viewer as Esc")
        os.write(fd, b"\x1b")
        _, code = os.waitpid(pid, 0)
        pid = 0
        if os.waitstatus_to_exitcode(code) != 0:
            raise Failure(f"exit code {os.waitstatus_to_exitcode(code)} after Esc")
        print("ok an answer cut after its ESC is no Esc")
        test_command_on_the_first_page(selfdoc, work, env)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        if pid:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        try:
            os.close(fd)
        except OSError:
            pass
        subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
