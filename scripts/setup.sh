#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that a make goal needs and that are missing.
#
#   scripts/setup.sh [--dry-run] run|test
#
# run: what building selfdoc and showing the manual take. test: that and what the tests,
# the sanitizer build and the benchmark take. Installs with apt-get, through sudo when not
# root; where it cannot install, it names the packages and stops with exit code 1.
# --dry-run prints the commands instead of running them.
set -euo pipefail

# Building selfdoc itself; libpng (and the zlib it compresses with) writes the PNG pictures;
# zlib, libbz2 and liblzma read compressed texts; cmark-gfm and its GitHub extensions read
# Markdown texts.
runPackages=(cmake g++ make nasm libx86emu-dev libicu-dev libpng-dev zlib1g-dev libbz2-dev liblzma-dev
    libcmark-gfm-dev libcmark-gfm-extensions-dev)
# The tests, the second compiler, the formatter and the linter CI checks with, the benchmark and the tools
# the end-to-end tests drive.
# man-db and groff-base make the man pages that the plain-text tests bring in; poppler-utils
# reads back what the web page prints.
testPackages=(clang clang-format clang-tidy libgtest-dev libgmock-dev ncurses-term tmux less python3 dosbox chromium poppler-utils man-db groff-base)
# The web page's engine (em++ and its optimiser), its VGA glyphs and the font script's library,
# and node with npm for the browser tests (a node that brings its own npm needs no package).
testPackages+=(emscripten binaryen fonts-pc python3-fonttools nodejs)
command -v npm >/dev/null 2>&1 || testPackages+=(npm)

usage() {
    echo "usage: scripts/setup.sh [--dry-run] run|test"
}

dryRun=0
goal=""
for argument in "$@"; do
    case "$argument" in
    --dry-run) dryRun=1 ;;
    -h | --help) usage; exit 0 ;;
    run | test) goal=$argument ;;
    *) usage >&2; exit 2 ;;
    esac
done
if [[ -z $goal ]]; then
    usage >&2
    exit 2
fi

wanted=("${runPackages[@]}")
[[ $goal == test ]] && wanted+=("${testPackages[@]}")

say() { echo "setup: $*"; }

if ! command -v dpkg-query >/dev/null 2>&1; then
    # Not a Debian system: nothing here can tell what is installed.
    say "cannot check packages here (no dpkg); the build needs: ${wanted[*]}"
    exit 0
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

stop() {
    say "$1"
    say "install these packages, then run make again: ${missing[*]}"
    exit 1
}

command -v apt-get >/dev/null 2>&1 || stop "missing packages, and no apt-get to install them"
elevate=()
if [[ $(id -u) != 0 ]]; then
    command -v sudo >/dev/null 2>&1 || stop "missing packages, and neither root nor sudo to install them"
    elevate=(sudo)
fi

run() {
    if ((dryRun)); then
        echo "$*"
    else
        "$@"
    fi
}

say "installing ${missing[*]}"
run "${elevate[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
run "${elevate[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
