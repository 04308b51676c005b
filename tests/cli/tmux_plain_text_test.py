#!/usr/bin/env python3
"""selfdoc view on a plain text and on standard input, and a document program with its input
redirected and after strip, under tmux (80 x 25): each screen is what `selfdoc play` shows for
the file that `selfdoc pack` makes of the text, keys come from the terminal, and Esc leaves
the shell's terminal as it was.

    tmux_plain_text_test.py SELFDOC SOURCE_DIR

Exits 77 (skipped) when tmux is not installed.
"""

import os
import shutil
import subprocess
import sys


def main():
    selfdoc, source = sys.argv[1:3]
    sys.path.insert(0, os.path.join(source, "tests"))
    import tmux_support as t

    def run(tmux, work):
        text = os.path.join(work, "notes.txt")
        with open(text, "w", encoding="utf-8") as f:
            f.write("".join(f"Caf\u00e9 line {n}\twith a tab\n" for n in range(1, 61)))
        titled = os.path.join(work, "titled.sdx")
        untitled = os.path.join(work, "untitled.sdx")
        program = os.path.join(work, "notes")
        subprocess.run([selfdoc, "pack", text, "--title", "notes.txt", "-o", titled], check=True)
        subprocess.run([selfdoc, "pack", text, "-o", untitled], check=True)
        subprocess.run([selfdoc, "pack", "--exe", text, "--title", "notes.txt", "-o", program], check=True)
        stripped = os.path.join(work, "stripped")
        shutil.copy(program, stripped)
        subprocess.run(["strip", stripped], check=True)

        cases = [
            ("a plain text", f"{selfdoc} view {text}", titled),
            ("standard input", f"cat {text} | {selfdoc} view -", untitled),
            ("a document program, input redirected", f"{program} < /dev/null", titled),
            ("a document program after strip", stripped, titled),
        ]
        for what, command, packed in cases:
            t.start_from_shell(tmux, command, work, t.rows_of(t.play(selfdoc, packed, "", "text")))
            t.type_script(tmux, "PgDn Down")
            t.wait_for_screen(tmux, t.rows_of(t.play(selfdoc, packed, "PgDn Down", "text")), f"{what}: PgDn Down")
            t.esc_leaves_shell(tmux, work, what)
            print(f"ok {what}: the packed file's screens, keys from the terminal")

    return t.run_with_tmux("selfdoc-plain-", run)


if __name__ == "__main__":
    sys.exit(main())
