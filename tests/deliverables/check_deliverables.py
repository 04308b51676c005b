#!/usr/bin/env python3
"""catalog and manual: the viewer program with each its own valid document in its slot;
CATALOG.EXE and MANUAL.EXE: the self-displaying files in those slots, byte for byte.

    check_deliverables.py SELFDOC BUILD_DIR [--lean]

With --lean (a build without sanitizers) the viewer program must be at most 512 KB and
carry no symbols or debug information. It never links the CPU emulator or ICU.
"""
import struct
import subprocess
import sys
from pathlib import Path

MARK = b"SDOCPKG1"
SLOT_SIZE = 65344 + 16
MOST = 512 * 1024


def slot_offset(data, path):
    """The file offset of the ELF section .selfdoc."""
    (shoff,) = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize) for i in range(shnum)]
    names = sections[shstrndx]
    for name, _type, _flags, _addr, offset, size in sections:
        end = data.index(b"\0", names[4] + name)
        if data[names[4] + name:end] == b".selfdoc":
            if size != SLOT_SIZE:
                sys.exit(f"{path}: its .selfdoc section has {size} bytes, not {SLOT_SIZE}")
            return offset, [s[0] for s in sections]
    sys.exit(f"{path}: no .selfdoc section")


def main():
    selfdoc, build = sys.argv[1], Path(sys.argv[2])
    lean = "--lean" in sys.argv[3:]
    viewer = (build / "selfdoc-viewer").read_bytes()
    at, _ = slot_offset(viewer, "selfdoc-viewer")
    if viewer[at + SLOT_SIZE - 16:at + SLOT_SIZE] != bytes(8) + MARK:
        sys.exit("selfdoc-viewer: its slot is not the empty one")
    if lean:
        if len(viewer) > MOST:
            sys.exit(f"selfdoc-viewer: {len(viewer)} bytes, more than {MOST}")
        names = subprocess.run(["readelf", "-S", "-W", str(build / "selfdoc-viewer")], capture_output=True,
                               text=True).stdout
        for unwanted in (".symtab", ".debug_info"):
            if unwanted in names:
                sys.exit(f"selfdoc-viewer: has a {unwanted} section: not stripped")
    needed = subprocess.run(["ldd", str(build / "selfdoc-viewer")], capture_output=True, text=True).stdout
    if "x86emu" in needed:
        sys.exit("selfdoc-viewer: links the CPU emulator")
    # Outside texts are converted by selfdoc alone: no document program carries ICU or the
    # code that opens it.
    if "libicu" in needed or b"libicui18n" in viewer:
        sys.exit("selfdoc-viewer: carries the transliteration of outside texts (ICU)")
    packages = {}
    for name in ("catalog", "manual"):
        program = (build / name).read_bytes()
        if len(program) != len(viewer) or program[:at] != viewer[:at] or \
                program[at + SLOT_SIZE:] != viewer[at + SLOT_SIZE:]:
            sys.exit(f"{name}: differs from selfdoc-viewer outside the document slot")
        slot = program[at:at + SLOT_SIZE]
        if slot[-8:] != MARK:
            sys.exit(f"{name}: its slot carries no document")
        (length,) = struct.unpack("<Q", slot[-16:-8])
        package = slot[:length]
        if package[:2] != b"MZ":
            sys.exit(f"{name}: the file in its slot is no self-displaying file")
        packages[name] = package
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
        piped = subprocess.run([str(build / name)], capture_output=True, stdin=subprocess.DEVNULL).stdout
        readable = subprocess.run([selfdoc, "extract", "--plain", str(build / name)], capture_output=True).stdout
        if not piped or piped != readable or b"\r" in piped:
            sys.exit(f"{name}: piped, it does not print its text as it reads, in UTF-8")
        help_text = subprocess.run([str(build / name), "--help"], capture_output=True, text=True)
        if help_text.returncode != 0 or f"{name} is a self-displaying document" not in help_text.stdout:
            sys.exit(f"{name}: --help does not say what it is")
    if packages["catalog"] == packages["manual"]:
        sys.exit("catalog and manual carry the same document")
    print(f"catalog and manual: the viewer program ({len(viewer)} bytes) with their own documents, both valid; the .EXE files are theirs")


if __name__ == "__main__":
    main()
