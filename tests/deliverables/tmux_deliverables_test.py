#!/usr/bin/env python3
"""catalog and manual as a reader runs them, under tmux (80 x 25, TERM=tmux-256color).

    tmux_deliverables_test.py SELFDOC BUILD_DIR SOURCE_DIR

Each program is started from a shell with no arguments: its first screen shows its title bar,
its first page and the status text of its fourth line; PgDn and F1 move as `selfdoc play` says;
Esc leaves the shell's terminal as it was. Exits 77 (skipped) when tmux is not installed.
"""

import os
import sys


def main():
    selfdoc, build, source = sys.argv[1:4]
    sys.path.insert(0, os.path.join(source, "tests"))
    import tmux_support as t

    def run(tmux, work):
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
            t.esc_leaves_shell(tmux, work, name)
            print(f"ok {name}: first screen, PgDn, F1, Esc")

    return t.run_with_tmux("selfdoc-deliverables-", run)


if __name__ == "__main__":
    sys.exit(main())
