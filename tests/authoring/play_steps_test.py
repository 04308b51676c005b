"""`selfdoc play --screens each` and `--trace all` on golden cases, checked at every step, on
both engines.
Usage: play_steps_test.py SELFDOC SCREENS_DIR"""

import json
import os
import subprocess
import sys
import tempfile

from pictures import attrs_of_hex_rows, read_golden_attrs

failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL: " + message)


class Case:
    def __init__(self, selfdoc, directory, scratch, engine):
        self.selfdoc, self.directory, self.engine = selfdoc, directory, engine
        self.packed = os.path.join(scratch, os.path.basename(directory) + ".sd")
        # What a run writes or prints lands in a directory of its own, never the current one.
        self.run_dir = os.path.join(scratch, "runs-" + os.path.basename(directory))
        os.makedirs(self.run_dir, exist_ok=True)
        subprocess.run([selfdoc, "pack", "--cp437", "--markup", self.path("doc"), "--title", "Test", "-o", self.packed], check=True)

    def path(self, name):
        return os.path.join(self.directory, name)

    def read(self, name):
        return open(self.path(name), encoding="utf-8").read()

    def play(self, *options, keys_file=True):
        command = [self.selfdoc, "play", self.packed, "--engine", self.engine] + list(options)
        if "--dir" not in options:
            command += ["--dir", self.run_dir]
        if keys_file and os.path.exists(self.path("keys")):
            command += ["--keys-file", self.path("keys")]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.stdout, done.stderr


def blanked(row):
    return row.replace("\0", " ")


def check_each_key_step(case):
    """The screen after the n-th key read is the end screen of the run typed only the keys
    before it (so the case's keys must all be untimed); the end line is the case's golden
    screen."""
    out, _ = case.play("--screens", "each")
    lines = [json.loads(line) for line in out.splitlines()]
    steps, end = lines[:-1], lines[-1]
    if end["after"] != "end":
        return fail(f"{case.directory} ({case.engine}): last line is not the end")
    keys = []
    for step in steps:
        if step["after"] != "key":
            continue
        before, _ = case.play("--keys", " ".join(keys) or "", "--screen", "json", keys_file=False)
        expected = json.loads(before)
        for field in ("rows", "attrs", "cursor"):
            if step[field] != expected[field]:
                fail(f"{case.directory} ({case.engine}): step {step['step']} ({field}) differs from the run of keys {keys}")
        keys.append(step["key"])
    if [blanked(row) for row in end["rows"]] != case.read("screen").split("\n")[:25]:
        fail(f"{case.directory} ({case.engine}): end screen differs from the golden screen")
    if os.path.exists(case.path("attrs")) and attrs_of_hex_rows(end["attrs"]) != read_golden_attrs(case.path("attrs")):
        fail(f"{case.directory} ({case.engine}): end attributes differ from the golden ones")
    return len(keys)


def check_pauses_scroll_one_line(case):
    """Automatic scrolling pauses after every line: each pause shows the window one line on."""
    out, _ = case.play("--screens", "each")
    pauses = [json.loads(line) for line in out.splitlines() if '"after":"pause"' in line]
    if len(pauses) < 3:
        return fail(f"{case.directory} ({case.engine}): {len(pauses)} pauses, a run of lines expected")
    for a, b in zip(pauses, pauses[1:]):
        if a["rows"][2:24] != b["rows"][1:23]:
            fail(f"{case.directory} ({case.engine}): step {b['step']} is not the window of step {a['step']} one line on")


def check_trace_all(case):
    """--trace all holds the DOS calls of --trace in the same order, and a key read for every
    key of the script with the key word in AX."""
    _, dos = case.play("--trace")
    _, everything = case.play("--trace", "all")
    bios = ("10h ", "16h ", "1Ah ", "33h ", "in AL", "0040:0084 ", "0000:00CC ", "run ends")
    only_dos = [line for line in everything.splitlines() if not line.startswith(bios)]
    if only_dos != dos.splitlines():
        fail(f"{case.directory} ({case.engine}): the DOS calls of --trace all differ from --trace")
    if os.path.exists(case.path("trace")) and dos.splitlines() != case.read("trace").splitlines():
        fail(f"{case.directory} ({case.engine}): --trace differs from the golden trace")
    out, _ = case.play("--screens", "each")
    typed = [json.loads(line)["key"] for line in out.splitlines() if '"after":"key"' in line]
    read = ["0x" + line.split("AX=")[1][:4] for line in everything.splitlines() if line.startswith("16h AH=00h")
            and "AX=" in line]
    if read != typed:
        fail(f"{case.directory} ({case.engine}): the key reads of the trace {read[:5]}... differ from the keys typed {typed[:5]}...")
    for line in everything.splitlines():
        if line.startswith("10h AH=02h") and not all(r in line for r in ("BH=", "DH=", "DL=")):
            return fail(f"{case.directory} ({case.engine}): set cursor without its registers: {line}")


def check_printer_files(case, scratch):
    run = os.path.join(scratch, "run-" + os.path.basename(case.directory))
    os.mkdir(run)
    case.play("--dir", run)
    for device in ("lpt1", "lpt2"):
        want = open(case.path(device), "rb").read()
        path = os.path.join(run, device.upper())
        got = open(path, "rb").read() if os.path.exists(path) else None
        if got != want:
            fail(f"{case.directory} ({case.engine}): {device.upper()} in the run directory differs from the golden {device}")


def check_nul_apart_from_blank(case):
    out, _ = case.play("--screen", "json")
    rows = json.loads(out)["rows"]
    golden = case.read("screen").split("\n")
    if not any("\0" in row for row in rows[1:24]):
        fail(f"{case.directory} ({case.engine}): no NUL cell marked in the text window")
    if [blanked(row) for row in rows] != golden[:25]:
        fail(f"{case.directory} ({case.engine}): rows differ from the golden screen apart from NUL cells")


def main():
    selfdoc, screens = sys.argv[1], sys.argv[2]
    for engine in ("native", "image"):
        with tempfile.TemporaryDirectory(prefix="selfdoc-steps-") as scratch:
            run_cases(selfdoc, screens, scratch, engine)
    print(f"{failures} failures")
    return 1 if failures else 0


def run_cases(selfdoc, screens, scratch, engine):
    case = lambda name: Case(selfdoc, os.path.join(screens, name), scratch, engine)
    for name in ("writeout/lpt1-and-lpt2", "hotkeys/empty-target-does-nothing", "search/case-insensitive",
                 "navigation/down-at-end-redraws-status-only"):
        if check_each_key_step(case(name)) == 0:
            fail(f"{name}: no key steps")
        check_trace_all(case(name))
    check_pauses_scroll_one_line(case("autoscroll/forward-run-eight-ticks-a-line"))
    check_printer_files(case("writeout/lpt1-and-lpt2"), scratch)
    check_nul_apart_from_blank(case("hotkeys/definition-one-blank-cell"))


if __name__ == "__main__":
    sys.exit(main())
