#!/usr/bin/env bash
# Time and peak memory of the commands of many cases on made-up studies of 10, 100 and 1,000 cases of
# 40 x 40: `korva export --long` into a file and to standard output, and `korva mean` (each under two
# seconds for 1,000 cases), and `korva compare` as tables and as JSON. The targets for 1,000 cases
# (499,500 pairs): compare in under 2 s and under 100 MB of peak memory, and export --long to standard
# output as lean as into a file, since both write their output piece by piece. Each figure is the median
# of RUNS runs (default 3). The processor time (user + system) beside the wall time shows what the
# command itself takes where other programs share the machine's cores.
#   bench/study.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
build="${2:-build/default}"
korva="$build/src/korva"
make_cases="$build/bench/make_cases"
for f in "$korva" "$make_cases" /usr/bin/time; do
    [ -x "$f" ] || { echo "study.sh: $f is missing; run scripts/install-deps and scripts/build default" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 10 100 1000; do
    "$make_cases" "$work/s$n" "$n"
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

# Runs the command RUNS times; prints the median wall time (s), processor time (s) and peak resident
# memory (MB).
measure() {
    : >"$work/times"
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >"$work/stdout" 2>"$work/stderr" ||
            { echo "study.sh: failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
        cat "$work/time" >>"$work/times"
    done
    local t m c
    t=$(awk '{print $1}' "$work/times" | median)
    m=$(awk '{print $2}' "$work/times" | median)
    c=$(awk '{print $3 + $4}' "$work/times" | median)
    awk -v t="$t" -v m="$m" -v c="$c" 'BEGIN {printf "%10.2f %9.2f %14.1f", t, c, m / 1024}'
}

printf '%-28s %6s %10s %9s %14s\n' "command (40 x 40 cases)" "cases" "time (s)" "cpu (s)" "peak mem (MB)"
for n in 10 100 1000; do
    printf '%-28s %6d %s\n' "export --long -o TABLE.csv" "$n" "$(measure "$korva" export --long "$work/s$n" -o "$work/long.csv")"
done
for n in 10 100 1000; do
    printf '%-28s %6d %s\n' "export --long (stdout)" "$n" "$(measure "$korva" export --long "$work/s$n")"
done
for n in 10 100 1000; do
    printf '%-28s %6d %s\n' "mean -o MEAN.sed" "$n" "$(measure "$korva" mean "$work/s$n" -o "$work/mean.sed")"
done
for n in 10 100 1000; do
    printf '%-28s %6d %s\n' "compare (tables)" "$n" "$(measure "$korva" compare "$work/s$n")"
done
for n in 10 100 1000; do
    printf '%-28s %6d %s\n' "compare --json" "$n" "$(measure "$korva" compare --json "$work/s$n")"
done
printf '\ntargets for 1000 cases: compare under 2 s and 100 MB; export --long to stdout as lean as to a file\n'
printf 'the largest cases report in under 5 s each: bash scripts/bench report --benchmark_filter=Largest\n'
printf '\nlong table of 1000 cases: %s rows, %s MB\n' "$(($(wc -l <"$work/long.csv") - 1))" \
    "$(du -m "$work/long.csv" | cut -f1)"
