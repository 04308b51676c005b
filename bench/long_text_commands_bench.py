#!/usr/bin/env python3
"""The author's commands on long texts: the time and the peak memory (the process's maximum
resident set) of check, shot and pack --split on texts of 1 MB, 4 MB and 10 MB in Latin,
Cyrillic and CJK letters, made here as long_text_bench.py makes them.

    long_text_commands_bench.py SELFDOC [--runs N] [--sizes 1M,4M,10M] [--scripts latin,cyrillic,cjk]

Each figure is the median of N runs (GNU time, /usr/bin/time, measures the peak). What is measured: `check --no-run` (every part in turn),
`check --no-run --part 2` (converts no further than part 2), `shot --keys End` (goes on to the
last part, as view does) and `pack --split --translit` (every part, written one at a time).
Memory is to stay flat in the text's size: a part at a time, never the whole text converted.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_text_bench import SIZES, make_text  # noqa: E402

COMMANDS = {
    "check": ["check", "--no-run"],
    "check --part 2": ["check", "--no-run", "--part", "2"],
    "shot End": ["shot", "--keys", "End", "-o", "{dir}/end.svg"],
    "pack --split": ["pack", "--split", "--translit", "-o", "{dir}/parts/p.exe"],
}


def run_once(argv, work):
    """Seconds and peak kB of one run; the exit status must be 0 or 1 (check's findings).
    GNU time measures the peak: a child forked from this Python would count its pages."""
    report = os.path.join(work, "time.txt")
    start = time.monotonic()
    code = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    if code not in (0, 1):
        raise SystemExit(f"{' '.join(argv)}: exit status {code}")
    with open(report) as f:
        return seconds, int(f.read().split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("selfdoc")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sizes", default="1M,4M,10M")
    parser.add_argument("--scripts", default="latin,cyrillic,cjk")
    args = parser.parse_args()
    print("| text | command | seconds | peak kB |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for script in args.scripts.split(","):
            for size in args.sizes.split(","):
                text = os.path.join(work, f"{script}{size}.txt")
                make_text(text, script, SIZES[size])
                for name, command in COMMANDS.items():
                    runs = []
                    for _ in range(args.runs):
                        os.makedirs(os.path.join(work, "parts"), exist_ok=True)
                        argv = [args.selfdoc] + [part.format(dir=work) for part in command] + [text]
                        runs.append(run_once(argv, work))
                        for name_in in os.listdir(os.path.join(work, "parts")):
                            os.unlink(os.path.join(work, "parts", name_in))
                    seconds = statistics.median(r[0] for r in runs)
                    peak = statistics.median(r[1] for r in runs)
                    print(f"| {script} {size} | {name} | {seconds:.2f} | {peak:.0f} |", flush=True)


if __name__ == "__main__":
    main()
