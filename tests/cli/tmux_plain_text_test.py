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
        subprocess.run([selfdoc, "pack", text, "--title", "", "-o", untitled], check=True)
        subprocess.run([selfdoc, "pack", "--exe", text, "--title", "notes.txt", "-o", program], check=True)
        stripped = os.path.join(work, "stripped")
        shutil.copy(program, stripped)
        subprocess.run(["strip", stripped], check=True)

        # A text of 200 KB (260470 bytes as stored) shows its first part, and says after the screen how many there are.
        big = os.path.join(work, "big.txt")
        with open(big, "w", encoding="utf-8") as f:
            f.write("".join(f"Long line {n}: caf\u00e9 {'x' * (n % 60)}\n" for n in range(1, 4800)))
        subprocess.run([selfdoc, "pack", big, "--split", "-o", os.path.join(work, "BIG.EXE")], check=True,
                       capture_output=True)
        first_part = os.path.join(work, "BIG01.EXE")

        cases = [
            ("a plain text", f"{selfdoc} view {text}", titled),
            ("a plain text named alone", f"{selfdoc} {text}", titled),
            ("a 200 KB text", f"{selfdoc} view {big}", first_part),
            ("standard input", f"cat {text} | {selfdoc} view -", untitled),
            ("a document program, input redirected", f"{program} < /dev/null", titled),
            ("a document program after strip", stripped, titled),
        ]
        for what, command, packed in cases:
            t.start_from_shell(tmux, command, work, t.rows_of(t.play(selfdoc, packed, "", "text")))
            t.type_script(tmux, "PgDn Down")
            t.wait_for_screen(tmux, t.rows_of(t.play(selfdoc, packed, "PgDn Down", "text")), f"{what}: PgDn Down")
            t.esc_leaves_shell(tmux, work, what)
            # The notice wraps at the pane's edge: its words are looked for with the rows joined.
            if packed == first_part and "cut into 5 parts, this is part 1" not in tmux.capture().replace("\n", ""):
                raise t.Failure(f"{what}: no word of the parts on the shell's screen after the viewer")
            print(f"ok {what}: the packed file's screens, keys from the terminal")

    return t.run_with_tmux("selfdoc-plain-", run)


if __name__ == "__main__":
    sys.exit(main())
