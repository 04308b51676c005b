#!/usr/bin/env python3
"""Writes the texts of tests/corpus/hidden-commands/: documents that run the program "!"
through markup that a reading of each line from its first byte does not see.

usage: make_hidden_commands.py DIR

Each text, packed as `selfdoc pack` packs it (lines ended by CR LF, text at 0x19FD, the
LineTable right after it), runs "~/X{!}" when the viewer gets the keys that
hidden_commands_test.py gives it. The texts are kept in the sources; this script says how
each is made and writes them again.
"""

import sys
from pathlib import Path

TEXT_START = 0x19FD
RUN = b"~/X{!}"


def escaped_tilde():
    # The second tilde of "~~" stands at byte 20: Right starts every line there.
    return b"an escaped tilde, drawn blue on blue: ~11" + b"\r\n" + b"x" * 19 + b"~~/X{!}~1F\r\n"


def past_column_80():
    # Bytes 80 on are past the plain view's last column; Right shows bytes 20 to 99.
    return b"x" * 80 + RUN + b"\r\n"


def label_offset():
    # The first page asks for label 1, which stands at byte 5 of line 2: every row then
    # skips 5 bytes, and line 3 starts at its sixth tilde, before '/'.
    return b"~/1\r\n12345~#1 label\r\n" + b"~" * 6 + b"/X{!}\r\nend\r\n"


def line_table():
    # The last line ends in "~=": the hotkey markup takes the CR as its key and draws the LF,
    # and the drawing goes on into the LineTable. Its entries 1 to 3, the starts of lines 1
    # to 3, are the words 0x2F7E 0x7B58 0x7D21: the bytes "~/X{!}".
    starts = [TEXT_START, 0x2F7E, 0x7B58, 0x7D21]
    lines = []
    for this, following in zip(starts, starts[1:]):
        lines.append(b"x" * (following - this - 2) + b"\r\n")
    lines.append(b"x~=\r\n")
    text = b"".join(lines)
    assert TEXT_START + len(text) - len(lines[-1]) == starts[-1]
    return text


def full_hotkey_table():
    # Twenty hotkeys on the first page fill the table; the 21st, on the next page, is drawn as
    # its key and then its target as text, and that target is "~/X{!}".
    keys = "ABDEGHIJKLMOPRVWXYZ1"
    first = b" ".join(b'~=' + k.encode() + b'"goal' + k.encode() + b'"' for k in keys) + b"\r\n"
    filler = b"".join(b"page one, line %d\r\n" % i for i in range(2, 24))
    second = b'~=2"' + RUN + b'"\r\n'
    goals = b" ".join(b"goal" + k.encode() for k in keys) + b"\r\n"
    return first + filler + second + goals


FIXTURES = {
    "escaped-tilde.txt": escaped_tilde,
    "past-column-80.txt": past_column_80,
    "label-offset.txt": label_offset,
    "line-table.txt": line_table,
    "full-hotkey-table.txt": full_hotkey_table,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, make in FIXTURES.items():
        (out / name).write_bytes(make())


if __name__ == "__main__":
    main()
