#!/usr/bin/env python3
"""The reader's options of selfdoc view under tmux, on both engines.

    tmux_reader_options_test.py SELFDOC SOURCE_DIR pager|mouse|centred|typed

pager: with --pager-keys, Space, b, G, g, / and n do what PgDn, PgUp, End, Home, F and C
do, q quits; a document's hotkey on q or on Space keeps working; without the option
(SELFDOC_OPTIONS sets it too) Space and g do nothing.
mouse: with --mouse a wheel notch moves three lines, a click on PgDn in the status bar pages,
a click on a prompt's row is no key.
centred: on 120 x 40 the screen stands centred, the margins in the terminal's own colours,
also after a one-line scroll and after a resize.
typed: o with its umlaut typed at the find prompt finds "Möller"; a euro sign rings the bell.
Exits 77 (skipped) when tmux is not installed.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_support import SGR, Failure, play, rows_of, run_with_tmux, type_script, wait_for, wait_for_screen  # noqa: E402

ENGINES = ("native", "image")


def pack(selfdoc, work, name, text, *options):
    source = os.path.join(work, name + ".txt")
    mode = "wb" if isinstance(text, bytes) else "w"
    with open(source, mode) as f:
        f.write(text)
    document = os.path.join(work, name + ".sdx")
    subprocess.run([selfdoc, "pack", source, "-o", document, "--title", name, *options], check=True)
    return document


def view(tmux, selfdoc, document, engine, options="", width=80, height=25, environment=""):
    tmux.start(f"{environment} {selfdoc} view {options} --engine {engine} {document}; echo VIEWER-DONE rc=$?; sleep 600",
               width, height)
    wait_for_screen_at(tmux, rows_of(play(selfdoc, document, "", "text")), f"{engine} {options}: first screen",
                       width, height)


def centred(rows, width, height):
    """The pane's rows as they show the 80 x 25 screen centred in a width x height pane."""
    top, left = (height - 25) // 2, (width - 80) // 2
    return [row[left:left + 80].rstrip() for row in rows[top:top + 25]]


def pane_rows(tmux, height):
    rows = tmux.capture().split("\n")[:height]
    return rows + [""] * (height - len(rows))


def wait_for_screen_at(tmux, expected, what, width=80, height=25):
    if (width, height) == (80, 25):
        wait_for_screen(tmux, expected, what)
        return
    last = []

    def same():
        last[:] = centred(pane_rows(tmux, height), width, height)
        return last == expected

    try:
        wait_for(same, what)
    except Failure:
        diff = [f"  row {i:2}: want |{e}|\n          got  |{g}|" for i, (e, g) in enumerate(zip(expected, last)) if e != g]
        raise Failure(f"{what}: the pane differs from selfdoc play\n" + "\n".join(diff))


def expect_quit(tmux, what):
    wait_for(lambda: "VIEWER-DONE rc=0" in tmux.capture(), what + ": the viewer ends with exit code 0")


def long_text(lines=120, hotkeys=""):
    body = [f"Line {n}: the quick brown fox" for n in range(1, lines + 1)]
    body[0] = hotkeys + body[0]
    return "\n".join(body) + "\n"


