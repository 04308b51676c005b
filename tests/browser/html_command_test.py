#!/usr/bin/env python3
"""`selfdoc html` as a command: the page it writes is one file that holds the document's
bytes (every part's, for a text longer than one document) and refers to nothing outside it,
its title escaped; bad use and bad files fail with exit 2 and write nothing.

    html_command_test.py SELFDOC"""

import base64
import html
import json
import os
import re
import subprocess
import sys
import tempfile
from html.parser import HTMLParser


def run(selfdoc, *args, stdin=None):
    return subprocess.run([selfdoc, *args], input=stdin, capture_output=True)


def count(edits, at):
    value, shift = 0, 0
    while True:
        byte = edits[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def edited(edits, text):
    """The bytes the edits make of the text (its LF as CR LF): its length, then edits that each
    copy, skip and put in bytes."""
    text = text.replace(b"\n", b"\r\n")
    length, at = count(edits, 0)
    assert length == len(text), "the edits are for another text"
    out, start = bytearray(), 0
    while at < len(edits):
        copy, at = count(edits, at)
        skip, at = count(edits, at)
        insert, at = count(edits, at)
        assert start + copy + skip <= len(text), "the edits run past the text"
        out += text[start:start + copy] + edits[at:at + insert]
        start += copy + skip
        at += insert
    return bytes(out)


def parts_in(page):
    """A text in parts as the page carries it: the part it opens at, and each part's stored
    text (made by its edits from its stretch of the text as it reads), title and lines."""
    found = re.findall(rb'<script id="selfdoc-document" type="application/octet-stream">(\{.*?\})</script>', page)
    assert len(found) == 1, "the page does not hold its parts once"
    held = json.loads(found[0])
    text = html.unescape(readable_in(page).decode("utf-8")).encode("utf-8")
    parts, at = [], 0
    for length, lines, title, edits in held["parts"]:
        parts.append((edited(base64.b64decode(edits), text[at:at + length]), base64.b64decode(title), lines))
        at += length
    assert at == len(text), "the parts do not hold the whole text as it reads"
    return held["first"], parts


def document_in(page):
    """The file's bytes as the page carries them: in base64, or after '~' as the edits that
    make them from the text as it reads (its length, then edits that each copy, skip and put
    in bytes)."""
    found = re.findall(rb'<script id="selfdoc-document" type="application/octet-stream">(~?[A-Za-z0-9+/=]*)</script>', page)
    assert len(found) == 1, "the page does not hold its document once"
    if not found[0].startswith(b"~"):
        return base64.b64decode(found[0])
    return edited(base64.b64decode(found[0][1:]), html.unescape(readable_in(page).decode("utf-8")).encode("utf-8"))


def readable_in(page):
    """The text as it reads in the page, as HTML source (the parser drops the LF after <pre>)."""
    found = re.findall(rb'<pre id="reading-text">\n(.*?)</pre>', page, re.S)
    assert len(found) == 1, "the page does not hold the text as it reads once"
    return found[0]


# Lines that try to end the element the text stands in, or put markup, a reference or a place
# of the template into the page.
CRAFTED = (
    "</pre></details><script>window.injected = 1</script>\n"
    "</script><script>window.injected = 2</script></textarea></title></noscript>\n"
    "<img src=x onerror=\"window.injected = 3\"><!-- a comment never closed\n"
    "]]> <![CDATA[ x ]]> --> <? ?> <!DOCTYPE x>\n"
    "\"double\" 'single' `back` a=\"b\" c='d'\n"
    "&amp; &lt; &#39; &#x41; &copy &nbsp; && a&b &\n"
    "@SELFDOC_TEXT@ @SELFDOC_DOCUMENT@ @SELFDOC_TITLE@\n")


class PageParser(HTMLParser):
    """The page as a parser reads it: its start tags in order, and the text of the element
    that holds the text as it reads (less the LF after <pre>, which a browser drops)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.reading, self.inside = [], "", False

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs).get("id")))
        self.inside = dict(attrs).get("id") == "reading-text"

    def handle_endtag(self, tag):
        self.inside = False

    def handle_data(self, data):
        if self.inside:
            self.reading += data


def parsed(page):
    parser = PageParser()
    parser.feed(page.decode("utf-8"))
    parser.close()
    parser.reading = parser.reading.removeprefix("\n")
    return parser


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
        page = packed_page = open(out, "rb").read()
        assert document_in(page) == packed_bytes, "the page holds other bytes than the file"
        assert b"<title>Notes &amp; &lt;Things></title>" in page, "the title is not the document's, escaped"
        assert not re.search(rb"https?:", page, re.I), "the page names an http: or https: address"
        assert b"@SELFDOC_" not in page, "a place of the template was left unfilled"
        assert readable_in(page) == b"First line\nSecond line\n", "the text as it reads is not in the page"
        assert b"'unsafe-eval'" not in page and b"form-action 'none'" in page and b"base-uri 'none'" in page

        # The text as it reads carries the markup and the file around it as edits: markup,
        # a NUL, HTML's own signs and a last line without a line end come back as stored.
        marked = os.path.join(work, "marked.txt")
        with open(marked, "wb") as f:
            f.write(b"~1FBlue~07 & <grey> ~~ ~=a\"Target\"x~/F{note}\r\nA\0B ~#1\r\n@SELFDOC_TITLE@\r\nlast")
        marked_sdx = os.path.join(work, "marked.sdx")
        assert run(selfdoc, "pack", marked, "-o", marked_sdx, "--cp437").returncode == 0
        assert run(selfdoc, "html", marked_sdx, "-o", out).returncode == 0
        page = open(out, "rb").read()
        assert document_in(page) == open(marked_sdx, "rb").read(), "the edits do not give the file back"
        assert html.unescape(readable_in(page).decode()) == run(selfdoc, "text", marked_sdx).stdout.decode()
        assert b'"application/octet-stream">~' in page, "the page carries the file's bytes, not edits"

        # A text that tries to end its element or put markup in stays text: the page has the
        # elements of any page, its text is what text gives (read as UTF-8 after a BOM, and as
        # code page 437 for bytes that are not UTF-8), and the quotes stand as they are.
        elements = parsed(page).tags
        for name, content in [("bom.txt", b"\xef\xbb\xbf" + CRAFTED.encode()),
                              ("bytes.txt", CRAFTED.encode() + b"NUL\0 \x01\x1b[31m\x7f a\rb \f\t\xff\xfe \xc3(\n")]:
            crafted = os.path.join(work, name)
            with open(crafted, "wb") as f:
                f.write(content)
            result = run(selfdoc, "html", crafted, "-o", out)
            assert result.returncode == 0, result.stderr
            page = open(out, "rb").read()
            seen = parsed(page)
            assert seen.tags == elements, f"{name}: the page's elements changed: {seen.tags}"
            assert seen.reading == run(selfdoc, "text", crafted).stdout.decode(), f"{name}: the text is not what text gives"
            assert b"\"double\" 'single'" in page, f"{name}: quotes were escaped"
            assert html.unescape(readable_in(page).decode()) == seen.reading

        # --fragment: the document as a part of another page, with the same document and text.
        result = run(selfdoc, "html", packed, "-o", out, "--fragment")
        assert result.returncode == 0, result.stderr
        fragment = open(out, "rb").read()
        assert not re.search(rb"<(html|head|title|body|meta)\b", fragment), "the fragment holds a page's own elements"
        assert document_in(fragment) == packed_bytes and b'data-selfdoc-embedded="yes"' in fragment

        # --title names the page; a title that looks like a place of the template or tries to
        # end the <title> stays text.
        result = run(selfdoc, "html", packed, "-o", out, "--title", '"@SELFDOC_DOCUMENT@\' &amp; </title>')
        assert result.returncode == 0, result.stderr
        page = open(out, "rb").read()
        assert b"<title>\"@SELFDOC_DOCUMENT@' &amp;amp; &lt;/title></title>" in page
        assert document_in(page) == packed_bytes and parsed(page).tags == parsed(packed_page).tags
        # A title typed with control characters or bytes that are not UTF-8 is escaped as a
        # file name in a message is; a backslash stays one.
        result = run(selfdoc, "html", packed, "-o", out, "--title", b"A\x1b[2J\\B\xff")
        assert result.returncode == 0, result.stderr
        title = re.search(rb"<title>(.*)</title>", open(out, "rb").read()).group(1)
        assert b"\x1b" not in title and b"\xff" not in title and b"\\B" in title, title
        title.decode("utf-8")

        # A plain text from standard input is packed as view packs it.
        result = run(selfdoc, "html", "-", "-o", out, stdin=b"From a pipe\n")
        assert result.returncode == 0, result.stderr
        shown = os.path.join(work, "shown.sdx")
        with open(shown, "wb") as f:
            f.write(document_in(open(out, "rb").read()))
        extracted = run(selfdoc, "extract", shown)
        assert extracted.stdout == b"From a pipe\r\n", extracted

        # A text too long for one document: the page holds every part of pack --split's cut,
        # each titled with its lines of the whole text, and --part K opens it at part K.
        long_text = os.path.join(work, "long.txt")
        with open(long_text, "w") as f:
            f.writelines(f"line {n} of a text longer than ~one document holds\n" for n in range(3000))
        assert run(selfdoc, "pack", long_text, "--split", "-o", os.path.join(work, "L.EXE")).returncode == 0
        split = [run(selfdoc, "extract", os.path.join(work, f"L0{k}.EXE")).stdout for k in (1, 2, 3)]
        assert not os.path.exists(os.path.join(work, "L04.EXE")), "the text is cut otherwise than the test expects"
        result = run(selfdoc, "html", long_text, "-o", out, "--part", "2")
        assert result.returncode == 0, result.stderr
        first, parts = parts_in(open(out, "rb").read())
        assert first == 1, "the page does not open at part 2"
        assert [stored for stored, _, _ in parts] == split, "the page's parts are not pack --split's"
        before = 0
        for stored, title, lines in parts:
            assert lines == stored.count(b"\r\n"), "a part's lines are not its stored lines"
            assert title == f"long.txt: lines {before + 1}-{before + lines} of 3000".encode(), title
            before += lines
        # The page's text is what text gives, also where a folded line goes on into the next part.
        one_line = os.path.join(work, "one-line.json")
        with open(one_line, "w") as f:
            f.write("[" + ",".join(f'{{"k":{n}}}' for n in range(9000)) + "]")
        for text_file in (long_text, one_line):
            result = run(selfdoc, "html", text_file, "-o", out)
            assert result.returncode == 0, result.stderr
            page = open(out, "rb").read()
            first, parts = parts_in(page)
            assert len(parts) > 1, f"{text_file}: one part"
            assert html.unescape(readable_in(page).decode("utf-8")) == run(selfdoc, "text", text_file).stdout.decode(), \
                f"{text_file}: the page's text is not what text gives"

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
