#!/usr/bin/env python3
"""What scripts/setup.sh installs, and when it stops, on a faked Debian system.

    setup_test.py SETUP_SCRIPT

The fake system has only the tools the case gives it: dpkg-query answering from a list of
installed packages, id with a chosen user id, apt-get and sudo that record their calls.
"""

import os
import shutil
import subprocess
import sys
import tempfile

RUN = ["cmake", "g++", "make", "nasm", "libx86emu-dev", "libicu-dev", "libpng-dev", "zlib1g-dev", "libbz2-dev", "liblzma-dev",
       "libcmark-gfm-dev", "libcmark-gfm-extensions-dev"]
TEST = RUN + ["clang", "clang-format", "clang-tidy", "libgtest-dev", "libgmock-dev", "ncurses-term", "tmux", "less",
              "python3", "dosbox", "chromium", "poppler-utils", "man-db", "groff-base", "emscripten", "binaryen",
              "fonts-pc", "python3-fonttools", "nodejs", "npm"]

DPKG_QUERY = """#!/bin/bash
for p in $FAKE_INSTALLED; do [[ $p == "${@: -1}" ]] && { printf 'install ok installed'; exit 0; }; done
echo "dpkg-query: no packages found matching ${@: -1}" >&2; exit 1
"""
RECORDER = """#!/bin/bash
echo "NAME $*" >> "$FAKE_LOG"
"""
SUDO = """#!/bin/bash
echo "sudo $*" >> "$FAKE_LOG"
exec "$@"
"""


def run_case(script, goal, installed=(), uid=0, tools=("dpkg-query", "apt-get", "sudo"), dry_run=True):
    work = tempfile.mkdtemp(prefix="selfdoc-setup-")
    try:
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        files = {"id": f"#!/bin/bash\necho {uid}\n", "dpkg-query": DPKG_QUERY,
                 "apt-get": RECORDER.replace("NAME", "apt-get"), "sudo": SUDO}
        for name, body in files.items():
            if name != "id" and name not in tools:
                continue
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(body)
            os.chmod(path, 0o755)
        os.symlink(shutil.which("env"), os.path.join(bin_dir, "env"))
        log = os.path.join(work, "log")
        open(log, "w").close()
        env = {"PATH": bin_dir, "FAKE_INSTALLED": " ".join(installed), "FAKE_LOG": log}
        argv = ["/bin/bash", script] + (["--dry-run"] if dry_run else []) + [goal]
        result = subprocess.run(argv, env=env, capture_output=True, text=True)
        with open(log) as f:
            calls = f.read()
        return result.returncode, result.stdout + result.stderr, calls
    finally:
        shutil.rmtree(work, ignore_errors=True)


def install_line(packages, sudo=False):
    prefix = "sudo " if sudo else ""
    return (f"{prefix}env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "
            + " ".join(packages))


def main():
    script = sys.argv[1]
    failures = []

    def check(name, condition, output):
        if not condition:
            failures.append(f"{name}:\n{output}")

    # (name, goal, installed, uid, tools, the install line expected, or None for none)
    installs = [
        ("run on a bare machine installs the build tools only", "run", [], 0, None, install_line(RUN)),
        ("test on a bare machine installs the test tools too", "test", [], 0, None, install_line(TEST)),
        ("test installs only what is missing", "test", [p for p in TEST if p not in ("ncurses-term", "tmux")], 0, None,
         install_line(["ncurses-term", "tmux"])),
        ("run with the build tools present installs nothing", "run", RUN, 1000, None, None),
        ("test with everything present installs nothing", "test", TEST, 0, None, None),
        ("not root: through sudo", "run", ["cmake", "g++", "make"], 1000, None,
         install_line(["nasm", "libx86emu-dev", "libicu-dev", "libpng-dev", "zlib1g-dev", "libbz2-dev", "liblzma-dev",
                       "libcmark-gfm-dev", "libcmark-gfm-extensions-dev"], sudo=True)),
    ]
    for name, goal, installed, uid, tools, expected in installs:
        code, output, _ = run_case(script, goal, installed, uid)
        lines = output.splitlines()
        if expected is None:
            check(name, code == 0 and not any("apt-get" in line for line in lines), output)
        else:
            check(name, code == 0 and expected in lines and lines.index(expected) > 0
                  and "apt-get update" in lines[lines.index(expected) - 1], output)

    stops = [
        ("not root and no sudo stops and names the packages", 1000, ("dpkg-query", "apt-get")),
        ("no apt-get stops and names the packages", 0, ("dpkg-query",)),
    ]
    for name, uid, tools in stops:
        code, output, calls = run_case(script, "run", ["cmake"], uid, tools, dry_run=False)
        check(name, code == 1 and "g++ make nasm libx86emu-dev" in output and calls == "", output + calls)

    code, output, calls = run_case(script, "run", [], 0, ("apt-get", "sudo"), dry_run=False)
    check("no dpkg: carries on with a note", code == 0 and "no dpkg" in output and calls == "", output + calls)

    code, output, calls = run_case(script, "test", [p for p in TEST if p != "less"], 0, dry_run=False)
    check("as root it runs apt-get itself", code == 0 and calls == "apt-get update\napt-get install -y "
          "--no-install-recommends less\n", output + calls)
    code, output, calls = run_case(script, "run", [p for p in RUN if p != "nasm"], 1000, dry_run=False)
    check("not root it runs apt-get through sudo", code == 0 and calls.startswith("sudo env DEBIAN_FRONTEND")
          and "apt-get install -y --no-install-recommends nasm\n" in calls, output + calls)

    for argv in (["build"], []):
        result = subprocess.run(["/bin/bash", script] + argv, capture_output=True, text=True)
        check(f"arguments {argv} are refused", result.returncode == 2 and "usage" in result.stderr, result.stderr)

    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failing case(s)" if failures else "setup decisions as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
