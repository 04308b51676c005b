"""Helpers of the picture tests: a golden case run through `selfdoc shot`, the SVG read back
into cells, and PNG files (screenshots, and shot's own) read into pixels."""

import os
import shlex
import struct
import subprocess
import tempfile
import xml.etree.ElementTree as ET
import zlib

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
CELL_W, CELL_H = 9, 16
SVG = "{http://www.w3.org/2000/svg}"


def colour_number(text):
    value = int(text.lstrip("#"), 16)
    return PALETTE.index(value)


def read_golden_attrs(path):
    """A golden case's attrs file as 25 rows of 80 attribute numbers. The file holds a
    character a cell, then an empty line and the legend: a line a character, its attribute in
    hex and its colours (tests/screens/README.md)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    legend = {line[0]: int(line[2:4], 16) for line in lines[26:] if line}
    return [[legend[c] for c in row] for row in lines[:25]]


def attrs_of_hex_rows(rows):
    """Rows of two-digit hex attributes, as `selfdoc play --screen json` gives them, as numbers."""
    return [[int(row[i:i + 2], 16) for i in range(0, len(row), 2)] for row in rows]


class GoldenCase:
    def __init__(self, directory):
        self.directory = directory
        read = lambda name: open(os.path.join(directory, name), encoding="utf-8").read()
        self.screen = read("screen").split("\n")[:25]
        self.attrs = read_golden_attrs(os.path.join(directory, "attrs"))
        self.cursor = tuple(int(n) for n in read("cursor").split()) if os.path.exists(os.path.join(directory, "cursor")) else None

    def shot(self, selfdoc, out_dir, extension, engine="native"):
        packed = os.path.join(out_dir, "case.sd")
        title = "Test"
        if os.path.exists(os.path.join(self.directory, "title")):
            title = open(os.path.join(self.directory, "title"), encoding="utf-8").read().strip("\n")
        subprocess.run([selfdoc, "pack", "--cp437", "--markup", os.path.join(self.directory, "doc"), "--title", title, "-o", packed],
                       check=True)
        command = [selfdoc, "shot", packed, "--engine", engine, "--dir", out_dir,
                   "-o", os.path.join(out_dir, "shot." + extension)]
        if os.path.exists(os.path.join(self.directory, "keys")):
            command += ["--keys-file", os.path.join(self.directory, "keys")]
        if os.path.exists(os.path.join(self.directory, "args")):
            command += shlex.split(open(os.path.join(self.directory, "args"), encoding="utf-8").read())
        subprocess.run(command, check=True)
        return os.path.join(out_dir, "shot." + extension)


def read_svg(path):
    """Cells of the SVG as (characters, attributes, cursor): 25 rows of 80."""
    root = ET.parse(path).getroot()
    chars = [[None] * 80 for _ in range(25)]
    backgrounds = [[None] * 80 for _ in range(25)]
    foregrounds = [[None] * 80 for _ in range(25)]
    cursor = None
    for rect in root.iter(SVG + "rect"):
        x, y, w = int(rect.get("x")), int(rect.get("y")), int(rect.get("width"))
        if rect.get("class") == "bg":
            for column in range(x // CELL_W, (x + w) // CELL_W):
                backgrounds[y // CELL_H][column] = colour_number(rect.get("fill"))
        elif rect.get("class") == "cur":
            cursor = (y // CELL_H, x // CELL_W)
    for text in root.iter(SVG + "text"):
        row = (int(text.get("y")) - 12) // CELL_H
        columns = [int(x) // CELL_W for x in text.get("x").split()]
        content = text.text or ""
        assert len(content) == len(columns), (row, content)
        blink = 0x80 if text.get("class") == "k" else 0
        for column, char in zip(columns, content):
            chars[row][column] = char
            foregrounds[row][column] = colour_number(text.get("fill")) | blink
    rows = ["".join(c if c is not None else "?" for c in row) for row in chars]
    attrs = [[(bg << 4 | fg) if bg is not None and fg is not None else None for bg, fg in zip(b, f)]
             for b, f in zip(backgrounds, foregrounds)]
    return rows, attrs, cursor


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG, or of one with a
    palette of 1, 2, 4 or 8 bits a pixel."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, header, palette = 8, b"", None, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0], kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    indexed = colour_type == 3
    assert interlace == 0 and (depth == 8 and colour_type in (2, 6) or indexed and depth in (1, 2, 4, 8)), header
    channels = 1 if indexed else 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)  # the bytes a filter looks back over
    pixels, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        if indexed:
            per_byte = 8 // depth
            indices = [line[x // per_byte] >> (8 - depth * (x % per_byte + 1)) & ((1 << depth) - 1) for x in range(width)]
            pixels.append([palette[index] for index in indices])
        else:
            pixels.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, pixels


def scratch():
    return tempfile.TemporaryDirectory(prefix="selfdoc-shot-")