def test_pager(selfdoc, tmux, work):
    plain = pack(selfdoc, work, "plain", long_text())
    # Hotkeys on q and on Space: the document keeps them.
    hotkeys = pack(selfdoc, work, "hotkeys",
                   long_text(hotkeys='~=q"Line 90"~= "Line 50"').replace("Line 90:", "Line 90 target:"))
    for engine in ENGINES:
        what = f"{engine} --pager-keys"
        view(tmux, selfdoc, plain, engine, "--pager-keys")
        for typed, script in ((" ", "PgDn"), (" ", "PgDn PgDn"), ("b", "PgDn PgDn PgUp"), ("G", "PgDn PgDn PgUp End"),
                              ("g", "PgDn PgDn PgUp End Home")):
            tmux.literal(typed)
            wait_for_screen(tmux, rows_of(play(selfdoc, plain, script, "text")), f"{what}: {script}")
        type_script(tmux, '/ "line 7" Enter n')
        wait_for_screen(tmux, rows_of(play(selfdoc, plain, 'F "line 7" Enter C', "text")), f"{what}: / and n")
        tmux.literal("q")
        expect_quit(tmux, what + ": q")
        print(f"ok {what}: Space b G g / n page, jump and find; q quits")

        view(tmux, selfdoc, hotkeys, engine, "--pager-keys")
        tmux.literal(" ")
        wait_for_screen(tmux, rows_of(play(selfdoc, hotkeys, '" "', "text")), f"{what}: the hotkey on Space")
        tmux.literal("q")
        wait_for_screen(tmux, rows_of(play(selfdoc, hotkeys, '" " q', "text")), f"{what}: the hotkey on q")
        tmux.literal("g")
        wait_for_screen(tmux, rows_of(play(selfdoc, hotkeys, '" " q Home', "text")), f"{what}: g beside the hotkeys")
        print(f"ok {what}: the document's hotkeys on q and Space keep working")

    # Off by default, and on through SELFDOC_OPTIONS.
    view(tmux, selfdoc, plain, "native")
    tmux.literal(" ")
    tmux.literal("G")
    tmux.keys("Down")
    wait_for_screen(tmux, rows_of(play(selfdoc, plain, "Down", "text")), "without --pager-keys: Space and G do nothing")
    view(tmux, selfdoc, plain, "native", environment="SELFDOC_OPTIONS=--pager-keys")
    tmux.literal(" ")
    wait_for_screen(tmux, rows_of(play(selfdoc, plain, "PgDn", "text")), "SELFDOC_OPTIONS=--pager-keys: Space")
    view(tmux, selfdoc, plain, "native", "--no-pager-keys", environment="SELFDOC_OPTIONS=--pager-keys")
    tmux.literal(" ")
    tmux.keys("Down")
    wait_for_screen(tmux, rows_of(play(selfdoc, plain, "Down", "text")), "--no-pager-keys over SELFDOC_OPTIONS")
    print("ok pager keys are off by default, SELFDOC_OPTIONS sets them, --no-pager-keys wins")


def mouse(x, y, button):
    """An SGR mouse press at pane cell (x, y), counted from 1."""
    return ["-H"] + [f"{b:02x}" for b in f"\x1b[<{button};{x};{y}M".encode()]


def test_mouse(selfdoc, tmux, work):
    plain = pack(selfdoc, work, "plain", long_text())
    status = rows_of(play(selfdoc, plain, "", "text"))[24]
    pgdn = status.index("PgDn") + 2
    for engine in ENGINES:
        what = f"{engine} --mouse"
        view(tmux, selfdoc, plain, engine, "--mouse")
        tmux.keys(*mouse(10, 10, 65))
        wait_for_screen(tmux, rows_of(play(selfdoc, plain, "Down Down Down", "text")), f"{what}: a wheel notch down")
        tmux.keys(*mouse(10, 10, 65))
        tmux.keys(*mouse(10, 10, 64))
        wait_for_screen(tmux, rows_of(play(selfdoc, plain, "Down Down Down", "text")), f"{what}: down and up again")
        tmux.keys(*mouse(pgdn, 25, 0))
        wait_for_screen(tmux, rows_of(play(selfdoc, plain, "Down Down Down PgDn", "text")), f"{what}: a click on PgDn")
        # At the find prompt the row reads "Enter string:": a click there is no Enter.
        tmux.literal("f")
        wait_for(lambda: "Enter string" in tmux.capture(), f"{what}: the find prompt")
        tmux.keys(*mouse(3, 25, 0))
        type_script(tmux, '"line 7" Enter')
        wait_for_screen(tmux, rows_of(play(selfdoc, plain, 'Down Down Down PgDn F "line 7" Enter', "text")),
                        f"{what}: a click on the prompt's row")
        tmux.keys(*mouse(5, 5, 0))
        tmux.keys("Escape")
        expect_quit(tmux, what + ": a click elsewhere does nothing, Esc quits")
        print(f"ok {what}: the wheel moves three lines, a click on PgDn pages")
    view(tmux, selfdoc, plain, "native")
    if tmux.show("#{mouse_any_flag}") != "0":
        raise Failure("without --mouse the viewer asks for mouse reports")
    print("ok without --mouse the terminal's mouse stays the terminal's")


