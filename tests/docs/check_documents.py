#!/usr/bin/env python3
"""Checks the shipped documents (manual.txt, catalog.txt) and the man page selfdoc.1.

usage: check_documents.py TOKENS DOCS_DIR   check everything, print the figures
       check_documents.py TOKENS --self-test
                                            show that the checks catch broken texts
       check_documents.py --fix-form-feeds FILE
                                            put a form feed at the start of every
                                            54th line of FILE and nowhere else
       check_documents.py TOKENS --render FILE [FIRST [COUNT]]
                                            print lines as the viewer draws them

The texts are checked by the rules the viewer reads them with: a tilde starts
markup, looked at byte by byte, so every tilde must form a sequence that the
document means. The markup is read by TOKENS (markup_token_dump, built with the
tests), the reading that selfdoc check and selfdoc info use. Exit status 0 when
every check passes, 1 otherwise.
"""

import json
import re
import subprocess
import sys
from pathlib import Path

WIDTH = 78              # longest line the documents allow
WINDOW_ROWS = 23        # rows of the text window: the first page
STATUS_LINE = 3         # the line that holds the status-text command
HELP_AREA = 63          # columns of the status bar's help area
SEGMENT_ROOM = 58883    # text bytes (with CR LF) + 2 x (lines + 1) must not exceed this
FORM_FEED_EVERY = 54    # the catalogue starts every 54th line with a form feed
SIDEWAYS_STEP = 20      # Left and Right move the view by this many stored bytes
MAX_HOTKEYS = 20
TARGET_ROOM = 9         # a target of 10 leaves its closing quote on the screen
COMMAND_LETTERS = set("TFCNSUQ")
TILDE, QUOTE = ord("~"), ord('"')

MANUAL_TERMS = [
    "Down", "Up", "PgDn", "PgUp", "Home", "End", "Left", "Right", "Esc",
    "Ins", "Del", "Space", "Ctrl+S", "Alt+S", "Alt+K", "F1", "F10",
    "Enter string:", "Enter line number:", "LPT1", "LPT2", "PRN", "lp",
    "COMSPEC", "COLORTERM", "TERM", "Ctrl+Z", "needs 80x24",
    "Press any key to continue", "selfdoc pack", "selfdoc info",
    "selfdoc extract", "selfdoc view", "selfdoc play", "--exe", "--cp437",
    "--keys", "--screen", "58883", "selfdoc check", "selfdoc shot",
    "--trace all", "--screens each", "--split", "--part", "selfdoc text",
]
MAN_PAGE_TERMS = [
    ".TH SELFDOC 1", ".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS",
    ".SH KEYS", ".SH EXIT STATUS", ".SH FILES", ".SH ENVIRONMENT", ".SH SEE ALSO",
    "pack", "info", "extract", "view", "play", "check", "shot", "COMSPEC", "COLORTERM", "TERM",
]


class Token:
    """One tilde sequence, as the line rendering takes it."""

    def __init__(self, kind, pos, end, **fields):
        self.kind, self.pos, self.end = kind, pos, end
        self.__dict__.update(fields)


def upper(byte):
    return byte - 32 if 0x61 <= byte <= 0x7A else byte


# The kinds of the shared markup reading, by the names the rules below use.
KINDS = {"escapedTilde": "tilde", "loneTilde": "lone", "colourCode": "colour", "label": "label",
         "showPosition": "position", "hotkeyDefinition": "hotkey", "hotkeyDeletion": "deletion",
         "command": "command"}
TOKENIZER = None        # the program that prints each line's tilde sequences
_read = {}              # stored line -> its tokens


def read_markup(lines):
    """Reads the tilde sequences of these stored lines with the shared markup reading."""
    wanted = list(dict.fromkeys(line for line in lines if line not in _read))
    if not wanted:
        return
    result = subprocess.run([TOKENIZER], input=b"".join(line + b"\n" for line in wanted),
                            capture_output=True, check=True)
    answers = result.stdout.decode("ascii").split("\n")[:-1]
    assert len(answers) == len(wanted), (len(answers), len(wanted))
    for line, answer in zip(wanted, answers):
        out = []
        for step in json.loads(answer):
            kind = step["kind"]
            if kind == "droppedTilde":
                kind = "brace" if step["byte"] == ord("{") else "dropped"
            else:
                kind = KINDS[kind]
            out.append(Token(kind, step["at"], min(step["next"], len(line)), key=step["byte"],
                             target=bytes(step["text"]), text=bytes(step["text"]), closed=step["closed"],
                             letter=step["byte"], name=step["byte"], value=step["byte"]))
        _read[line] = out


