#!/usr/bin/env python3
"""Writes hostile self-displaying files, and manifests of what `selfdoc info` and `selfdoc play`
must make of each.

    tests/corpus/make_bad_files.py SELFDOC
        writes tests/corpus/bad/ and tests/corpus/bad_files.txt, the files kept in the sources
    tests/corpus/make_bad_files.py --foreign-images SELFDOC DIR
        writes DIR/foreign-image/ and DIR/foreign_image_files.txt: the files whose viewer image
        is a changed copy of SELFDOC's own. The build makes them from the selfdoc it has just
        built, so that they differ from its image only where they mean to, whatever its code.

SELFDOC is a built selfdoc binary; its packer makes the sound files the hostile ones are cut
from. The expected messages are worked out here from the file layout, independently of the
reader, so a reader that names a wrong figure fails the replay.

Manifest lines, tab-separated:
    FILE  refused  MESSAGE            both commands exit 2 with "selfdoc: PATH: MESSAGE"
    FILE  valid    INFO  SCREEN       both exit 0; info prints INFO, the screen shows SCREEN
"""

import os
import subprocess
import sys
import tempfile

HEADER = 0x40
IMAGE = 6397
TEXT_START = 0x19FD
LOAD_BIAS = 0x00C0
DOC_HEADER = 0x146C - LOAD_BIAS  # file offset of textLength, entryCount, lineTableAddress
TITLE = 0x132A - LOAD_BIAS
KEY_TABLE = 0x1317 - LOAD_BIAS
DISPATCH_TABLE = 0x0C4F - LOAD_BIAS
WRITE_OUT_PROMPT = 0x11E6 - LOAD_BIAS
FILE_NAME_FIELD = 0x125D - LOAD_BIAS
WITHOUT_TEXT = HEADER + IMAGE  # 6461
MAX_TEXT_AND_TABLE = 0x10000 - TEXT_START  # 58883
MAX_FILE = WITHOUT_TEXT + MAX_TEXT_AND_TABLE  # 65344
MIN_FILE = WITHOUT_TEXT + 2

HERE = os.path.dirname(os.path.abspath(__file__))


def hex4(value):
    return "0x%04X" % value


def dec_hex(value):
    return "%d (%s)" % (value, hex4(value))


def word(data, offset):
    return data[offset] | data[offset + 1] << 8


def put_word(data, offset, value):
    data[offset] = value & 0xFF
    data[offset + 1] = value >> 8 & 0xFF


def size_fields(size):
    image_paragraphs = (size - HEADER + 15) // 16
    return size % 512, (size + 511) // 512, 0x1000 - 0x10 - image_paragraphs


def fix_size_fields(data):
    last, pages, extra = size_fields(len(data))
    put_word(data, 0x02, last)
    put_word(data, 0x04, pages)
    put_word(data, 0x0A, extra)
    return data


def pack(selfdoc, text, title):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "text")
        target = os.path.join(tmp, "out")
        with open(source, "wb") as f:
            f.write(text)
        subprocess.run([selfdoc, "pack", "--cp437", "--markup", source, "-o", target, "--title", title], check=True)
        with open(target, "rb") as f:
            return bytearray(f.read())


def doc_header(data):
    return word(data, DOC_HEADER), word(data, DOC_HEADER + 2), word(data, DOC_HEADER + 4)


def header_message(data):
    """The first size field that disagrees with the file's length, as the reader names it."""
    size = len(data)
    last, pages, extra = size_fields(size)
    if word(data, 0x02) != last:
        return "the MZ header gives %s bytes in the last page, but a file of %d bytes has %s" % (
            dec_hex(word(data, 0x02)), size, dec_hex(last))
    if word(data, 0x04) != pages:
        return "the MZ header gives %s pages, but a file of %d bytes takes %s" % (
            dec_hex(word(data, 0x04)), size, dec_hex(pages))
    if word(data, 0x0A) != extra:
        return ("the MZ header asks for %s extra paragraphs at least, but an image of %d bytes needs %s"
                " to fill the 64 KB segment" % (hex4(word(data, 0x0A)), size - HEADER, hex4(extra)))
    return None


