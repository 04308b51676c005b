#!/usr/bin/env python3
"""`selfdoc html` as a command: the page it writes is one file that holds the document's
bytes and refers to nothing outside it, its title escaped; bad use and bad files fail with
exit 2 and write nothing.

    html_command_test.py SELFDOC"""

import base64
import os
import re
import subprocess
import sys
import tempfile


def run(selfdoc, *args, stdin=None):
    return subprocess.run([selfdoc, *args], input=stdin, capture_output=True)


def document_in(page):
    found = re.findall(rb'<script id="selfdoc-document" type="application/octet-stream">([A-Za-z0-9+/=]*)</script>', page)
    assert len(found) == 1, "the page does not hold its document once"
    return base64.b64decode(found[0])


def main():
    selfdoc = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "notes.txt")
        with open(text, "wb") as f:
            f.write(b"First line\r\nSecond line\r\n")
        packed = os.path.join(work, "notes.sdx")
        assert run(selfdoc, "pack", text, "-o", packed, "--title", "Notes & <Things>").returncode == 0
        with open(packed, "rb") as f:
            packed_bytes = f.read()

        # A packed file goes in as it is; the title is the document's, escaped.
        out = os.path.join(work, "notes.html")
        result = run(selfdoc, "html", packed, "-o", out)
        assert result.returncode == 0, result.stderr
        page = open(out, "rb").read()
        assert document_in(page) == packed_bytes, "the page holds other bytes than the file"
        assert b"<title>Notes &amp; &lt;Things&gt;</title>" in page, "the title is not the document's, escaped"
        assert not re.search(rb"https?:", page, re.I), "the page names an http: or https: address"
        assert b"@SELFDOC_" not in page, "a place of the template was left unfilled"

        # --title names the page; a title that looks like a place of the template stays text.
        result = run(selfdoc, "html", packed, "-o", out, "--title", '"@SELFDOC_DOCUMENT@\'')
        assert result.returncode == 0, result.stderr
        page = open(out, "rb").read()
        assert b"<title>&quot;@SELFDOC_DOCUMENT@&#39;</title>" in page
        assert document_in(page) == packed_bytes

        # A plain text from standard input is packed as view packs it.
        result = run(selfdoc, "html", "-", "-o", out, stdin=b"From a pipe\n")
        assert result.returncode == 0, result.stderr
        shown = os.path.join(work, "shown.sdx")
        with open(shown, "wb") as f:
            f.write(document_in(open(out, "rb").read()))
        extracted = run(selfdoc, "extract", shown)
        assert extracted.stdout == b"From a pipe\r\n", extracted

        # A text too long for one document: --part K puts part K of pack --split's cut in the page.
        long_text = os.path.join(work, "long.txt")
        with open(long_text, "w") as f:
            f.writelines(f"line {n} of a text longer than one document holds\n" for n in range(3000))
        assert run(selfdoc, "pack", long_text, "--split", "-o", os.path.join(work, "L.EXE")).returncode == 0
        with open(os.path.join(work, "L02.EXE"), "rb") as f:
            second = f.read()
        result = run(selfdoc, "html", long_text, "-o", out, "--part", "2")
        assert result.returncode == 0, result.stderr
        assert document_in(open(out, "rb").read()) == second, "the page holds another part than the second"

        # Bad use and bad files: exit 2, a message, and no page.
        missing = os.path.join(work, "missing.html")
        for args, why in [((packed,), "no -o"), ((packed, packed, "-o", missing), "two files"),
                          ((os.path.join(work, "none.sdx"), "-o", missing), "a missing file"),
                          ((packed, "-o", missing, "--colour"), "an unknown option"),
                          ((long_text, "-o", missing, "--part", "0"), "part 0"),
                          ((long_text, "-o", missing, "--part", "9"), "a part past the last")]:
            result = run(selfdoc, "html", *args)
            assert result.returncode == 2, f"{why}: exit {result.returncode}"
            assert result.stderr.startswith(b"selfdoc: "), f"{why}: {result.stderr!r}"
            assert not os.path.exists(missing), f"{why}: a page was written"
        # A file named with escape sequences is named escaped.
        odd = os.path.join(work, "odd\x1b[2J.bin")
        with open(odd, "wb") as f:
            f.write(b"a\0\0b")
        result = run(selfdoc, "html", odd, "-o", missing)
        assert result.returncode == 2 and b"odd\\e[2J.bin: " in result.stderr, result.stderr
        assert b"\x1b" not in result.stderr, "a control character of the name reached standard error"
        result = run(selfdoc, "html", packed, "-o", packed)
        assert result.returncode == 2 and open(packed, "rb").read() == packed_bytes, "the input was replaced"
        assert run(selfdoc, "html", "--help").returncode == 0
    print("selfdoc html writes one self-contained page")


if __name__ == "__main__":
    main()
