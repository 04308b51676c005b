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

        # A text of 200 KB (260470 bytes as stored) shows as play shows it, read a part at a time.
        big = os.path.join(work, "big.txt")
        with open(big, "w", encoding="utf-8") as f:
            f.write("".join(f"Long line {n}: caf\u00e9 {'x' * (n % 60)}\n" for n in range(1, 4800)))

        cases = [
            ("a plain text", f"{selfdoc} view {text}", titled),
            ("a plain text named alone", f"{selfdoc} {text}", titled),
            ("a 200 KB text", f"{selfdoc} view {big}", big),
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

        # A 752 KB text and a 10 MB one read as one: End, a find of a word only the last part
        # holds, the go-to-line prompt to line 2500 (in the third part), Down from a part's last page.
        words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta"]
        for size in (752 * 1024, 10 * 1024 * 1024):
            long_text = os.path.join(work, f"long{size}.txt")
            lines = []
            total = 0
            while total < size:
                n = len(lines) + 1
                lines.append(f"line {n}: " + " ".join(words[(n * k) % 7] for k in range(3 + n % 9)))
                total += len(lines[-1]) + 1
            lines[-3] += " zanzibar"
            with open(long_text, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            for script in ("End", 'F "zanzibar" Enter', 'N "2500" Enter', 'N "1090" Enter Down Down PgDn Up'):
                what = f"a {size // 1024} KB text, {script}"
                t.start_from_shell(tmux, f"{selfdoc} view {long_text}", work,
                                   t.rows_of(t.play(selfdoc, long_text, "", "text")))
                t.type_script(tmux, script)
                expected = t.rows_of(t.play(selfdoc, long_text, script, "text"))
                t.wait_for_screen(tmux, expected, what)
                t.esc_leaves_shell(tmux, work, what)
                print(f"ok {what}: play's screen")

    return t.run_with_tmux("selfdoc-plain-", run)


if __name__ == "__main__":
    sys.exit(main())
