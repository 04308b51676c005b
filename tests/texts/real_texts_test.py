#!/usr/bin/env python3
"""The texts people bring, each made here: a man page as `man -P cat` writes it and with its
overstrike kept, a text with CR alone as line end, one with a mix of line ends, Cyrillic,
Greek, Vietnamese, Japanese, emoji and Latin-1; UTF-16, gzip, bzip2, xz, Windows-1252, KOI8-R
and Shift-JIS, each read in its charset with a notice that says which. Each shows with `selfdoc play` as expected
(what code page 437 has kept, the rest transliterated or replaced, and counted on standard
error), packs with --translit to the same screen, goes through `check`, and shows with
`selfdoc view` under tmux (80 x 25) as play shows it, the count said once the view is left.

    real_texts_test.py SELFDOC SOURCE_DIR

Exits 77 (skipped) when tmux is not installed.
"""

import bz2
import gzip
import lzma
import os
import re
import shutil
import subprocess
import sys

SELFDOC, SOURCE = sys.argv[1:3]
sys.path.insert(0, os.path.join(SOURCE, "tests"))
import tmux_support as t  # noqa: E402


def man_page(keep_formatting):
    """Our own man page, formatted by man-db and groff as `man` writes it to a pipe."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
           "MANWIDTH": "80", "GROFF_NO_SGR": "1", "HOME": os.environ.get("HOME", "/")}
    if keep_formatting:
        env["MAN_KEEP_FORMATTING"] = "1"
    result = subprocess.run(["man", "-P", "cat", "-l", os.path.join(SOURCE, "docs", "selfdoc.1")], env=env,
                            capture_output=True)
    if result.returncode != 0 or not result.stdout:
        raise t.Failure(f"man -l docs/selfdoc.1: {result.stderr.decode(errors='replace').strip()}")
    has_overstrike = b"\b" in result.stdout
    if has_overstrike != keep_formatting:
        raise t.Failure(f"man wrote {'' if has_overstrike else 'no '}overstrike with MAN_KEEP_FORMATTING "
                        f"{'set' if keep_formatting else 'unset'}")
    return result.stdout


def not_in_code_page_437(text):
    """How many characters of a text code page 437 lacks, counted here without selfdoc."""
    count = 0
    for character in text:
        try:
            character.encode("cp437")
        except UnicodeEncodeError:
            count += 1
    return count


def changed(count, written, replaced=0):
    """The line selfdoc says for what it changed; `written` transliterated, `replaced` by '?'."""
    if replaced == 0:
        return f"{count} character{'s' if count != 1 else ''} not in code page 437 transliterated"
    if written == 0:
        return f"{count} character{'s' if count != 1 else ''} not in code page 437 replaced by '?'"
    return f"{count} characters not in code page 437 changed: {written} transliterated, {replaced} replaced by '?'"


def cases():
    """(name, file, bytes, {row: text the row starts with}, what is said on standard error)."""
    man = man_page(False)
    man_changed = not_in_code_page_437(man.decode())
    # The man page explains the markup ("~/X{...}") among tildes that start nothing ("NAME~"):
    # shown as it is.
    man_tildes = re.compile(f"shown as it is: {man.count(b'~')} tildes kept, .* but a tilde that starts nothing "
                            "on line [0-9]+; --markup reads them as markup")
    overstruck = man_page(True)
    latin1 = "Gr\u00fc\u00dfe aus K\u00f6ln, caf\u00e9 cr\u00e8me\n".encode("latin-1")
    converted = subprocess.run(["iconv", "-f", "LATIN1", "-t", "UTF-8"], input=latin1, capture_output=True,
                               check=True).stdout
    koi8 = ("Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива по-своему.\n"
            "Всё смешалось в доме Облонских. Жена узнала, что муж был в связи с бывшею в их доме "
            "француженкою-гувернанткой.\n")
    japanese = "吾輩は猫である。名前はまだ無い。\n"
    licence = "Apache License\nVersion 2.0, January 2004\n"
    detector = "which ICU's charset detector takes it for (confidence {} of 100); --encoding NAME reads it in " \
               "another (any ICU converter name)"
    return [
        ("UTF-16LE with its byte-order mark", "le.txt", licence.encode("utf-16"),
         {1: "Apache License", 2: "Version 2.0, January 2004"}, "read as UTF-16LE, as its byte-order mark says"),
        ("UTF-16BE with its byte-order mark", "be.txt", b"\xfe\xff" + "Grüße\n".encode("utf-16-be"),
         {1: "Grüße"}, "read as UTF-16BE, as its byte-order mark says"),
        ("gzip", "NEWS.gz", gzip.compress("Grüße\n".encode() * 3), {1: "Grüße", 3: "Grüße"}, None),
        ("bzip2", "NEWS.bz2", bz2.compress("Grüße\n".encode()), {1: "Grüße"}, None),
        ("xz", "NEWS.xz", lzma.compress("Grüße\n".encode()), {1: "Grüße"}, None),
        ("Windows-1252 quotes", "quotes.txt", "He said “hello” and ‘goodbye’ – fine.\n".encode("cp1252"),
         {1: "He said \"hello\" and 'goodbye' - fine."},
         ["not UTF-8 (byte 0x93 on line 1, byte 9): read as windows-1252, " + detector.format(93),
          changed(5, 5)]),
        ("KOI8-R", "koi8.txt", koi8.encode("koi8-r"),
         {1: "Vse schastlivyye sem'i pokhozhi drug na druga, kazhdaya neschastlivaya sem'ya ne",
          2: "Vsë smeshalos' v dome Oblonskikh."},
         ["not UTF-8 (byte 0xF7 on line 1, byte 1): read as KOI8-R, " + detector.format(30),
          changed(not_in_code_page_437(koi8), not_in_code_page_437(koi8))]),
        ("Shift-JIS", "sjis.txt", japanese.encode("shift_jis"), {1: "wú bèiha maodearu.míng qiánhamada wúi."},
         ["not UTF-8 (byte 0x8C on line 1, byte 1): read as Shift_JIS, " + detector.format(100),
          changed(16, 16)]),
        ("a man page as man -P cat writes it", "ls.txt", man,
         {1: "SELFDOC(1)", 3: "NAME", 4: "       selfdoc - make, inspect and show self-displaying documents"},
         [changed(man_changed, man_changed), man_tildes]),
        ("a man page with overstrike", "ls-bold.txt", overstruck,
         {1: "SELFDOC(1)", 3: "NAME", 4: "       selfdoc - make, inspect and show self-displaying documents"},
         [changed(man_changed, man_changed), man_tildes]),
        ("CR alone ends a line", "mac.txt", b"first line\rsecond line\r\rfourth line\r",
         {1: "first line", 2: "second line", 3: "", 4: "fourth line"}, None),
        ("a mix of line ends", "mixed.txt", b"one\r\ntwo\rthree\nfour\n\rsix",
         {1: "one", 2: "two", 3: "three", 4: "four", 5: "", 6: "six", 7: ""}, None),
        ("Cyrillic", "ru.txt", "Съешь же ещё этих мягких французских булок, да выпей чаю.\n".encode(),
         {1: "S\"yesh' zhe yeshchë etikh myagkikh frantsuzskikh bulok, da vypey chayu."}, changed(46, 46)),
        ("Greek", "el.txt", "Καλημέρα κόσμε: π r² = 5 Ω\n".encode(),
         {1: "Kaleméra kósme: π r² = 5 Ω"}, changed(13, 13)),
        ("Vietnamese", "vi.txt", "Tiếng Việt: Trăm năm trong cõi người ta\n".encode(),
         {1: "Tiêng Viet: Tram nam trong coi nguoi ta"}, changed(7, 7)),
        ("Japanese", "ja.txt", "こんにちは。カタカナ\n".encode(),
         {1: "kon'nichiha.katakana"}, changed(10, 10)),
        ("emoji", "emoji.txt", "ok 👍 done 🎉 family 👨‍👩‍👧\n".encode(),
         {1: "ok ? done ? family ?"}, changed(7, 0, 7)),
        ("Latin-1 after iconv", "latin1.txt", converted, {1: "Grüße aus Köln, café crème"}, None),
        ("Latin-1 as it is: code page 437, with a notice", "latin1-raw.txt", latin1,
         {1: "Grⁿ▀e aus K÷ln, cafΘ crΦme"},
         "not UTF-8 (byte 0xFC on line 1, byte 3): read as code page 437, as ICU's charset detector is sure of no "
         "other; --encoding ISO-8859-1 reads it as its best guess (confidence 22 of 100), or any other ICU "
         "converter name"),
    ]


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True, errors="replace")


def said(path, message):
    """What selfdoc says of the text: nothing, a line, or a list of lines (a line a pattern
    stands for, when it is one)."""
    if message is None:
        return ""
    lines = message if isinstance(message, list) else [message]
    return "".join(f"selfdoc: {path}: {line if isinstance(line, str) else line.pattern}\n" for line in lines)


def says(stderr, path, message):
    """Whether standard error is what `message` says (see said)."""
    lines = message if isinstance(message, list) else [message] if message is not None else []
    got = stderr.split("\n")
    if len(got) != len(lines) + 1 or got[-1] != "":
        return False
    for line, expected in zip(got, lines):
        pattern = expected if isinstance(expected, re.Pattern) else re.compile(re.escape(expected))
        if not pattern.fullmatch(line.removeprefix(f"selfdoc: {path}: ")) or not line.startswith("selfdoc: "):
            return False
    return True


def main_body(tmux, work):
    failures = []
    for name, file_name, data, rows, message in cases():
        path = os.path.join(work, file_name)
        with open(path, "wb") as f:
            f.write(data)
        try:
            played = run([SELFDOC, "play", path])
            if played.returncode != 0:
                raise t.Failure(f"play: exit {played.returncode}: {played.stderr.strip()}")
            screen = t.rows_of(played.stdout)
            for row, start in rows.items():
                if not screen[row].startswith(start) or (start == "" and screen[row] != ""):
                    raise t.Failure(f"play: row {row} is |{screen[row]}|, not starting |{start}|")
            if not says(played.stderr, path, message):
                raise t.Failure(f"play said {played.stderr!r}, not {said(path, message)!r}")

            packed = os.path.join(work, file_name + ".sdx")
            made = run([SELFDOC, "pack", path, "--translit", "--title", file_name, "-o", packed])
            if made.returncode != 0 or not says(made.stderr, path, message):
                raise t.Failure(f"pack --translit: exit {made.returncode}, said {made.stderr!r}")
            if t.rows_of(t.play(SELFDOC, packed, "", "text")) != screen:
                raise t.Failure("the packed file shows otherwise than the text")

            checked = run([SELFDOC, "check", path])
            if checked.returncode not in (0, 1) or not checked.stdout.startswith(path + ":") \
                    or not says(checked.stderr, path, message):
                raise t.Failure(f"check: exit {checked.returncode}, said {checked.stderr!r}")

            t.start_from_shell(tmux, f"{SELFDOC} view {path}", work, screen)
            if "bold" in name or "overstrike" in name:
                t.check_colours(tmux, t.play(SELFDOC, path, "", "attrs"), name)
            t.esc_leaves_shell(tmux, work, name)
            after = tmux.run("capture-pane", "-p", "-J", "-t", "t")  # wrapped lines joined
            if not all(re.search(re.escape(f"selfdoc: {path}: ") + (line if isinstance(line, re.Pattern)
                                                                    else re.compile(re.escape(line))).pattern, after)
                       for line in (message if isinstance(message, list) else [message] if message else [])):
                raise t.Failure(f"view: the shell shows no |{said(path, message).strip()}| after the view:\n{after}")
            print(f"ok {name}")
        except t.Failure as failure:
            failures.append(f"{name}: {failure}")
    if failures:
        raise t.Failure("\n".join(failures))


def overstrike_colours(work):
    """A man page's bold headings in bright yellow, its underlined words in bright cyan, and
    neither with --overstrike strip."""
    path = os.path.join(work, "bold.txt")
    with open(path, "wb") as f:
        f.write(man_page(True))
    attrs = [row.split() if " " in row else [row[i:i + 2] for i in range(0, len(row), 2)]
             for row in t.play(SELFDOC, path, "", "attrs").split("\n")[:25]]
    if attrs[3][:4] != ["1E"] * 4 or attrs[3][4] != "1F":
        raise t.Failure(f"the bold NAME is shown in {attrs[3][:5]}, not 1E 1E 1E 1E 1F")
    if not any("1B" in row for row in attrs[1:24]):
        raise t.Failure("no underlined word in bright cyan on the first page")
    stripped = run([SELFDOC, "play", path, "--overstrike", "strip", "--screen", "json"])
    plain = os.path.join(work, "flat.txt")  # a name as long as bold.txt: the same title
    with open(plain, "wb") as f:
        f.write(man_page(False))
    # The same screen as the page man writes without overstrike, colours and all.
    if stripped.stdout != run([SELFDOC, "play", plain, "--screen", "json"]).stdout.replace("flat.txt", "bold.txt"):
        raise t.Failure("--overstrike strip shows otherwise than the page without overstrike")
    print("ok overstrike: bold 1E, underlined 1B, none when stripped")


def encoding_chosen(work):
    """--encoding reads a text in the charset it names, over what the detector took, in play,
    pack and check alike."""
    path = os.path.join(work, "chosen.txt")
    with open(path, "wb") as f:
        f.write("Grüße aus Köln\n".encode("latin-1"))
    for argv in ([SELFDOC, "play", path, "--encoding", "ISO-8859-1"],
                 [SELFDOC, "check", path, "--encoding", "latin1"]):
        result = run(argv)
        if result.returncode not in (0, 1) or result.stderr != "":
            raise t.Failure(f"{argv[1]} --encoding: exit {result.returncode}, said {result.stderr!r}")
    if not t.rows_of(run([SELFDOC, "play", path, "--encoding", "ISO-8859-1"]).stdout)[1].startswith("Grüße aus Köln"):
        raise t.Failure("play --encoding ISO-8859-1 does not show Grüße aus Köln")
    koi8 = os.path.join(work, "koi8-as-1251.txt")
    with open(koi8, "wb") as f:
        f.write("Всё смешалось в доме Облонских, всё.\n".encode("koi8-r"))
    # Read as Windows-1251, as its author did not mean: other Cyrillic letters.
    played = run([SELFDOC, "play", koi8, "--encoding", "windows-1251"])
    if not t.rows_of(played.stdout)[1].startswith("chUJ"):
        raise t.Failure(f"play --encoding windows-1251 shows |{t.rows_of(played.stdout)[1]}|")
    packed = os.path.join(work, "chosen.sdx")
    made = run([SELFDOC, "pack", path, "--encoding", "latin1", "-o", packed])
    if made.returncode != 0 or made.stderr != "" or not t.rows_of(t.play(SELFDOC, packed, "", "text"))[1].startswith(
            "Grüße aus Köln"):
        raise t.Failure(f"pack --encoding latin1: exit {made.returncode}, said {made.stderr!r}")
    written = run([SELFDOC, "text", path, "--encoding", "ISO-8859-1"])
    if written.returncode != 0 or written.stdout != "Grüße aus Köln\n":
        raise t.Failure(f"text --encoding ISO-8859-1: exit {written.returncode}, wrote {written.stdout!r}")
    refused = run([SELFDOC, "play", path, "--encoding", "no-such"])
    if refused.returncode != 2 or "ICU has no converter named 'no-such'" not in refused.stderr:
        raise t.Failure(f"--encoding no-such: exit {refused.returncode}, said {refused.stderr!r}")
    print("ok --encoding chooses the charset")


def ansi_colours(tmux, work):
    """`ls --color=always` output, made here, through play and view: its colours as the viewer's
    (bold blue on black, bold green, bold cyan), no escape left; another escape sequence shows
    as glyphs and never reaches the terminal; --ansi strip shows the names alone."""
    folder = os.path.join(work, "listing")
    os.makedirs(os.path.join(folder, "adir"), exist_ok=True)
    for name, mode in (("notes.txt", 0o644), ("run.sh", 0o755)):
        with open(os.path.join(folder, name), "w") as f:
            f.write("x\n")
        os.chmod(os.path.join(folder, name), mode)
    if not os.path.lexists(os.path.join(folder, "link")):
        os.symlink("notes.txt", os.path.join(folder, "link"))
    env = {k: v for k, v in os.environ.items() if k != "LS_COLORS"}  # ls's own colours
    listing = subprocess.run(["ls", "--color=always", folder], capture_output=True, env=env, check=True).stdout
    if b"\x1b[01;34m" not in listing:
        raise t.Failure(f"ls --color=always wrote no bold blue: {listing!r}")
    path = os.path.join(work, "ls.out")
    with open(path, "wb") as f:
        # More lines than a page, so that the view scrolls: each with a red word.
        f.write(listing + b"clear \x1b[2J here\n" + b"".join(b"line %d \x1b[31mred\x1b[0m\n" % n for n in range(30)))
    rows = {1: "adir", 2: "link", 3: "notes.txt", 4: "run.sh", 5: "clear \u2190[2J here"}
    screen = t.rows_of(t.play(SELFDOC, path, "", "text"))
    attrs = t.play(SELFDOC, path, "", "attrs")
    cells = [[row[i:i + 2] for i in range(0, len(row), 2)] for row in attrs.split("\n")[:25]]
    for row, text in rows.items():
        if screen[row].rstrip() != text:
            raise t.Failure(f"play: row {row} is |{screen[row]}|, not |{text}|")
    for row, width, attribute in ((1, 4, "09"), (2, 4, "1B"), (3, 9, "1F"), (4, 6, "1A"), (5, 15, "1F")):
        if cells[row][:width] != [attribute] * width or cells[row][width] != "1F":
            raise t.Failure(f"play: row {row} in {cells[row][:width + 1]}, not {attribute} then 1F")
    # Each line carries its own colours: the image engine shows them alike, and so does a
    # view that came back up to them.
    image = run([SELFDOC, "play", path, "--engine", "image", "--screen", "attrs"])
    if image.stdout != attrs:
        raise t.Failure("the image engine shows ls --color=always in other colours")
    if t.play(SELFDOC, path, "Down Down Up Up", "attrs") != attrs:
        raise t.Failure("after Down Down Up Up the colours differ from the first screen's")
    t.start_from_shell(tmux, f"{SELFDOC} view {path}", work, screen)
    t.check_colours(tmux, attrs, "view of ls --color=always")
    if "clear \u2190[2J here" not in tmux.capture():  # a terminal given the escape would clear the screen
        raise t.Failure("view: the escape that is no colour did not show as glyphs")
    t.esc_leaves_shell(tmux, work, "ls --color=always")
    stripped = run([SELFDOC, "play", path, "--ansi", "strip", "--screen", "attrs"])
    if stripped.returncode != 0 or any(c != "1F" for row in stripped.stdout.split("\n")[1:24]
                                       for c in (row[i:i + 2] for i in range(0, len(row), 2))):
        raise t.Failure(f"--ansi strip: exit {stripped.returncode}, colours left:\n{stripped.stdout}")
    if t.rows_of(run([SELFDOC, "play", path, "--ansi", "strip"]).stdout) != screen:
        raise t.Failure("--ansi strip shows other characters than the colours")
    print("ok ls --color=always: its colours, no escapes; --ansi strip")


def main():
    for tool in ("man", "iconv"):
        if not shutil.which(tool):
            print(f"{tool} is not installed (scripts/setup.sh test installs it)")
            return 1

    def body(tmux, work):
        overstrike_colours(work)
        encoding_chosen(work)
        ansi_colours(tmux, work)
        main_body(tmux, work)

    return t.run_with_tmux("selfdoc-texts-", body)


if __name__ == "__main__":
    sys.exit(main())
