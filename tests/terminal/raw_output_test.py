#!/usr/bin/env python3
"""The stored bytes of a document on a terminal and into a pipe.

    raw_output_test.py SELFDOC

extract, text --raw and a document program's --text and --raw write a document's text as it
is stored. On a terminal its escape sequences (a window title, the clipboard through OSC 52,
a cleared screen) must not reach it: the bytes show as cat -v shows them, with a note on
standard error; into a pipe they stay byte for byte.
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 30.0 * float(os.environ.get("SELFDOC_TEST_TIME_FACTOR") or 1)
TEXT = (b"Stored bytes\r\n\x1b]52;c;cHduZWQ=\x07 the clipboard\r\n\x1b]0;pwned\x07 the title\r\n"
        b"\x1b[2J the screen, \x9b2J in eight bits\r\n")


class Failure(Exception):
    pass


def on_terminal(command):
    """What the command writes to a pseudo-terminal on its standard output and error, and its
    exit code."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(command[0], command)
    got = b""
    deadline = time.monotonic() + DEADLINE
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            os.kill(pid, 9)
            raise Failure(f"{command}: no end after {DEADLINE:.0f} s; got {got[-200:]!r}")
        if select.select([fd], [], [], min(left, 0.1))[0]:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return got, os.waitstatus_to_exitcode(status)


def main():
    selfdoc = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="selfdoc-raw-")
    try:
        text = os.path.join(work, "escapes.txt")
        with open(text, "wb") as f:
            f.write(TEXT)
        document = os.path.join(work, "escapes.sdx")
        program = os.path.join(work, "escapes")
        subprocess.run([selfdoc, "pack", "--cp437", text, "-o", document], check=True)
        subprocess.run([selfdoc, "pack", "--cp437", "--exe", text, "-o", program], check=True)
        commands = {
            "extract": [selfdoc, "extract", document],
            "text --raw": [selfdoc, "text", "--raw", document],
            "a document program's --text": [program, "--text"],
            "a document program's --raw": [program, "--raw"],
        }
        for what, command in commands.items():
            piped = subprocess.run(command, capture_output=True)
            if piped.returncode != 0 or piped.stdout != TEXT or piped.stderr:
                raise Failure(f"{what} into a pipe: exit {piped.returncode}, {piped.stdout!r}, {piped.stderr!r}")
            got, code = on_terminal(command)
            if code != 0:
                raise Failure(f"{what} on a terminal: exit code {code}: {got!r}")
            # The terminal turns each LF into CR LF on its way out.
            shown = subprocess.run(["cat", "-v"], input=TEXT, capture_output=True, check=True).stdout
            if b"\x1b" in got or b"\x9b" in got or shown.replace(b"\n", b"\r\n") not in got:
                raise Failure(f"{what} on a terminal: {got!r}")
            if b"as cat -v shows them; redirect it" not in got:
                raise Failure(f"{what} on a terminal: no note says why: {got!r}")
            print(f"ok {what}: as cat -v shows it on a terminal, byte for byte into a pipe")
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
