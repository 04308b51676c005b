#!/usr/bin/env python3
"""selfdoc view beside less on long texts, in an 80 x 25 pseudo-terminal: the time to the
first screen, and the peak memory after the same keys (open; End; Home; a find of a word
that only the last lines hold), for texts of 50 KB, 1 MB, 4 MB and 10 MB in Latin, Cyrillic
and CJK letters, made here.

    long_text_bench.py SELFDOC [--runs N] [--sizes 50K,1M,4M,10M] [--scripts latin,cyrillic,cjk]

The first screen counts from the start of the process to the screen's last piece: selfdoc's
status bar ("Col=001"), less's prompt (set to a marker with -Ps). Each figure is the median
of N runs. Targets: a Latin text's first screen within 1.5 x less's time, an ICU text's
within that and ICU's time for one part; peak memory within 1.5 x less's for Latin texts,
and below less's for a text that fits one document.
"""

import argparse
import os
import random
import select
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import Pty  # noqa: E402

WORDS = {
    "latin": "the viewer document screen line page text key status bar title window scroll".split(),
    "cyrillic": "документ экран строка страница текст ключ статус окно прокрутка читатель".split(),
    "cjk": "文档 屏幕 行 页面 文本 键 状态 标题 窗口 滚动 读者 搜索".split(),
}
SIZES = {"50K": 50 * 1024, "1M": 1 << 20, "4M": 4 << 20, "10M": 10 << 20}
READY = b"LESSREADY"


def make_text(path, script, size):
    rng = random.Random(size)
    words = WORDS[script]
    out = []
    total = 0
    while total < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 11)))
        out.append(line)
        total += len(line.encode()) + 1
    out[-3] += " zanzibar"
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def wait_for(p, marker, limit=120.0):
    """Reads until `marker` has come; the seconds it took."""
    start = time.monotonic()
    seen = b""
    while time.monotonic() - start < limit:
        ready, _, _ = select.select([p.fd], [], [], 0.01)
        if ready:
            try:
                data = os.read(p.fd, 65536)
            except OSError:
                break
            if not data:
                break
            if b"\x1b[c" in data:
                os.write(p.fd, b"\x1b[?62;22c")
            seen = (seen + data)[-4096:]
            if marker in seen:
                return time.monotonic() - start
    return float("nan")


def wait_idle(p):
    """Reads until the program has written nothing and used no processor for a while: the key
    is done (End or a find on a long text can convert for seconds without a byte written)."""
    while True:
        before = p.cpu_seconds()
        p.pump(quiet=0.2, limit=120)
        if p.cpu_seconds() == before:
            return


def measure(argv, marker, keys, quit_keys, runs):
    firsts, memories = [], []
    for _ in range(runs):
        start = time.monotonic()
        p = Pty(argv, dict(os.environ, TERM="xterm", LESS="", LESSHISTFILE="-", LANG="C.UTF-8", LC_ALL="C.UTF-8"))
        wait_for(p, marker)
        firsts.append(time.monotonic() - start)
        for key in keys:
            p.send(key)
            wait_idle(p)
        memories.append(p.peak_memory_kb() or float("nan"))
        p.close(quit_keys)
    return statistics.median(firsts), statistics.median(memories)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("selfdoc")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="50K,1M,4M,10M")
    parser.add_argument("--scripts", default="latin,cyrillic,cjk")
    args = parser.parse_args()
    print(f"{'text':16} {'first screen ms':>24} {'peak memory kB':>26}")
    print(f"{'':16} {'selfdoc':>8} {'less':>7} {'ratio':>7} {'selfdoc':>9} {'less':>8} {'ratio':>7}")
    with tempfile.TemporaryDirectory() as work:
        for script in args.scripts.split(","):
            for size in args.sizes.split(","):
                path = os.path.join(work, f"{script}-{size}.txt")
                make_text(path, script, SIZES[size])
                ours = measure([args.selfdoc, "view", path], b"Col=001",
                               [b"\x1b[F", b"\x1b[H", b"F", b"zanzibar\r"], b"\x1b", args.runs)
                less = measure(["less", "-Ps" + READY.decode(), path], READY,
                               [b"G", b"g", b"/zanzibar\r"], b"q", args.runs)
                print(f"{script + ' ' + size:16} {ours[0] * 1000:8.1f} {less[0] * 1000:7.1f} "
                      f"{ours[0] / less[0]:7.2f} {ours[1]:9.0f} {less[1]:8.0f} {ours[1] / less[1]:7.2f}", flush=True)


if __name__ == "__main__":
    main()
