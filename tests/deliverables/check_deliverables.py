#!/usr/bin/env python3
"""catalog and manual: the same program bytes as selfdoc, each with its own valid document;
CATALOG.EXE and MANUAL.EXE: the self-displaying files that they carry, byte for byte."""
import struct
import subprocess
import sys
from pathlib import Path

MARK = b"SDOCPKG1"


def split(path):
    data = Path(path).read_bytes()
    if data[-8:] != MARK:
        sys.exit(f"{path}: carries no document")
    (length,) = struct.unpack("<Q", data[-16:-8])
    return data[: len(data) - 16 - length], data[len(data) - 16 - length : -16]


def main():
    selfdoc, build = sys.argv[1], Path(sys.argv[2])
    program = Path(selfdoc).read_bytes()
    parts = {name: split(build / name) for name in ("catalog", "manual")}
    for name, (viewer, package) in parts.items():
        if viewer != program:
            sys.exit(f"{name}: its program bytes differ from selfdoc's")
        if package[:2] != b"MZ":
            sys.exit(f"{name}: the appended file is no self-displaying file")
        dos_file = build / f"{name.upper()}.EXE"
        if not dos_file.exists() or dos_file.read_bytes() != package:
            sys.exit(f"{dos_file.name}: not the self-displaying file that {name} carries")
        info = subprocess.run([selfdoc, "info", str(build / name)], capture_output=True, text=True)
        if info.returncode != 0:
            sys.exit(f"{name}: selfdoc info failed: {info.stderr.strip()}")
        text = subprocess.run([str(build / name), "--text"], capture_output=True).stdout
        for number, line in enumerate(text.split(b"\r\n")[:-1], 1):
            if len(line.lstrip(b"\x0c")) > 78:
                sys.exit(f"{name}: line {number} has {len(line)} characters")
        help_text = subprocess.run([str(build / name), "--help"], capture_output=True, text=True)
        if help_text.returncode != 0 or "self-displaying document" not in help_text.stdout:
            sys.exit(f"{name}: --help does not say what it is")
    if parts["catalog"][1] == parts["manual"][1]:
        sys.exit("catalog and manual carry the same document")
    print("catalog and manual: same program, own documents, both valid; the .EXE files are theirs")


if __name__ == "__main__":
    main()
