#!/bin/sh
# Seeds the fuzz corpora from the golden-screen cases (for the viewer and for the two engines
# side by side), the hand-written inputs of fuzz/seeds/<target> and a set of terminal key
# sequences, then merges the seeds into fuzz/corpus/<target>, keeping only inputs that add coverage (fuzz/merge_corpora.sh).
#
#   fuzz/seed_corpora.sh SELFDOC FUZZ_BUILD [TARGET...]
#
# SELFDOC is a built selfdoc binary (for `selfdoc pack`), FUZZ_BUILD the build directory of
# the fuzz targets (`make fuzz-build`); the corpora merged into are the TARGETs' (default all).
set -eu
selfdoc=$1
fuzz_build=$2
shift 2
[ $# -gt 0 ] || set -- package_reader viewer engines key_decoder
top=$(cd "$(dirname "$0")/.." && pwd)
seeds=$fuzz_build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/package_reader" "$seeds/viewer" "$seeds/engines" "$seeds/key_decoder"

# The marker-line letters of the viewer input for a case's `selfdoc play` options.
machine_letters() {
    args=$1
    letters=""
    case "$args" in *"--mode 7"*) letters="${letters}m" ;; esac
    case "$args" in *"--mode 2"*) letters="${letters}2" ;; esac
    case "$args" in *"--mode "[0-14-689]*) letters="${letters}v" ;; esac
    case "$args" in *"--env COMSPEC="*) letters="${letters}c" ;; esac
    case "$args" in *"--env "*"--env "*) letters="${letters}e" ;; esac
    case "$args" in *"--exec-fails"*) letters="${letters}f" ;; esac
    printf '%s' "$letters"
}

n=0
for doc in "$top"/tests/screens/*/*/doc; do
    case_dir=$(dirname "$doc")
    n=$((n + 1))
    name=$(printf 'case%03d' "$n")
    title=Test
    [ -f "$case_dir/title" ] && title=$(head -n 1 "$case_dir/title")
    "$selfdoc" pack --cp437 "$doc" -o "$seeds/package_reader/$name" --title "$title" 2>/dev/null || true
    args=""
    [ -f "$case_dir/args" ] && args=$(cat "$case_dir/args")
    {
        cat "$doc"
        [ -n "$(tail -c 1 "$doc")" ] && printf '\n'
        printf '=== keys %s\n' "$(machine_letters "$args")"
        [ -f "$case_dir/keys" ] && cat "$case_dir/keys"
    } > "$seeds/viewer/$name"
done
for doc in "$top"/docs/*.txt; do
    "$selfdoc" pack "$doc" -o "$seeds/package_reader/$(basename "$doc" .txt)" --title "selfdoc" 2>/dev/null || true
done

# What terminals send: xterm, VTE and Konsole in both cursor modes, urxvt, the Linux console,
# kitty's protocol, UTF-8 and Latin-1 characters, Alt as ESC, and the answers to the start-up
# queries. The first byte of each seed sets the decoder up (bit 0 set: Latin-1).
k=0
key_seed() {
    k=$((k + 1))
    printf "$1" > "$seeds/key_decoder/$(printf 'keys%02d' "$k")"
}
key_seed '\000abc\r\t\177\010 ~q'
key_seed '\002\033[A\033[B\033[C\033[D\033[H\033[F\033[1~\033[4~\033[5~\033[6~\033[2~\033[3~'
key_seed '\004\033OA\033OB\033OC\033OD\033OH\033OF\033OP\033OQ\033OR\033OS'
key_seed '\006\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~'
key_seed '\010\033[1;5A\033[1;3B\033[1;2C\033[5;5~\033[6;3~\033[15;2~\033O5P'
key_seed '\012\033[[A\033[[B\033[[E\033[25~\033[34~\033[a\033Od\033[2^\033[3@\033[5$'
key_seed '\014\033[27;5;9~\033[27;3;107~\033[97;5u\033[107;3u\033[57399u\033[57417;5u\033[9;2u\033[1;1:3u'
key_seed '\016\033k\033K\033\033[A\033\033OP\033\t\033\033\033[\033O\033'
key_seed '\020\303\251\342\226\221\360\237\230\200\355\240\200\300\257\377\033\303\244'
key_seed '\021\351\374\240\033\351'
key_seed '\022\033[?1u\033[?62;22c\033[?2026;2$y\033[?1004;1$y\033[?0u'
key_seed '\024\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24~\033[999999999999A'
key_seed '\026\033Op\033Oq\033Oy\033On\033Oo\033Oj\033Om\033Ok\033OM\033OX\033Ol'

for target in "$@"; do
    [ -d "$top/fuzz/seeds/$target" ] && cp "$top/fuzz/seeds/$target"/* "$seeds/$target/"
    # The engines run the viewer's inputs: the golden cases and the viewer's corpus.
    if [ "$target" = engines ]; then
        cp "$seeds/viewer"/* "$seeds/$target/"
        cp "$top/fuzz/corpus/viewer"/* "$seeds/$target/"
    fi
    mkdir -p "$top/fuzz/corpus/$target"
    "$fuzz_build/fuzz/fuzz_$target" -merge=1 -use_counters=0 -max_len=70000 -timeout=10 \
        "$top/fuzz/corpus/$target" "$seeds/$target" 2>&1 | grep -E '^MERGE-OUTER: [0-9]+ new files' || true
done
