#!/usr/bin/env bash
# The study commands on a PostgreSQL database, on a private server started for the run with PostgreSQL's
# own durability: made-up studies of 1,000 and 10,000 complete cases of 40 x 40 (1.6 and 16 million
# answers) are copied into a database with `korva store copy`; then time and peak memory of
# `korva export --long` from the database (streamed: its memory stays flat from 1,000 to 10,000 cases),
# beside the same from the folder, of `korva mean`, of the copy back into a folder, and of listing the
# cases as the library's first screen does (`store_bench`).
#   bench/database.sh [BUILD_DIR [CASES...]]      (CASES: the sizes of the studies, default 1000 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000)
korva="$build/src/korva"
make_cases="$build/bench/make_cases"
for f in "$korva" "$make_cases" /usr/bin/time; do
    [ -x "$f" ] || { echo "database.sh: $f is missing; run scripts/install-deps and scripts/build default" >&2; exit 1; }
done

work=$(mktemp -d)
server="/tmp/korva-pg-dbbench-$$"
trap 'scripts/test-database stop "$server"; rm -rf "$work"' EXIT
admin="$(scripts/test-database start "$server" --durable)"

# The URI of database $1 on the private server.
uri() { echo "${admin/\/postgres\?//$1?}"; }

# Runs the command once; prints its wall time (s) and peak resident memory (MB).
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/stdout" 2>"$work/stderr" ||
        { echo "database.sh: failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
    awk '{printf "%10.2f %14.1f", $1, $2 / 1024}' "$work/time"
}

printf '%-40s %6s %10s %14s\n' "command (40 x 40 cases)" "cases" "time (s)" "peak mem (MB)"
for n in "${sizes[@]}"; do
    "$make_cases" "$work/s$n" "$n"
    psql -q "$admin" -c "CREATE DATABASE studie$n"
    db="$(uri "studie$n")"
    printf '%-40s %6d %s\n' "store copy FOLDER DATABASE" "$n" "$(measure "$korva" store copy "$work/s$n" "$db")"
    printf '%-40s %6d %s\n' "export --long DATABASE -o TABLE.csv" "$n" \
        "$(measure "$korva" export --long "$db" -o "$work/long.csv")"
    printf '%-40s %6d %s\n' "export --long DATABASE (stdout)" "$n" "$(measure "$korva" export --long "$db")"
    printf '%-40s %6d %s\n' "export --long FOLDER -o TABLE.csv" "$n" \
        "$(measure "$korva" export --long "$work/s$n" -o "$work/long-folder.csv")"
    cmp -s "$work/long.csv" "$work/long-folder.csv" || { echo "database.sh: the tables differ" >&2; exit 1; }
    printf '%-40s %6d %s\n' "mean DATABASE -o MEAN.sed" "$n" "$(measure "$korva" mean "$db" -o "$work/mean.sed")"
    printf '%-40s %6d %s\n' "store copy DATABASE FOLDER" "$n" "$(measure "$korva" store copy "$db" "$work/back$n")"
    diff -rq "$work/s$n" "$work/back$n" >/dev/null || { echo "database.sh: the copy back differs" >&2; exit 1; }
    rm -rf "$work/back$n" "$work/long.csv" "$work/long-folder.csv"
done
# What the case library's first screen reads: every case's summary, from the database and from the folder.
if [ -x "$build/bench/store_bench" ]; then
    n="${sizes[-1]}"
    printf '\nThe list of the %d cases as the library shows them:\n' "$n"
    KORVA_BENCH_DATABASE="$(uri "studie$n")" KORVA_BENCH_FOLDER="$work/s$n" "$build/bench/store_bench"
fi