def tokens(line):
    """The tilde sequences of a stored line (bytes without its line end)."""
    read_markup([line])
    return _read[line]


def render(line):
    """What the viewer draws for a line at the first column (markup interpreted)."""
    shown, i, marks = bytearray(), 0, {t.pos: t for t in tokens(line)}
    while i < len(line) and len(shown) < 80:
        t = marks.get(i)
        if t is None:
            shown.append(line[i])
            i += 1
        elif t.kind in ("tilde", "lone"):
            shown.append(TILDE)
            i = t.end
        elif t.kind in ("hotkey", "position"):
            shown.append(0x20)
            i = t.end
        else:
            i = t.end
    return shown.decode("cp437")


def matches_in_line(line, target):
    """Positions where a search for target (upper case) stops in a line."""
    found = []
    for p in range(len(line) - len(target) + 1):
        if bytes(upper(b) for b in line[p:p + len(target)]) != target:
            continue
        if p >= 4 and line[p - 4] == TILDE and line[p - 3] == ord("=") and line[p - 1] == QUOTE:
            continue  # a search never stops at the start of a hotkey's own target
        found.append(p)
    return found


def cut_by_sideways_step(start, end):
    """True when a view shifted by a multiple of 20 bytes starts inside [start, end)."""
    return any(start < k < end for k in range(SIDEWAYS_STEP, end, SIDEWAYS_STEP))


class Document:
    def __init__(self, name, data):
        self.name, self.errors, self.lines = name, [], []
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as e:
            self.fail(f"not UTF-8 at byte {e.start}")
            return
        if text and not text.endswith("\n"):
            self.fail("the last line has no line end")
        for number, chars in enumerate(text.split("\n")[:-1] if text else [], 1):
            try:
                stored = chars.encode("cp437")
            except UnicodeEncodeError as e:
                self.fail(f"line {number}, column {e.start + 1}: not in code page 437")
                stored = chars.encode("cp437", "replace")
            self.lines.append(stored)
        read_markup(self.lines)

    def fail(self, message, line=None):
        where = f"line {line + 1}: " if line is not None else ""
        self.errors.append(f"{self.name}: {where}{message}")

    def stored_size(self):
        return sum(len(line) + 2 for line in self.lines)