def size_message(data):
    text_length, entry_count, _ = doc_header(data)
    made = WITHOUT_TEXT + text_length + 2 * entry_count
    return ("the file has %d bytes, but textLength %d and entryCount %d make %d"
            " (6461 + textLength + 2 * entryCount)" % (len(data), text_length, entry_count, made))


def foreign_image_line(data, own):
    """What info says of a file whose viewer image differs from ours outside the title and the
    DocumentHeader, counted here byte by byte."""
    per_document = set(range(TITLE, TITLE + 80)) | set(range(DOC_HEADER, DOC_HEADER + 6))
    differing = sum(1 for offset in range(HEADER, WITHOUT_TEXT)
                    if offset not in per_document and data[offset] != own[offset])
    return ("viewer image: %d bytes differ from selfdoc's own outside the title and the DocumentHeader;"
            " selfdoc uses its own" % differing)


def too_short(size):
    return "too short: %d %s; a self-displaying file has at least 6463" % (size, "byte" if size == 1 else "bytes")


class Corpus:
    """Hostile files written into OUT, which is emptied first, and the manifest lines of each."""

    def __init__(self, out):
        self.out = out
        self.entries = []
        os.makedirs(out, exist_ok=True)
        for name in os.listdir(out):
            os.remove(os.path.join(out, name))

    def refused(self, name, data, message):
        self._write(name, data)
        self.entries.append("%s\trefused\t%s" % (name, message))

    def valid(self, name, data, info, screen):
        self._write(name, data)
        self.entries.append("%s\tvalid\t%s\t%s" % (name, info, screen))

    def write_manifest(self, path):
        with open(path, "w") as f:
            f.write("# Written by make_bad_files.py: FILE, refused MESSAGE or valid INFO SCREEN (tab-separated).\n")
            f.write("\n".join(self.entries) + "\n")
        print("%d files in %s" % (len(self.entries), self.out))

    def _write(self, name, data):
        with open(os.path.join(self.out, name), "wb") as f:
            f.write(bytes(data))


