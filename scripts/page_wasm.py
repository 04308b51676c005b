#!/usr/bin/env python3
"""Writes a WebAssembly module gzip-compressed (no time stamp, so the build is reproducible)
and base64-encoded on one line, for the page to inflate with the browser's own
DecompressionStream: a third of the size of the module in base64 as it is.

    page_wasm.py MODULE.wasm OUT"""

import base64
import gzip
import sys

if len(sys.argv) != 3:
    sys.exit("usage: page_wasm.py MODULE.wasm OUT")
with open(sys.argv[1], "rb") as module:
    packed = gzip.compress(module.read(), compresslevel=9, mtime=0)
with open(sys.argv[2], "w", encoding="ascii") as out:
    out.write(base64.b64encode(packed).decode("ascii"))