def check_common(doc, form_feeds):
    lines = doc.lines
    if len(lines) <= STATUS_LINE:
        doc.fail("too short to hold the status-text command on its fourth line")
        return {}
    for k, line in enumerate(lines):
        if len(line) > WIDTH:
            doc.fail(f"{len(line)} characters, more than {WIDTH}", k)
        for col, b in enumerate(line):
            if b == 0x0C and col == 0 and form_feeds:
                continue
            if b < 0x20 or b == 0x7F:
                doc.fail(f"column {col + 1}: control character 0x{b:02X}", k)
    room = doc.stored_size() + 2 * (len(lines) + 1)
    if room > SEGMENT_ROOM:
        doc.fail(f"needs {room} bytes in the segment; at most {SEGMENT_ROOM} fit")

    status = lines[STATUS_LINE]
    m = re.fullmatch(rb"~/F\{([^}~]*)\}", status)
    if not m:
        doc.fail("the fourth line is not a status-text command ~/F{...} of its own",
                 STATUS_LINE)
    elif not 0 < len(m.group(1)) <= HELP_AREA:
        doc.fail(f"status text of {len(m.group(1))} characters; 1 to {HELP_AREA} fit",
                 STATUS_LINE)

    labels, hotkeys = {}, {}
    for k, line in enumerate(lines):
        for t in tokens(line):
            if t.kind == "command":
                if k != STATUS_LINE or t.letter != ord("F") or not t.closed:
                    doc.fail(f"column {t.pos + 1}: stray embedded command "
                             f"~/{chr(t.letter)}", k)
            elif t.kind == "label":
                name = chr(t.name)
                if not name.isdigit():
                    doc.fail(f"column {t.pos + 1}: label ~#{name} is no F-key target", k)
                elif t.pos != 0:
                    doc.fail(f"label ~#{name} not at the start of its line", k)
                elif name in labels:
                    doc.fail(f"second label ~#{name} (first on line {labels[name] + 1})", k)
                else:
                    labels[name] = k
            elif t.kind == "hotkey":
                check_hotkey(doc, k, line, t, hotkeys)
            elif t.kind == "colour":
                if cut_by_sideways_step(t.pos, t.end):
                    doc.fail(f"column {t.pos + 1}: colour code cut by a sideways step", k)
            elif t.kind in ("lone", "dropped", "deletion", "position"):
                doc.fail(f"column {t.pos + 1}: stray tilde ({t.kind}); write ~~ "
                         f"for a tilde", k)
        colours = [t for t in tokens(line) if t.kind == "colour"]
        if colours and colours[-1].value != 0x1F:
            doc.fail("a colour code is not ended by ~1F on its line", k)

    for key, (k, t) in hotkeys.items():
        where = [n for n, line in enumerate(lines) if matches_in_line(line, t.target)]
        if len(where) != 1:
            doc.fail(f"hotkey {key}: target {t.target.decode('cp437')!r} is found on "
                     f"{len(where)} lines {[n + 1 for n in where]}, not on one", k)
        elif where[0] not in labels.values():
            doc.fail(f"hotkey {key}: target found on line {where[0] + 1}, which is "
                     f"no labelled heading", k)
    targets = {hit for _, t in hotkeys.values() for hit in
               [n for n, line in enumerate(lines) if matches_in_line(line, t.target)]}
    for name, k in sorted(labels.items()):
        if k not in targets:
            doc.fail(f"the heading of label ~#{name} is reached by no hotkey", k)

    first_page = " ".join(render(line) for line in lines[:WINDOW_ROWS])
    named = {("0" if n == "10" else n) for n in re.findall(r"\bF(10|[1-9])\b", first_page)}
    for digit in sorted(named - set(labels)):
        doc.fail(f"the first page names F{int(digit) or 10}, but no label ~#{digit} exists")
    for digit in sorted(set(labels) - named):
        doc.fail(f"label ~#{digit} is not named on the first page (F{int(digit) or 10})")

    blocks, seen = re.split(r"\n\s*\n", "\n".join(render(l).strip() for l in lines)), {}
    for block in blocks:
        flat = " ".join(block.split())
        if len(flat) >= 60 and flat in seen:
            doc.fail(f"repeated paragraph: {flat[:50]!r}...")
        seen[flat] = True
    return {"lines": len(lines), "stored": doc.stored_size(), "room": room,
            "labels": len(labels), "hotkeys": len(hotkeys)}


def check_hotkey(doc, k, line, t, hotkeys):
    key = chr(upper(t.key))
    if k >= WINDOW_ROWS:
        doc.fail(f"hotkey {key} defined after the first page", k)
    if not t.closed:
        # The reading takes at most 10 target bytes; a quote after the tenth is drawn.
        doc.fail(f"hotkey {key}: target not closed by a quote within {TARGET_ROOM} characters "
                 f"(1 to {TARGET_ROOM} keep the closing quote hidden)", k)
    elif not 0 < len(t.target) <= TARGET_ROOM:
        doc.fail(f"hotkey {key}: target of {len(t.target)} characters; 1 to "
                 f"{TARGET_ROOM} keep the closing quote hidden", k)
    if not key.isalpha() or key in COMMAND_LETTERS:
        doc.fail(f"hotkey {key!r} takes a key that is no free letter", k)
    if key in hotkeys:
        doc.fail(f"hotkey {key} defined twice", k)
    if cut_by_sideways_step(t.pos, t.end):
        doc.fail(f"column {t.pos + 1}: hotkey definition cut by a sideways step", k)
    if not re.search(rf"(?<![A-Za-z0-9]){key}(?![A-Za-z0-9])", render(line)):
        doc.fail(f"the line that defines hotkey {key} does not name the key", k)
    hotkeys[key] = (k, t)
    if len(hotkeys) > MAX_HOTKEYS:
        doc.fail(f"more than {MAX_HOTKEYS} hotkeys", k)


