#!/usr/bin/env python3
"""Prints which folder of src/ includes which, read from the sources' #include "..." lines:
one line a folder, its name, an arrow and the folders it includes (a header named by its
path where the folder includes only that one of the other folder's). The picture of the
layout in docs/architecture.md is this script's output.

    scripts/folder_includes.py [SRC]
"""

import collections
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def folder_includes(src):
    headers = collections.defaultdict(lambda: collections.defaultdict(set))
    for root, _, files in os.walk(src):
        folder = os.path.relpath(root, src)
        for name in files:
            if not name.endswith((".cc", ".hh")):
                continue
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = match.group(1)
                    other = os.path.dirname(header)
                    if other and other != folder:
                        headers[folder][other].add(header)
    return headers


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    headers = folder_includes(src)
    folders = sorted({os.path.relpath(root, src) for root, _, files in os.walk(src)
                      if any(f.endswith((".cc", ".hh")) for f in files)})
    width = max(len(f) for f in folders)
    for folder in folders:
        names = []
        for other in sorted(headers[folder]):
            used = headers[folder][other]
            names.append(next(iter(used)) if len(used) == 1 and other not in ("base",) else other)
        print(f"{folder:<{width}} -> {' '.join(names) if names else '(nothing)'}")


if __name__ == "__main__":
    main()
