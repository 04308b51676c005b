#!/usr/bin/env python3
"""selfdoc view end to end under tmux (80 x 25, TERM=tmux-256color).

    tmux_view_test.py SELFDOC SOURCE_DIR screens|hygiene|signals|comspec|consent|question|everyday

screens: for each key script, the pane shows what `selfdoc play` shows for the same
document and keys, row for row, and every cell's colours are its PC attribute.
hygiene: after Esc, SIGTERM, Ctrl+Z and a resize, the terminal is as the shell had it.
signals: every signal that ends the viewer leaves the terminal as the shell had it, and
the viewer ends with the signal; a terminal that goes away ends the viewer; Esc ends the
image engine in a long scan.
comspec: a document's command runs only through a COMSPEC that names a program by its
full path.
consent: a document's command runs only after the reader's Y on the status row, asked once
per command, on both engines and in a document program; N, Esc or another key runs nothing
and gives the screen back as it was; --allow-commands runs it without asking, a file of that
name under `view -- *` does not.
question: the question shows the whole command, control bytes named (^J) in a colour of their
own, on as many rows as it takes; a double Y, a held Y and mouse events do not answer it. The commands
hidden in the documents of tests/corpus/hidden-commands/ are asked about too.
everyday: at 80 x 24 the pane shows rows 1 to 24 of `selfdoc play` and the title bar's text
as its title, the shell's title back after Esc; at 79 x 24 q leaves the notice; TERM=dumb is
refused under the name the program was called by (selfdoc's or a document program's own);
NO_COLOR shows no colours.
Exits 77 (skipped) when tmux is not installed.
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_support import (DONE, ECHO_DONE, PC_TO_ANSI, SGR, Failure, check_colours, clear_marks,  # noqa: E402
                          colour_cells, expect_shell_restored, play, read_mark, rows_of, run_with_tmux, shell_done, shell_line,
                          start_from_shell, start_in_shell, start_shell, type_script, wait_for, wait_for_screen)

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


def pack(selfdoc, source, work):
    documents = {}
    for name, text, title in (("manual", "docs/manual.txt", "selfdoc manual"),
                              ("sample", "docs/sample.txt", "A sample document")):
        out = os.path.join(work, name + ".sdx")
        subprocess.run([selfdoc, "pack", os.path.join(source, text), "-o", out, "--title", title], check=True)
        documents[name] = out
    return documents


def start_viewer(tmux, selfdoc, document, work, expected_start):
    start_from_shell(tmux, f"{selfdoc} view {document}", work, expected_start)


def test_screens(selfdoc, documents, tmux):
    for name, script in CASES:
        what = f"{name} [{script}]"
        expected = rows_of(play(selfdoc, documents[name], script, "text"))
        tmux.start(f"{selfdoc} view {documents[name]}; sleep 600")
        wait_for_screen(tmux, rows_of(play(selfdoc, documents[name], "", "text")), what + " first screen")
        type_script(tmux, script, lambda typed: rows_of(play(selfdoc, documents[name], typed, "text")))
        wait_for_screen(tmux, expected, what, play(selfdoc, documents[name], script, "attrs"))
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

    # On 100 x 30 the screen stands centred: 2 rows down, 10 columns in.
    def centred():
        rows = tmux.capture().split("\n")[:30]
        return [row[10:90].rstrip() for row in rows[2:27]]

    wait_for(lambda: centred() == paged, "the repaint after growing")
    tmux.keys("Down")
    wait_for(lambda: centred() == rows_of(play(selfdoc, document, "PgDn Down", "text")), "Down after the resize")
    rows = tmux.capture().split("\n")[:30]
    outside = rows[:2] + rows[27:] + [row[:10] + row[90:] for row in rows[2:27]]
    if any(line.strip() for line in outside):
        raise Failure("the terminal outside the centred 80 x 25 screen is not clear")
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, "Esc after a resize")
    print("ok the size notice and the repaint after a resize")

    test_command(selfdoc, tmux, work)
    test_write_out(selfdoc, documents["sample"], tmux, work)
    test_file_size_limit(selfdoc, documents["manual"], tmux, work)


def command_document(selfdoc, work, command):
    """A COMSPEC that runs `/C COMMAND` with sh, and a packed document of 40 lines whose line
    30 runs `command` with ~/X, so that PgDn reaches it: their paths."""
    comspec = os.path.join(work, "comspec")
    with open(comspec, "w") as f:
        f.write('#!/bin/sh\n[ "$1" = /C ] && shift\nexec /bin/sh -c "$1"\n')
    os.chmod(comspec, 0o755)
    text = os.path.join(work, "command.txt")
    lines = [f"Line {n}" for n in range(1, 41)]
    lines[29] = f"~/X{{{command}}}"
    with open(text, "w") as f:
        f.write("\n".join(lines) + "\n")
    document = os.path.join(work, "command.sdx")
    subprocess.run([selfdoc, "pack", text, "-o", document, "--title", "Command"], check=True)
    return comspec, document


def test_command(selfdoc, tmux, work):
    """~/X runs COMSPEC with /C and the command on the terminal in the shell's settings."""
    comspec, document = command_document(selfdoc, work, f"stty -g > {work}/during; echo hello from the command")

    w = work
    start_in_shell(tmux, work, f"stty -g > {w}/before; COMSPEC={comspec} {selfdoc} view --allow-commands {document}; "
                               f"stty -g > {w}/after; {ECHO_DONE}",
                   rows_of(play(selfdoc, document, "", "text")), "the command document")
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

    w = work
    start_in_shell(tmux, work, f"cd {run}; stty -g > {w}/before; {selfdoc} view {document}; echo $? > {w}/rc; "
                               f"stty -g > {w}/after; {ECHO_DONE}",
                   rows_of(play(selfdoc, document, "", "text")), "the document before T")

    def played(script):
        # The virtual PC's run writes into a directory of its own.
        result = subprocess.run([selfdoc, "play", document, "--keys", script, "--dir", scratch],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure(f"selfdoc play {script!r}: {result.stderr.strip()}")
        return rows_of(result.stdout)

    script = ""
    for name in ("PIPE", "LINK.TXT", "old.txt"):
        step = f'T "{name}" Enter'
        type_script(tmux, step)
        script = (script + " " + step).strip()
        # A write-out that waited (for a reader of the FIFO, say) would leave the dialogue up.
        wait_for_screen(tmux, played(script), f"the view after T to {name}")
        type_script(tmux, "T Esc")
        script += " T Esc"
        # The next T only once the Esc has closed the dialogue: sooner, it would come as Alt+T.
        wait_for_screen(tmux, played(script), f"Esc out of T after {name}")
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


def test_file_size_limit(selfdoc, document, tmux, work):
    """Under ulimit -f, T past the limit writes nothing, as on a full disk: the viewer goes on,
    the old file stays whole and no temporary file is left."""
    run = os.path.join(work, "limited")
    os.makedirs(run, exist_ok=True)
    with open(os.path.join(run, "OLD.TXT"), "w") as f:
        f.write("old")
    w = work
    start_in_shell(tmux, work, f"cd {run}; stty -g > {w}/before; (ulimit -f 20; {selfdoc} view {document}); "
                               f"echo $? > {w}/rc; stty -g > {w}/after; {ECHO_DONE}",
                   rows_of(play(selfdoc, document, "", "text")), "the manual under ulimit -f 20")
    type_script(tmux, 'T "OLD.TXT" Enter PgDn')
    wait_for_screen(tmux, rows_of(play(selfdoc, document, "PgDn", "text")), "the view after the refused write")
    tmux.keys("Escape")
    expect_shell_restored(tmux, work, "Esc under ulimit -f")
    if read_mark(work, "rc") != "0":
        raise Failure(f"ulimit -f: the viewer ended with {read_mark(work, 'rc')}")
    with open(os.path.join(run, "OLD.TXT")) as f:
        if f.read() != "old":
            raise Failure("ulimit -f: the old file was changed")
    if sorted(os.listdir(run)) != ["OLD.TXT"]:
        raise Failure(f"ulimit -f: files left behind: {sorted(os.listdir(run))}")
    print("ok under ulimit -f a write-out past the limit changes nothing and the viewer goes on")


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
        except (FileNotFoundError, ProcessLookupError):
            return True  # reaped between the two looks, or while its stat was read

    wait_for(ended, "the viewer to end with its terminal")
    print("ok the viewer ends when its terminal goes away")


def lf_only_document(selfdoc, work, lines):
    """A file as another tool may leave it: selfdoc's image, but lines ended by LF alone, so
    that every label jump and search reads each line on to the text's end. Each line is one
    letter, so that as many lines as the image holds make the longest such reads."""
    empty = os.path.join(work, "empty.sdx")
    with open(os.path.join(work, "empty.txt"), "wb"):
        pass
    subprocess.run([selfdoc, "pack", os.path.join(work, "empty.txt"), "-o", empty, "--title", "LF"], check=True)
    with open(empty, "rb") as f:
        image = bytearray(f.read()[:6461])
    text = b"".join(bytes((ord("a") + n % 26, 0x0A)) for n in range(lines))
    starts = [0x19FD] + [0x19FD + i + 1 for i, byte in enumerate(text) if byte == 0x0A]
    data = image + text + b"".join(bytes((s & 0xFF, s >> 8)) for s in starts)
    size = len(data)

    def put(offset, value):
        data[offset:offset + 2] = bytes((value & 0xFF, value >> 8))

    put(0x02, size % 512)
    put(0x04, (size + 511) // 512)
    put(0x0A, 0x1000 - 0x10 - (size - 64 + 15) // 16)
    put(0x146C - 0xC0, len(text))
    put(0x146E - 0xC0, len(starts))
    put(0x1470 - 0xC0, 0x19FD + len(text))
    out = os.path.join(work, "lf-only.sdx")
    with open(out, "wb") as f:
        f.write(data)
    return out


def processor_seconds(pid):
    """The processor time a process has used, or a failure when it has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(") ", 1)[1].split()
    except FileNotFoundError:
        raise Failure(f"process {pid} has ended")
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Esc ends the image engine's run within a slice of it (well under a second, a few seconds
# on a loaded machine); the scan it ends would run on for a minute and more, slower still
# in a slower build. The wait for Esc is therefore not stretched for slow builds.
ESC_IN_LONG_SCAN = 20.0


def test_long_run(selfdoc, tmux, work):
    """Esc reaches the image engine while it runs a long stretch without a call to the PC."""
    document = lf_only_document(selfdoc, work, 14000)
    start = rows_of(play(selfdoc, document, "", "text"))
    start_from_shell(tmux, f"{selfdoc} view --engine image {document}", work, start)
    pid = int(read_mark(work, "pid"))
    idle = processor_seconds(pid)
    # F1 looks for a label there is none of: each line read on to the text's end, some
    # billion instructions of scanning with no call into the PC.
    tmux.keys("F1")
    # Esc comes once the scan is under way, not with F1: the viewer, idle at its key wait
    # before, then uses the processor.
    wait_for(lambda: processor_seconds(pid) - idle >= 0.5, "the long scan under way")
    began = time.monotonic()
    tmux.keys("Escape")
    wait_for(lambda: DONE in tmux.capture(), "the viewer's end on Esc during the long scan", ESC_IN_LONG_SCAN, scaled=False)
    expect_shell_restored(tmux, work, "Esc during a long scan")
    if read_mark(work, "rc") != "0":
        raise Failure(f"Esc during a long scan: exit code {read_mark(work, 'rc')}")
    print(f"ok Esc ends the image engine's long scan in {time.monotonic() - began:.1f} s")


def test_comspec(selfdoc, tmux, work):
    """Only COMSPEC, set to the full path of a program, runs a document's command."""
    ran = os.path.join(work, "ran")
    comspec, document = command_document(selfdoc, work, f"echo ran > {ran}")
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
        tmux.start(f"cd {work} && env -u COMSPEC {settings} {selfdoc} view --allow-commands {document}; sleep 600")
        wait_for_screen(tmux, start, f"{what}: the first screen")
        tmux.keys("NPage")
        wait_for(lambda: any(row.startswith("Press any key to continue.......") for row in rows_of(tmux.capture())),
                 f"{what}: the message after the command")
        if os.path.exists(ran) != runs:
            raise Failure(f"{what}: the command {'did not run' if runs else 'ran'}")
        tmux.keys("Space")
        wait_for_screen(tmux, rows_of(play(selfdoc, document, "PgDn Space", "text")), f"{what}: the repaint")
        print(f"ok {what}: the command {'runs' if runs else 'does not run'}")


# The documents of tests/corpus/hidden-commands/ and the keys that make the viewer reach the
# command each hides (the label jump at the start reaches it with no key, as does the drawing
# of the last line that runs on into the line table).
HIDDEN_COMMANDS = [
    ("escaped-tilde.txt", "Right"),
    ("past-column-80.txt", "Right"),
    ("label-offset.txt", ""),
    ("line-table.txt", ""),
    ("full-hotkey-table.txt", "PgDn"),
]


# The question over the bottom rows: its heading, the command's rows, the question row.
def question_heading(length, named=False):
    bytes_ = "1 byte" if length == 1 else f"{length} bytes"
    return f" The document asks to run this command ({bytes_}{'; ^X names a control byte' if named else ''}):"


QUESTION_HOLDING = " Run this command?"
QUESTION_READY = " Run this command? Y then Enter runs it, any other key does not"
QUESTION_ARMED = " Run this command? Y - Enter runs it, any other key does not"


def answer_yes(tmux, what):
    """Y once the question takes keys, then Enter."""
    wait_for(lambda: rows_of(tmux.capture())[24] == QUESTION_READY, f"{what}: the question to take keys")
    tmux.keys("y")
    wait_for(lambda: rows_of(tmux.capture())[24] == QUESTION_ARMED, f"{what}: Y to wait for Enter")
    tmux.keys("Enter")


def test_consent(selfdoc, source, tmux, work):
    """Each new command waits for the reader's Y; the answer holds for the rest of the run."""
    log = os.path.join(work, "ran")
    comspec = os.path.join(work, "marking-comspec")
    with open(comspec, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$2" >> {log}\n')
    os.chmod(comspec, 0o755)
    text = os.path.join(work, "consent.txt")
    lines = [f"Line {n}" for n in range(1, 41)]
    lines[29] = "~/X{mark the log}"
    with open(text, "w") as f:
        f.write("\n".join(lines) + "\n")
    document = os.path.join(work, "consent.sdx")
    subprocess.run([selfdoc, "pack", text, "-o", document, "--title", "Consent"], check=True)
    program = os.path.join(work, "consent-program")
    subprocess.run([selfdoc, "pack", "--exe", text, "-o", program, "--title", "Consent"], check=True)
    start = rows_of(play(selfdoc, document, "", "text"))
    # What a command that cannot run leaves: the blue screen, the message, the key wait.
    refused = rows_of(play(selfdoc, document, "PgDn", "text"))
    refused_attrs = play(selfdoc, document, "PgDn", "attrs")
    question = [question_heading(12), " mark the log", QUESTION_READY]

    def ran():
        try:
            with open(log) as f:
                return f.read().split("\n")[:-1]
        except FileNotFoundError:
            return []

    def viewer(what, command):
        if os.path.exists(log):
            os.remove(log)
        tmux.start(f"cd {work} && COMSPEC={comspec} {command}; sleep 600")
        wait_for_screen(tmux, start, f"{what}: the first screen")

    def asked(what):
        tmux.keys("NPage")
        wait_for(lambda: rows_of(tmux.capture())[22:] == question, f"{what}: the question over the bottom rows")
        if ran():
            raise Failure(f"{what}: the command ran before the answer")

    def again(what):
        tmux.keys("Space")
        wait_for_screen(tmux, start, f"{what}: the document from the top")
        tmux.keys("NPage")

    for engine in ("native", "image"):
        view = f"{selfdoc} view --engine {engine} {document}"
        for answer in ("n", "Escape", "x"):
            what = f"{engine}, {answer} to the question"
            viewer(what, view)
            asked(what)
            tmux.keys(answer)
            # The rows come back as they were under the message of a command not run.
            wait_for_screen(tmux, refused, f"{what}: the screen of a command that cannot run", refused_attrs)
            again(what)
            # A no holds too: the same command is refused again without a question.
            wait_for_screen(tmux, refused, f"{what}: the command asked for again")
            if ran():
                raise Failure(f"{what}: the command ran: {ran()}")
            print(f"ok {what}: nothing runs, and the command is not asked about again")

        what = f"{engine}, Y to the question"
        viewer(what, view)
        asked(what)
        answer_yes(tmux, what)
        wait_for(lambda: ran() == ["mark the log"], f"{what}: the command to run")
        wait_for(lambda: any(row.startswith("Press any key") for row in rows_of(tmux.capture())), f"{what}: the message")
        # The command got the blue screen whole: no question left on the status row.
        check_colours(tmux, "\n".join(["1F" * 80] * 25), f"{what}: the screen handed to the command")
        again(what)
        wait_for(lambda: ran() == ["mark the log"] * 2, f"{what}: the command asked for again")
        if "Run this command" in tmux.capture():
            raise Failure(f"{what}: asked a second time")
        print(f"ok {what}: the command runs, and runs again without a question")

    for what, command, answer, runs in (
            ("view --allow-commands", f"{selfdoc} view --allow-commands {document}", None, True),
            ("a document program", program, "n", False),
            ("a document program with --allow-commands", f"{program} --allow-commands", None, True)):
        viewer(what, command)
        tmux.keys("NPage")
        if answer:
            wait_for(lambda: rows_of(tmux.capture())[22:] == question, f"{what}: the question")
            tmux.keys(answer)
        wait_for(lambda: any(row.startswith("Press any key") for row in rows_of(tmux.capture())), f"{what}: the message")
        if "Run this command" in tmux.capture():
            raise Failure(f"{what}: the question stays on the screen")
        if bool(ran()) != runs:
            raise Failure(f"{what}: the command {'did not run' if runs else 'ran'}")
        print(f"ok {what}: the command {'runs without a question' if runs else 'is asked about and refused'}")

    # A file named like an option, among the names `selfdoc view -- *` gives, is a file: the
    # document it holds is shown, and its command is asked about.
    dashes = os.path.join(work, "dashes")
    os.makedirs(dashes, exist_ok=True)
    subprocess.run(["cp", document, os.path.join(dashes, "--allow-commands")], check=True)
    what = "a file named --allow-commands under view -- *"
    if os.path.exists(log):
        os.remove(log)
    tmux.start(f"cd {dashes} && COMSPEC={comspec} {selfdoc} view -- *; sleep 600")
    wait_for_screen(tmux, start, f"{what}: the first screen")
    asked(what)
    tmux.keys("n")
    wait_for_screen(tmux, refused, f"{what}: the screen of a command that cannot run")
    if ran():
        raise Failure(f"{what}: the command ran: {ran()}")
    print(f"ok {what}: the file is shown and its command asked about")

    # A command that a reading of each line from its first byte does not see is asked about
    # like any other, and N leaves it unrun.
    hidden_question = [question_heading(1), " !", QUESTION_READY]
    for name, keys in HIDDEN_COMMANDS:
        packed = os.path.join(work, name + ".sdx")
        subprocess.run([selfdoc, "pack", "--cp437", "--markup", os.path.join(source, "tests/corpus/hidden-commands", name),
                        "-o", packed], check=True)
        first = rows_of(play(selfdoc, packed, "", "text"))
        refused = rows_of(play(selfdoc, packed, keys, "text"))
        for engine in ("native", "image"):
            what = f"{name} on the {engine} engine [{keys}]"
            if os.path.exists(log):
                os.remove(log)
            tmux.start(f"cd {work} && COMSPEC={comspec} {selfdoc} view --engine {engine} {packed}; sleep 600")
            if keys:
                wait_for_screen(tmux, first, f"{what}: the first screen")
                type_script(tmux, keys)
            wait_for(lambda: rows_of(tmux.capture())[22:] == hidden_question, f"{what}: the question")
            if ran():
                raise Failure(f"{what}: the command ran before the answer")
            tmux.keys("n")
            wait_for_screen(tmux, refused, f"{what}: the screen of a command that cannot run")
            if ran():
                raise Failure(f"{what}: the command ran: {ran()}")
            print(f"ok {what}: the hidden command is asked about, and N runs nothing")


def test_question(selfdoc, tmux, work):
    """The question shows every byte of the command, and only a deliberate Y and Enter run it."""
    log = os.path.join(work, "ran")
    comspec = os.path.join(work, "marking-comspec")
    with open(comspec, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$2" >> {log}\n')
    os.chmod(comspec, 0o755)

    def ran():
        try:
            with open(log) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def document(name, lines, patch=None):
        text = os.path.join(work, name + ".txt")
        with open(text, "wb") as f:
            f.write(b"\r\n".join(lines) + b"\r\n")
        packed = os.path.join(work, name + ".sdx")
        subprocess.run([selfdoc, "pack", "--cp437", "--markup", text, "-o", packed, "--title", name], check=True)
        if patch:
            with open(packed, "rb") as f:
                data = f.read()
            assert data.count(patch[0]) == 1
            with open(packed, "wb") as f:
                f.write(data.replace(*patch))
        return packed

    def viewer(what, packed, options="", settings=""):
        if os.path.exists(log):
            os.remove(log)
        tmux.start(f"cd {work} && {settings} COMSPEC={comspec} {selfdoc} view {options} {packed}; sleep 600")

    def refused(what):
        tmux.keys("Enter")
        wait_for(lambda: any(row.startswith("Press any key") for row in rows_of(tmux.capture())), f"{what}: the message")
        if ran():
            raise Failure(f"{what}: the command ran: {ran()!r}")

    # A line ended by LF alone inside the braces: the command runs on into the next line,
    # and the LF shows as ^J in a colour of its own. (pack ends every line with CR LF: the
    # CR becomes a blank afterwards.)
    lf = document("lf", [b"~/X{echo safe", b"#touch owned}", b"The command runs on the first page."],
                  (b"safe\r\n#", b"safe \n#"))
    what = "a command with LF inside"
    viewer(what, lf)
    wait_for(lambda: rows_of(tmux.capture())[22:] == [question_heading(23, True), " echo safe ^J#touch owned",
                                                     QUESTION_READY], f"{what}: the whole command, ^J named")
    cells = colour_cells(tmux.capture(escapes=True))[23]
    marker = (PC_TO_ANSI[0x0F], PC_TO_ANSI[0x04])
    text = (PC_TO_ANSI[0x00], PC_TO_ANSI[0x07])
    shown = {c: cells[c][1:] for c in (1, 11, 12, 13)}
    if shown != {1: text, 11: marker, 12: marker, 13: text}:
        raise Failure(f"{what}: colours of 'e', '^', 'J', '#': {shown}")
    tmux.keys("n")
    wait_for(lambda: any(row.startswith("Press any key") for row in rows_of(tmux.capture())), f"{what}: N refuses")
    if ran():
        raise Failure(f"{what}: the command ran")
    print(f"ok {what}: shown whole, the LF as ^J in white on red, N runs nothing")

    # A terminal that is not UTF-8 shows a shade as the stand-in #, which would read as a
    # shell comment in front of the command that runs: there every byte from 128 is named.
    shade = document("shade", [b"~/X{echo hi \xb1\xdb\xb3; touch owned}", b"The command runs on the first page."])
    what = "a shade in a command on a terminal that is not UTF-8"
    viewer(what, shade, settings="LANG=C LC_ALL=C")
    wait_for(lambda: rows_of(tmux.capture())[22:] == [question_heading(24, True), " echo hi M-1M-[M-3; touch owned",
                                                     QUESTION_READY], f"{what}: the shades named M-1, M-[, M-3")
    cells = colour_cells(tmux.capture(escapes=True))[23]
    shown = {c: cells[c][1:] for c in (8, 9, 17, 18)}
    if shown != {8: text, 9: marker, 17: marker, 18: text}:
        raise Failure(f"{what}: colours of ' ', 'M', '3', ';': {shown}")
    refused(what)
    print(f"ok {what}: each byte from 128 named in white on red")

    # 89 bytes, ";touch" far past column 55 behind blanks: on two rows, all of it.
    loading = "echo Loading chapter index, please wait a moment"
    touch = ";touch owned"
    command = loading + " " * (89 - len(loading) - len(touch)) + touch
    long_command = document("long", [b"~/X{" + command.encode() + b"}"])
    what = "an 89-byte command"
    viewer(what, long_command)
    wait_for(lambda: rows_of(tmux.capture())[21:] == [question_heading(89), " " + command[:78],
                                                     (" " + command[78:]).rstrip(), QUESTION_READY],
             f"{what}: all 89 bytes on two rows")
    refused(what)
    print(f"ok {what}: shown whole on two rows, the hidden ;touch among them")

    # The document's hotkey Y leads to a page with a command: a second Y 20 ms after the
    # first, or Y held down, is no answer, and Enter after it refuses.
    lines = [b'Press Y to go on (press it again if nothing happens). ~=Y"CHAPTER"']
    lines += [b"filler %d" % n for n in range(40)] + [b"CHAPTER two", b"~/X{mark the log}"]
    hotkey = document("hotkey", lines)
    first = rows_of(play(selfdoc, hotkey, "", "text"))
    for what, presses in (("a double Y at 20 ms", 2), ("Y held down", 45)):
        viewer(what, hotkey)
        wait_for_screen(tmux, first, f"{what}: the first screen")
        for _ in range(presses):
            tmux.literal("Y")
            time.sleep(0.02 if presses == 2 else 0.03)
        wait_for(lambda: rows_of(tmux.capture())[24] == QUESTION_READY, f"{what}: the question to take keys")
        refused(what)
        print(f"ok {what}: no answer; Enter after it refuses")

    # With --mouse, neither a click (on the question row, on the command, anywhere) nor the
    # wheel answers; the question then still takes Y and Enter.
    clicked = document("clicked", [b"~/X{[ Y=Continue reading ] Esc PgDn Enter}"])
    what = "clicks during the question"
    viewer(what, clicked, "--mouse")
    wait_for(lambda: rows_of(tmux.capture())[24] == QUESTION_READY, f"{what}: the question to take keys")
    for x, y in [(column, 25) for column in range(2, 66, 4)] + [(5, 24), (12, 24), (30, 24), (3, 23), (40, 2)]:
        for button in (0, 64, 65):
            tmux.keys(*mouse_press(x, y, button))
    time.sleep(0.3)
    if rows_of(tmux.capture())[24] != QUESTION_READY or ran():
        raise Failure(f"{what}: a mouse event answered the question: {rows_of(tmux.capture())[22:]} {ran()!r}")
    answer_yes(tmux, what)
    wait_for(lambda: ran() == "[ Y=Continue reading ] Esc PgDn Enter\n", f"{what}: the command to run after Y, Enter")
    print(f"ok {what}: no mouse event answers; Y and Enter then run the command")


def mouse_press(x, y, button):
    """An SGR mouse press at pane cell (x, y), counted from 1."""
    return ["-H"] + [f"{b:02x}" for b in f"\x1b[<{button};{x};{y}M".encode()]


def test_everyday(selfdoc, documents, tmux, work):
    w = work
    for name, script in (("manual", ""), ("manual", "PgDn Down Down"), ("sample", "F2")):
        what = f"80 x 24, {name} [{script}]"
        clear_marks(work)
        start_shell(tmux, work, 80, 24)
        shell_line(tmux, f"printf '\\033]2;the shell title\\033\\\\'; {selfdoc} view {documents[name]}; "
                         f"echo $? > {w}/rc; {ECHO_DONE}")
        first = rows_of(play(selfdoc, documents[name], "", "text"))
        wait_for_screen(tmux, first[1:] + [""], what + " first screen")
        type_script(tmux, script)
        played = rows_of(play(selfdoc, documents[name], script, "text"))
        wait_for_screen(tmux, played[1:] + [""], what)
        title = wait_for(lambda: tmux.show("#{pane_title}"), what + ": the pane title")
        if title != played[0].strip():
            raise Failure(f"{what}: pane title {title!r}, the title bar reads {played[0].strip()!r}")
        tmux.keys("Escape")
        # The pane has taken all the viewer sent, the title given back, once the shell's line is through.
        shell_done(tmux, what + ": Esc")
        if tmux.show("#{pane_title}") != "the shell title" or read_mark(work, "rc") != "0":
            raise Failure(f"{what}: after Esc the pane title is {tmux.show('#{pane_title}')!r}, "
                          f"exit code {read_mark(work, 'rc')}")
        print(f"ok {what}: rows 1 to 24, the title in the pane title and back")

    for width, height in ((79, 24), (80, 23)):
        clear_marks(work)
        start_shell(tmux, work, width, height)
        shell_line(tmux, f"{selfdoc} view {documents['sample']}; echo $? > {w}/rc; {ECHO_DONE}")
        wait_for(lambda: f"needs 80\u00d724, have {width}\u00d7{height}" in tmux.capture(), "the too-small notice")
        tmux.literal("q")
        shell_done(tmux, f"{width} x {height}: q leaves the notice")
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
    if len(sys.argv) != 4 or sys.argv[3] not in ("screens", "hygiene", "signals", "comspec", "consent", "question",
                                                    "everyday"):
        print(__doc__)
        return 2
    selfdoc, source, part = sys.argv[1:]
    selfdoc = os.path.abspath(selfdoc)

    def run(tmux, work):
        documents = pack(selfdoc, source, work)
        if part == "screens":
            test_screens(selfdoc, documents, tmux)
        elif part == "signals":
            test_signals(selfdoc, documents, tmux, work)
            test_long_run(selfdoc, tmux, work)
        elif part == "comspec":
            test_comspec(selfdoc, tmux, work)
        elif part == "consent":
            test_consent(selfdoc, source, tmux, work)
        elif part == "question":
            test_question(selfdoc, tmux, work)
        elif part == "everyday":
            test_everyday(selfdoc, documents, tmux, work)
        else:
            test_hygiene(selfdoc, documents, tmux, work)

    return run_with_tmux("selfdoc-tmux-", run)

if __name__ == "__main__":
    sys.exit(main())