def check_form_feeds(doc, wanted):
    for k, line in enumerate(doc.lines):
        due = wanted and (k + 1) % FORM_FEED_EVERY == 0
        has = line.startswith(b"\x0c")
        if due and not has:
            doc.fail("every 54th line must start with a form feed", k)
        elif has and not due:
            doc.fail("form feed on a line that is not a 54th line", k)


def check_manual(doc):
    figures = check_common(doc, form_feeds=False)
    check_form_feeds(doc, wanted=False)
    shown = "\n".join(render(line) for line in doc.lines)
    for term in MANUAL_TERMS:
        if term not in shown:
            doc.fail(f"does not mention {term!r}")
    return figures


def check_catalog(doc):
    figures = check_common(doc, form_feeds=True)
    check_form_feeds(doc, wanted=True)
    shown = [render(line).lstrip("\x0c") for line in doc.lines]
    fields, names, entries = ["Name:", "Category:", "Licence:", "Description:"], set(), 0
    for k, line in enumerate(shown):
        if not line.startswith("Name:"):
            continue
        entries += 1
        block = []
        for text in shown[k:]:
            if not text.strip():
                break
            if text.startswith(" " * 13) and block:
                block[-1][1] += " " + text.strip()
            else:
                head, _, value = text.partition(" ")
                block.append([head, value.strip()])
        name = block[0][1]
        if [head for head, _ in block] != fields or not all(v for _, v in block):
            doc.fail(f"entry {name!r} without the fields {', '.join(fields)} in order", k)
        if name in names:
            doc.fail(f"entry {name!r} listed twice", k)
        names.add(name)
    if entries == 0:
        doc.fail("no entries")
    figures["entries"] = entries
    return figures


def check_man_page(name, text):
    errors = [f"{name}: does not contain {term!r}" for term in MAN_PAGE_TERMS
              if term not in text]
    if "~" in text.replace("\\(ti", ""):
        errors.append(f"{name}: a raw '~' (write \\(ti in troff)")
    return errors


def check_all(docs_dir):
    docs_dir, errors, report = Path(docs_dir), [], []
    for file, check in (("manual.txt", check_manual), ("catalog.txt", check_catalog)):
        path = docs_dir / file
        if not path.is_file():
            errors.append(f"{file}: missing")
            continue
        doc = Document(file, path.read_bytes())
        figures = check(doc) if not doc.errors else {}
        errors += doc.errors
        report.append(f"{file}: " + ", ".join(f"{k} {v}" for k, v in figures.items()))
    man = docs_dir / "selfdoc.1"
    if man.is_file():
        errors += check_man_page("selfdoc.1", man.read_text(encoding="utf-8"))
    else:
        errors.append("selfdoc.1: missing")
    return errors, report


