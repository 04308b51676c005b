#!/bin/sh
# Folds what the fuzzers found (FUZZ_BUILD/fuzz-work/<target>) into fuzz/corpus/<target>,
# minimized by edges (not hit counts, so that it stays small): only inputs that reach code
# no other input reaches stay. Regression inputs live apart, in
# fuzz/regressions/<target>, and are kept whatever they cover.
#
#   fuzz/merge_corpora.sh FUZZ_BUILD [TARGET...]
set -eu
fuzz_build=$1
shift
[ $# -gt 0 ] || set -- package_reader viewer engines key_decoder
top=$(cd "$(dirname "$0")/.." && pwd)
for target in "$@"; do
    corpus=$top/fuzz/corpus/$target
    merged=$fuzz_build/fuzz-merged/$target
    rm -rf "$merged"
    mkdir -p "$merged" "$fuzz_build/fuzz-work/$target"
    "$fuzz_build/fuzz/fuzz_$target" -merge=1 -use_counters=0 -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
        "$merged" "$corpus" "$fuzz_build/fuzz-work/$target" 2>&1 | grep -E '^MERGE-OUTER: [0-9]+ new files' || true
    rm -rf "$corpus"
    mv "$merged" "$corpus"
    printf '%-15s %s inputs\n' "$target" "$(ls "$corpus" | wc -l)"
done