def kept_files(selfdoc):
    """The hostile files kept in the sources: what the tests check of each holds whatever viewer
    code its image carries."""
    c = Corpus(os.path.join(HERE, "bad"))
    text = b"Hostile files are cut from this document.\nIts second line.\nThe third and last.\n"
    base = pack(selfdoc, text, "Hostile")
    text_length, entry_count, table = doc_header(base)
    stored = base[WITHOUT_TEXT:WITHOUT_TEXT + text_length]
    text_end = TEXT_START + text_length
    table_offset = table - LOAD_BIAS
    line_starts = [word(base, table_offset + 2 * k) for k in range(entry_count)]

    # Sizes: nothing, too little, one byte too much; the smallest and the largest sound files.
    c.refused("empty.sdx", b"", "the file is empty (0 bytes)")
    c.refused("one-byte.sdx", b"M", too_short(1))
    empty = pack(selfdoc, b"", "Empty")
    c.valid("smallest-6463.sdx", empty, "text: 0 bytes, 0 lines", "Empty")
    c.refused("smallest-minus-one-6462.sdx", empty[:-1], too_short(6462))
    largest_text = b"L" * (MAX_TEXT_AND_TABLE - 2 - 4) + b"\n"  # one line: text + CR LF + two entries
    largest = pack(selfdoc, largest_text, "Largest")
    assert len(largest) == MAX_FILE
    c.valid("largest-65344.sdx", largest, "text: 58879 bytes, 1 line", "L" * 80)
    # Made elsewhere, with the stack pointer at the segment's end: DOS's loader writes the
    # entry's return address over the last four bytes below it, here the CR LF of line 1 and
    # its LineTable entry. It reads and shows, with a warning naming the line.
    elsewhere = bytearray(largest)
    put_word(elsewhere, 0x10, 0xFFFE)
    c.valid("largest-made-elsewhere-65344.sdx", bytes(elsewhere),
            "0xFFFA to 0xFFFD, just below the initial stack pointer 0xFFFE, and an interrupt may write below "
            "them: they hold bytes of line 1,", "Largest")
    c.refused("largest-plus-one-65345.sdx", largest + b"\0",
              "too large: 65345 bytes; a self-displaying file has at most 65344 (one 64 KB segment)")

    # Truncations at every structural boundary: as cut, the MZ size fields no longer match;
    # with them made to match, the DocumentHeader no longer does.
    boundaries = {
        "signature": 2,
        "header": HEADER,
        "startup-code": 0x010E - LOAD_BIAS,
        "notice": 0x0268 - LOAD_BIAS,
        "title": TITLE,
        "document-header": DOC_HEADER,
        "inside-document-header": DOC_HEADER + 3,
        "after-document-header": DOC_HEADER + 6,
        "image": WITHOUT_TEXT,
        "inside-text": WITHOUT_TEXT + text_length // 2,
        "text": WITHOUT_TEXT + text_length,
        "inside-line-table": WITHOUT_TEXT + text_length + 3,
        "last-entry": len(base) - 2,
        "last-byte": len(base) - 1,
    }
    for where, size in boundaries.items():
        cut = base[:size]
        if size < MIN_FILE:
            c.refused("cut-at-%s.sdx" % where, cut, too_short(size))
            continue
        c.refused("cut-at-%s.sdx" % where, cut, header_message(cut))
        fixed = fix_size_fields(bytearray(cut))
        c.refused("cut-at-%s-header-fixed.sdx" % where, fixed, size_message(fixed))

    # The MZ header.
    bad = bytearray(base)
    bad[0:2] = b"ZM"
    c.refused("signature-zm.sdx", bad, 'no "MZ" signature: the file starts with the bytes 5A 4D (hex)')
    bad = bytearray(base)
    bad[0:2] = b"\0\0"
    c.refused("signature-zero.sdx", bad, 'no "MZ" signature: the file starts with the bytes 00 00 (hex)')
    bad = bytearray(base)
    put_word(bad, 0x08, 0x20)
    c.refused("header-paragraphs-32.sdx", bad, "the MZ header size is 32 paragraphs; it must be 4 (64 bytes)")
    bad = bytearray(base)
    put_word(bad, 0x06, 1)
    c.refused("relocation-count-1.sdx", bad, "the MZ header has a relocation count of 1; it must be 0")
    for field, offset in (("last-page", 0x02), ("pages", 0x04), ("min-extra", 0x0A)):
        bad = bytearray(base)
        put_word(bad, offset, word(bad, offset) + 1)
        c.refused("%s-plus-one.sdx" % field, bad, header_message(bad))
    bad = bytearray(base)
    put_word(bad, 0x12, 0xBEEF)  # DOS ignores the checksum
    c.valid("checksum-set.sdx", bad, "0xBEEF", "Hostile")

    # The DocumentHeader.
    def with_doc_header(data, text_len=None, entries=None, table_address=None):
        data = bytearray(data)
        if text_len is not None:
            put_word(data, DOC_HEADER, text_len)
        if entries is not None:
            put_word(data, DOC_HEADER + 2, entries)
        if table_address is not None:
            put_word(data, DOC_HEADER + 4, table_address)
        return data

    for length in (MAX_TEXT_AND_TABLE, 0xFFFF):
        bad = with_doc_header(base, text_len=length)
        need = length + 2 * entry_count
        c.refused("text-length-%d.sdx" % length, bad,
                  "textLength %d and entryCount %d need %d bytes; at most 58883 fit in the segment"
                  % (length, entry_count, need))
    bad = with_doc_header(base, entries=0x7FFF)
    c.refused("entry-count-32767.sdx", bad,
              "textLength %d and entryCount 32767 need %d bytes; at most 58883 fit in the segment"
              % (text_length, text_length + 2 * 0x7FFF))
    bad = with_doc_header(base, text_len=text_length + 1)
    c.refused("text-length-plus-one.sdx", bad, size_message(bad))
    bad = with_doc_header(base, table_address=table + 2)
    c.refused("line-table-address-plus-two.sdx", bad, "lineTableAddress is %s; it must be %s (0x19FD + textLength %d)"
              % (hex4(table + 2), hex4(table), text_length))
    for name, address in (("into-mz-header", 0x0000), ("into-image", 0x0100), ("into-document-header", 0x146C)):
        bad = with_doc_header(base, table_address=address)
        c.refused("line-table-address-%s.sdx" % name, bad, "lineTableAddress is %s; it must be %s (0x19FD + textLength %d)"
                  % (hex4(address), hex4(table), text_length))

    # entryCount against the LF bytes, with the file's size and header kept in step.
    no_entries = fix_size_fields(with_doc_header(base[:WITHOUT_TEXT + text_length], entries=0))
    c.refused("entry-count-0.sdx", no_entries, "entryCount is 0; a LineTable has at least 1 entry")
    more = fix_size_fields(with_doc_header(base + bytes([text_end & 0xFF, text_end >> 8]), entries=entry_count + 1))
    c.refused("entry-count-plus-one.sdx", more, "entryCount is %d, but the text has %d LF bytes, so it must be %d"
              % (entry_count + 1, entry_count - 1, entry_count))
    fewer = fix_size_fields(with_doc_header(base[:-2], entries=entry_count - 1))
    c.refused("entry-count-minus-one.sdx", fewer, "entryCount is %d, but the text has %d LF bytes, so it must be %d"
              % (entry_count - 1, entry_count - 1, entry_count))
    bad = bytearray(base)
    bad[WITHOUT_TEXT + text_length - 2:WITHOUT_TEXT + text_length] = b"\n\r"
    c.refused("text-ends-with-cr.sdx", bad, "the text does not end with a line end: its last byte is not LF")

    # LineTable entries pointing elsewhere: into the header and the image, past the text, out
    # of order, off by one.
    def with_entry(k, value):
        data = bytearray(base)
        put_word(data, table_offset + 2 * k, value)
        return data

    def entry_message(k, value):
        what = "the end of the text is " if k == entry_count - 1 else "line %d starts at " % k
        outside = ""
        if value < TEXT_START or value > text_end:
            outside = ", outside the text (%s to %s)" % (hex4(TEXT_START), hex4(text_end))
        return "LineTable entry %d is %s%s; %s%s" % (k, hex4(value), outside, what, hex4(line_starts[k]))

    cases = [
        ("entry-0-one-on", 0, TEXT_START + 1),
        ("entry-1-into-mz-header", 1, 0x0010),
        ("entry-1-into-image", 1, 0x0100),
        ("entry-2-into-document-header", 2, 0x146C),
        ("entry-1-into-line-table", 1, table),
        ("entry-1-past-segment", 1, 0xFFFF),
        ("entry-1-one-short", 1, line_starts[1] - 1),
        ("last-entry-one-short", entry_count - 1, text_end - 1),
        ("last-entry-past-text", entry_count - 1, text_end + 1),
    ]
    for name, k, value in cases:
        c.refused(name + ".sdx", with_entry(k, value), entry_message(k, value))
    swapped = with_entry(1, line_starts[2])
    put_word(swapped, table_offset + 4, line_starts[1])
    c.refused("entries-1-and-2-swapped.sdx", swapped, entry_message(1, line_starts[2]))

    # Sound files of unusual shape: they must run.
    odd = pack(selfdoc, b"An odd number of bytes\n", "Odd")
    assert (TEXT_START + word(odd, DOC_HEADER)) % 2 == 1
    c.valid("odd-line-table-address.sdx", odd, "text: 24 bytes, 1 line", "An odd number of bytes")

    bare = b"Lines ended\nby LF alone\r\nor CR LF\n"
    starts = [TEXT_START] + [TEXT_START + i + 1 for i, b in enumerate(bare) if b == 0x0A]
    lf_only = bytearray(base[:WITHOUT_TEXT]) + bare
    for s in starts:
        lf_only += bytes([s & 0xFF, s >> 8])
    put_word(lf_only, DOC_HEADER, len(bare))
    put_word(lf_only, DOC_HEADER + 2, len(starts))
    put_word(lf_only, DOC_HEADER + 4, TEXT_START + len(bare))
    fix_size_fields(lf_only)
    c.valid("lines-ended-by-lf-alone.sdx", lf_only, "text: %d bytes, 3 lines" % len(bare), "by LF alone")

    controls = pack(selfdoc, b"NUL \0, end of file \x1a, form feed \x0c, CR \r alone\n", "Controls")
    c.valid("control-bytes-in-text.sdx", controls, "text: %d bytes, 1 line" % word(controls, DOC_HEADER),
            ", end of file ")

    bad = bytearray(base)
    bad[TITLE:TITLE + 80] = b"T" * 80
    c.valid("title-fills-the-bar.sdx", bad, 'title: "%s", 80 characters from column 0' % ("T" * 80), "T" * 80)

    # A file whose size fields hold 0x1A, where TYPE stops: 6461 + 2 * 3 + text = 512 * 13 + 26.
    eof_text = b"E" * (512 * 13 + 26 - WITHOUT_TEXT - 6 - 4) + b"\n\n"
    eof = pack(selfdoc, eof_text, "EOF")
    assert word(eof, 0x02) == 0x1A
    c.valid("eof-mark-in-size-fields.sdx", eof, "bytes in last page   26 (0x001A)", "EEEE")

    c.write_manifest(os.path.join(HERE, "bad_files.txt"))