def self_test():
    """Each broken text must be refused with the fault named."""
    menu = ['Menu: F1 or A for the first part.',
            'Menu: F2 or B for the second part.']
    good = ["Title", "", "", "~/F{F1-F2=Parts  Esc=Quit}"] + menu + [""] * 17 + [
        "~#1~1E1. FIRST~1F", "text", "~#2PART 2. SECOND", "text"]
    defs = {4: ' ' * (60 - len(menu[0])) + '~=a"1. FIRST"',
            5: ' ' * (60 - len(menu[1])) + '~=b"2. SECOND"'}
    good = [line + defs.get(k, "") for k, line in enumerate(good)]

    def errors_of(lines, kind=check_manual):
        doc = Document("t", ("\n".join(lines) + "\n").encode())
        if not doc.errors:
            kind(doc)
        return doc.errors

    base = [e for e in errors_of(good) if "does not mention" not in e]
    assert base == [], base

    def broken(change, expect, kind=check_manual):
        lines = list(good)
        change(lines)
        found = [e for e in errors_of(lines, kind) if "does not mention" not in e]
        assert any(expect in e for e in found), (expect, found)

    def at(k, text):
        return lambda lines: lines.__setitem__(k, text)

    broken(at(24, "a " * 40), "more than 78")
    broken(at(3, "~/F{" + "x" * 64 + "}"), "status text of 64")
    broken(at(3, "no status"), "fourth line")
    broken(at(24, "costs ~5 a day"), "stray tilde (dropped)")
    broken(at(24, "a ~ b"), "stray tilde (lone)")
    broken(at(24, "home is ~/T"), "stray embedded command ~/T")
    broken(at(24, "see ~R here"), "stray tilde (position)")
    broken(at(24, "~=k gone"), "stray tilde (deletion)")
    broken(at(24, "~1Eyellow"), "not ended by ~1F")
    broken(at(24, "x" * 18 + "~1Ea~1F"), "colour code cut")
    broken(at(24, "~#1again"), "second label ~#1")
    broken(at(24, "text ~#3"), "not at the start")
    broken(at(24, "the 1. first one"), "found on 2 lines")
    broken(at(22, "F3 is named here"), "names F3")
    broken(at(23, "PART 1. FIRST"), "no labelled heading")
    broken(at(26, "~#3"), "reached by no hotkey")
    broken(at(5, 'Menu: F2 or B.' + ' ' * 46 + '~=t"2. SECOND"'), "no free letter")
    broken(at(5, 'Menu: F2 or B.' + ' ' * 46 + '~=b"2. SECONDS"'), "keep the closing quote")
    broken(at(5, 'Menu: F2 or B.' + ' ' * 36 + '~=b"2. SECOND"'), "cut by a sideways step")
    broken(at(5, 'Menu: F2.' + ' ' * 51 + '~=b"2. SECOND"'), "does not name the key")
    broken(at(24, 'Menu ~=c"TEXT"'), "after the first page")
    broken(lambda lines: lines.append("\x0cpage"), "not a 54th line")
    broken(lambda lines: lines.extend([""] + ["a b c d e f g h i j k l m n o p q r s t u v w x y z"] * 2
                                      + [""] + ["a b c d e f g h i j k l m n o p q r s t u v "
                                                "w x y z"] * 2), "repeated paragraph")
    broken(lambda lines: lines.extend(["x" * 70] * 900), "needs")
    catalogue = good + ["Name:        One", "Category:    Tool", "Licence:     MIT",
                        "Description: Does one thing", "             and does it well."]
    catalogue += [""] * (FORM_FEED_EVERY - len(catalogue))
    broken(lambda lines: lines.extend(catalogue[len(lines):]),
           "every 54th line", check_catalog)
    broken(lambda lines: lines.extend(["", "Name:        Two", "Licence:     MIT"]),
           "without the fields", check_catalog)
    broken(lambda lines: lines.extend(["", "Name:        Two", "Category:", "Licence:     MIT",
                                       "Description: Does two things."]),
           "without the fields", check_catalog)
    assert errors_of(catalogue[:FORM_FEED_EVERY - 1] + ["\x0c"], check_catalog) == []
    assert check_man_page("m", "\n".join(MAN_PAGE_TERMS)) == []
    assert any("~" in e for e in check_man_page("m", "\n".join(MAN_PAGE_TERMS) + "~"))
    print("self-test: every broken text was refused")
    return 0


def fix_form_feeds(path):
    path = Path(path)
    lines = path.read_text(encoding="utf-8").split("\n")
    body = [line.lstrip("\x0c") for line in lines[:-1]]
    body = ["\x0c" + line if (k + 1) % FORM_FEED_EVERY == 0 else line
            for k, line in enumerate(body)]
    path.write_text("\n".join(body + [lines[-1]]), encoding="utf-8")
    return 0


def show(path, first=1, count=None):
    doc = Document(Path(path).name, Path(path).read_bytes())
    lines = doc.lines[first - 1:]
    for k, line in enumerate(lines[:count] if count else lines, first):
        print(f"{k:4} {render(line)}")
    return 0


def main(argv):
    global TOKENIZER
    if len(argv) == 3 and argv[1] == "--fix-form-feeds":
        return fix_form_feeds(argv[2])
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    TOKENIZER, argv = argv[1], argv[1:]
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if 3 <= len(argv) <= 5 and argv[1] == "--render":
        return show(argv[2], *[int(a) for a in argv[3:]])
    if len(argv) != 2 or argv[1].startswith("-"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    errors, report = check_all(argv[1])
    for line in report:
        print(line)
    for error in errors:
        print(error, file=sys.stderr)
    print(f"{len(errors)} problem(s)" if errors else "documents: all checks passed")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
