#!/bin/sh
# Lists the functions of src/ whose body runs over LIMIT lines (default 60), counted by
# clang-tidy's readability-function-size from the opening brace's line to the closing
# brace's, comments and blank lines included: one line a function, its place, its name and
# its length. Reads the compile commands of BUILD (default build), so only the sources that
# build compiles are measured. Exits 1 when it lists any.
#
#   scripts/long_functions.sh [BUILD [LIMIT]]
set -eu
build=${1:-build}
limit=${2:-60}
src=$(cd "$(dirname "$0")/.." && pwd)/src
[ -f "$build/compile_commands.json" ] || { echo "long_functions: no $build/compile_commands.json; build first" >&2; exit 2; }
tidy=${RUN_CLANG_TIDY:-run-clang-tidy-14}
command -v "$tidy" >/dev/null || { echo "long_functions: $tidy not found (Debian's clang-tidy-14)" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log" "$log.found"' EXIT
"$tidy" -clang-tidy-binary "${CLANG_TIDY:-clang-tidy-14}" -p "$build" -quiet \
  -extra-arg=-Wno-everything -checks='-*,readability-function-size' \
  -config="{CheckOptions: [{key: readability-function-size.LineThreshold, value: $limit}]}" "$src/" >"$log" 2>&1 || true
# A source that does not compile is not measured (the compiler's warnings are left out).
if grep -q 'error:' "$log"; then
  grep 'error:' "$log" | sort -u >&2
  echo "long_functions: some sources were not measured" >&2
  exit 2
fi
# A finding is a warning that names the function, then a note with its length.
sed 's/\x1b\[[0-9;]*m//g' "$log" | awk -v root="$src/" '
  /warning: function .* exceeds recommended size/ {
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
count=$(wc -l <"$log.found")
[ "$count" -eq 0 ]
