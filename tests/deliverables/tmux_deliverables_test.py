#!/usr/bin/env python3
"""catalog and manual as a reader runs them, under tmux (80 x 25, TERM=tmux-256color).

    tmux_deliverables_test.py SELFDOC BUILD_DIR SOURCE_DIR

Each program is started from a shell with no arguments: its first screen shows its title bar,
its first page and the status text of its fourth line; PgDn and F1 move as `selfdoc play` says;
Esc leaves the shell's terminal as it was. Exits 77 (skipped) when tmux is not installed.
"""

import os
import shutil
import sys
import tempfile

SKIP = 77


def main():
    selfdoc, build, source = sys.argv[1:4]
    sys.path.insert(0, os.path.join(source, "tests", "terminal"))
    import tmux_view_test as t

    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    work = tempfile.mkdtemp(prefix="selfdoc-deliverables-")
    tmux = t.Tmux(work)
    try:
        for name in ("catalog", "manual"):
            program = os.path.join(build, name)
            with open(os.path.join(source, "docs", name + ".txt"), encoding="utf-8") as f:
                status = f.read().split("\n")[3]
            first = t.rows_of(t.play(selfdoc, program, "", "text"))
            if not status.startswith("~/F{") or not first[24].startswith(status[4:status.index("}")]):
                raise t.Failure(f"{name}: the status bar does not show the fourth line's text")
            if not first[0].strip():
                raise t.Failure(f"{name}: the title bar is blank")

            t.start_from_shell(tmux, program, work, first)
            t.check_colours(tmux, t.play(selfdoc, program, "", "attrs"), f"{name}: the first screen")
            script = ""
            for key in ("PgDn", "F1"):
                script = (script + " " + key).strip()
                t.type_script(tmux, key)
                t.wait_for_screen(tmux, t.rows_of(t.play(selfdoc, program, script, "text")), f"{name}: {script}")
            tmux.keys("Escape")
            t.expect_shell_restored(tmux, work, f"{name}: Esc")
            if t.read_mark(work, "rc") != "0":
                raise t.Failure(f"{name}: exit code {t.read_mark(work, 'rc')}")
            print(f"ok {name}: first screen, PgDn, F1, Esc")
    except t.Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        tmux.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
