#!/bin/sh
# Lists the functions of src/ whose body runs over LIMIT lines (default: the limit in
# .clang-tidy, which `make lint` keeps), counted by clang-tidy's readability-function-size
# from the opening brace's line to the closing brace's, comments and blank lines included:
# one line a function, its place, its name and its length. Reads the compile commands of
# BUILD (default build), so only the sources that build compiles are measured. Exits 1 when
# it lists any.
#
#   scripts/long_functions.sh [BUILD [LIMIT]]
set -eu
build=${1:-build}
limit=${2:-}
src=$(cd "$(dirname "$0")/.." && pwd)/src
[ -f "$build/compile_commands.json" ] || { echo "long_functions: no $build/compile_commands.json; build first" >&2; exit 2; }
tidy=${RUN_CLANG_TIDY:-run-clang-tidy-14}
command -v "$tidy" >/dev/null || { echo "long_functions: $tidy not found (Debian's clang-tidy-14)" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log" "$log.found"' EXIT
# A limit given replaces the configuration; else .clang-tidy's options hold.
set -- -checks='-*,readability-function-size'
[ -z "$limit" ] || set -- "$@" -config="{CheckOptions: [{key: readability-function-size.LineThreshold, value: $limit}]}"
"$tidy" -clang-tidy-binary "${CLANG_TIDY:-clang-tidy-14}" -p "$build" -quiet -extra-arg=-Wno-everything "$@" \
  "$src/" >"$log" 2>&1 || true
# A finding names the function (a warning, or an error as .clang-tidy makes it), then a
# note gives its length.
sed 's/\x1b\[[0-9;]*m//g' "$log" | awk -v root="$src/" '
  /(warning|error): function .* exceeds recommended size/ {
    place = $1; sub(/:$/, "", place); sub(root, "src/", place)
    name = $0; sub(/^.*function \047/, "", name); sub(/\047.*$/, "", name)
    next
  }
  place != "" && /note: [0-9]+ lines including/ {
    lines = $0; sub(/^.*note: /, "", lines); sub(/ .*$/, "", lines)
    print place, name, lines
    place = ""
  }' | sort -u >"$log.found"
cat "$log.found"
# A source that clang cannot compile is measured only in part (the compiler's warnings are
# left out, so these are errors).
if grep -q 'clang-diagnostic-error' "$log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep 'clang-diagnostic-error' | sort -u >&2
  echo "long_functions: the sources above were not wholly measured" >&2
  exit 2
fi
[ ! -s "$log.found" ]