def test_centred(selfdoc, tmux, work):
    plain = pack(selfdoc, work, "plain", long_text())
    for engine in ENGINES:
        what = f"{engine} 120 x 40"
        view(tmux, selfdoc, plain, engine, width=120, height=40)
        played = ""
        for script in ("Down", "Down Down PgDn Up"):
            type_script(tmux, script)
            played = f"{played} {script}".strip()
            wait_for_screen_at(tmux, rows_of(play(selfdoc, plain, played, "text")), f"{what}: {played}", 120, 40)
        rows = pane_rows(tmux, 40)
        outside = [r for k, r in enumerate(rows) if (k < 7 or k >= 32) and r.strip()]
        outside += [r[:20] + r[100:] for r in rows[7:32] if (r[:20] + r[100:]).strip()]
        if outside:
            raise Failure(f"{what}: text outside the centred screen: {outside!r}")
        captured = tmux.capture(escapes=True).split("\n")
        for k in list(range(0, 7)) + list(range(32, 40)):
            backgrounds = [p for sgr in SGR.findall(captured[k]) for p in sgr.split(";") if p.isdigit() and 40 <= int(p) <= 47]
            if backgrounds:
                raise Failure(f"{what}: margin row {k} has a background colour: {captured[k]!r}")
        print(f"ok {what}: the screen stands centred, the margins blank")
    tmux.run("resize-window", "-t", "t", "-x", "100", "-y", "30")
    wait_for_screen_at(tmux, rows_of(play(selfdoc, plain, "Down Down Down PgDn Up", "text")), "after a resize to 100 x 30",
                       100, 30)
    print("ok after a resize the screen is centred anew")


def test_typed(selfdoc, tmux, work):
    lines = [b"Names", b"John Smith"] + [b"Line %d" % n for n in range(3, 60)]
    lines[40] = b"Anna M\x94ller"
    names = pack(selfdoc, work, "names", b"\r\n".join(lines) + b"\r\n", "--cp437")
    expected = rows_of(play(selfdoc, names, 'F "M" 0x2794 "ller" Enter', "text"))
    if "Anna Möller" not in expected[1]:
        raise Failure("the find does not reach Möller in selfdoc play: " + expected[1])
    for engine in ENGINES:
        view(tmux, selfdoc, names, engine)
        tmux.literal("f")
        time.sleep(0.1)
        tmux.literal("M\u00f6ller")
        tmux.keys("Enter")
        wait_for_screen(tmux, expected, f"{engine}: ö typed at the find prompt finds Möller")
        print(f"ok {engine}: ö typed at the find prompt finds Möller")
    tmux.run("set-option", "-g", "bell-action", "any")
    tmux.run("set-window-option", "-t", "t", "monitor-bell", "on")
    tmux.literal("\u20ac")
    wait_for(lambda: tmux.show("#{window_bell_flag}") == "1", "the bell for a euro sign, which no PC key types")
    print("ok a character code page 437 lacks rings the bell")


def main():
    parts = {"pager": test_pager, "mouse": test_mouse, "centred": test_centred, "typed": test_typed}
    if len(sys.argv) != 4 or sys.argv[3] not in parts:
        print(__doc__)
        return 2
    selfdoc = os.path.abspath(sys.argv[1])
    return run_with_tmux("selfdoc-reader-", lambda tmux, work: parts[sys.argv[3]](selfdoc, tmux, work))


if __name__ == "__main__":
    sys.exit(main())
