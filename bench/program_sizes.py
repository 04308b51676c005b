#!/usr/bin/env python3
"""The sizes of what selfdoc makes: the viewer program, the document programs, and selfdoc.

    program_sizes.py SELFDOC BUILD_DIR

A document program is the viewer program with its document slot filled, so every one has the
viewer program's size whatever its text; the target is at most 512 KB.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

MOST = 512 * 1024


def kib(size):
    return f"{size:>9} bytes ({size / 1024:7.1f} KiB)"


def main():
    selfdoc, build = sys.argv[1], Path(sys.argv[2])
    viewer = (build / "selfdoc-viewer").stat().st_size
    print(f"viewer program      {kib(viewer)}  target at most {MOST // 1024} KiB: "
          f"{'met' if viewer <= MOST else 'MISSED'}")
    for name in ("catalog", "manual"):
        text = subprocess.run([selfdoc, "extract", str(build / name)], capture_output=True).stdout
        print(f"{name:<19} {kib((build / name).stat().st_size)}  for {len(text)} bytes of text")
    with tempfile.TemporaryDirectory() as work:
        small = os.path.join(work, "small.txt")
        Path(small).write_text("A seven-word note for a document program.\n")
        subprocess.run([selfdoc, "pack", "--exe", small, "-o", os.path.join(work, "small")], check=True)
        print(f"{'a one-line note':<19} {kib(os.path.getsize(os.path.join(work, 'small')))}")
        stripped = os.path.join(work, "selfdoc")
        subprocess.run(["strip", "-o", stripped, selfdoc], check=True)
        print(f"{'selfdoc':<19} {kib(os.path.getsize(selfdoc))}  stripped {os.path.getsize(stripped)} bytes")


if __name__ == "__main__":
    main()
