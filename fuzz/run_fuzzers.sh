#!/bin/sh
# Runs the fuzz targets side by side, one core each, for a set time, starting from the corpora
# in fuzz/corpus; new inputs go to FUZZ_BUILD/fuzz-work/<target>, findings to
# FUZZ_BUILD/fuzz-findings/<target>/. Prints each target's last status line (inputs run,
# coverage, features) and fails when a target found something.
#
#   fuzz/run_fuzzers.sh FUZZ_BUILD SECONDS [TARGET...]
#
# With FUZZ_RUNS set, each target stops after that many inputs instead (or at SECONDS). With
# FUZZ_FORK=N each target runs as N processes sharing its corpus (libFuzzer's -fork).
set -u
fuzz_build=$1
seconds=$2
shift 2
[ $# -gt 0 ] || set -- package_reader viewer engines key_decoder
top=$(cd "$(dirname "$0")/.." && pwd)

max_len() {
    case "$1" in
        package_reader) echo 70000 ;;  # a whole file, up to one byte past the largest
        viewer | engines) echo 8192 ;;
        *) echo 4096 ;;
    esac
}

for target in "$@"; do
    work=$fuzz_build/fuzz-work/$target
    findings=$fuzz_build/fuzz-findings/$target
    mkdir -p "$work" "$findings"
    dict=""
    words=$target
    [ "$target" = engines ] && words=viewer  # the same inputs
    [ -f "$top/fuzz/dictionaries/$words.dict" ] && dict="-dict=$top/fuzz/dictionaries/$words.dict"
    regressions=""
    [ -d "$top/fuzz/regressions/$target" ] && regressions="$top/fuzz/regressions/$target"
    runs=""
    [ -n "${FUZZ_RUNS:-}" ] && runs="-runs=$FUZZ_RUNS"
    fork=""
    [ "${FUZZ_FORK:-1}" -gt 1 ] && fork="-fork=$FUZZ_FORK"
    # shellcheck disable=SC2086
    "$fuzz_build/fuzz/fuzz_$target" -max_total_time="$seconds" $runs $fork -max_len="$(max_len "$target")" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 $dict -artifact_prefix="$findings/" \
        "$work" "$top/fuzz/corpus/$target" $regressions > "$fuzz_build/fuzz-$target.log" 2>&1 &
done
wait

status=0
for target in "$@"; do
    log=$fuzz_build/fuzz-$target.log
    # A forked run reports "#N: cov: ...", a single process "#N  DONE cov: ...".
    printf '%-15s %s\n' "$target" "$(grep -E '^#[0-9]+(:|[[:space:]]+(DONE|pulse|NEW|REDUCE))' "$log" | tail -n 1)"
    if grep -qE 'ERROR: libFuzzer|fuzz check failed|SUMMARY: (Address|UndefinedBehavior)Sanitizer|INFO: (log|crash) of|crash: [1-9]' "$log"; then
        echo "  finding: see $log and $fuzz_build/fuzz-findings/$target/"
        status=1
    fi
done
exit $status