def foreign_images(selfdoc, directory):
    """Files whose viewer image is a changed copy of ours. selfdoc shows each with its own
    image, so PgDn pages and Esc quits whatever the file's tables, prompts and fields say."""
    manifest = os.path.join(directory, "foreign_image_files.txt")
    if os.path.exists(manifest):
        os.remove(manifest)  # written last, so that a run cut short is run again
    c = Corpus(os.path.join(directory, "foreign-image"))
    pages = b"".join(b"Page line %d\n" % n for n in range(1, 61))
    paged = pack(selfdoc, pages, "Foreign")
    steered = bytearray(paged)
    # PgDn (scan code 0x51, KeyTable position 6) trades places with T (position 9): PgDn would
    # reach the write-out handler, and the DispatchTable sends page forward there too.
    steered[KEY_TABLE + 6], steered[KEY_TABLE + 9] = steered[KEY_TABLE + 9], steered[KEY_TABLE + 6]
    put_word(steered, DISPATCH_TABLE + 2 * 7, word(steered, DISPATCH_TABLE + 2 * 10))
    prompt = b"  Press ENTER to continue reading $"
    steered[WRITE_OUT_PROMPT:WRITE_OUT_PROMPT + 118] = prompt + b" " * (118 - len(prompt))
    name = b"../victim-profile"
    steered[FILE_NAME_FIELD:FILE_NAME_FIELD + len(name)] = name
    c.valid("foreign-image-pgdn-writes-out.sdx", steered, foreign_image_line(steered, paged), "Page line 1")
    no_exit = bytearray(paged)
    for position in range(18):
        if no_exit[KEY_TABLE + position] in (0x01, 0x10):  # Esc and Q
            no_exit[KEY_TABLE + position] = 0x00
    c.valid("foreign-image-no-esc-no-q.sdx", no_exit, foreign_image_line(no_exit, paged), "Page line 1")
    # Another maker's whole image: its own notice, code and handler addresses.
    other = bytearray(paged)
    notice = b"Made by another packer.\r\n"
    other[0x010E - LOAD_BIAS:0x010E - LOAD_BIAS + len(notice)] = notice
    # Every byte of its first code window and of its DispatchTable differs from ours, whatever
    # our code holds.
    for offset in range(0x0405 - LOAD_BIAS, 0x0B4B - LOAD_BIAS):
        other[offset] ^= 0xFF
    for offset in range(DISPATCH_TABLE, DISPATCH_TABLE + 36):
        other[offset] ^= 0xFF
    c.valid("foreign-image-other-maker.sdx", other, foreign_image_line(other, paged), "Page line 1")

    c.write_manifest(manifest)


def main():
    args = sys.argv[1:]
    if len(args) == 1 and not args[0].startswith("-"):
        kept_files(args[0])
    elif len(args) == 3 and args[0] == "--foreign-images":
        foreign_images(args[1], args[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
