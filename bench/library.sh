#!/usr/bin/env bash
# The case library's first screen over a PostgreSQL database of many cases, on a private server started
# for the run with PostgreSQL's own durability: from the command to the list on screen (the database
# opened, every case's summary read, the list filled, sorted, its columns fitted, painted; offscreen).
# The cases are complete 40 x 40 cases: one copied in with `korva store copy` (which sets up the
# database), the others made from it in SQL with names, dates and keys of their own. Their answers are
# not copied: the list reads each case's row, which carries its count of answers, and never the answers.
#   bench/library.sh [BUILD_DIR [CASES]]      (CASES: default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
n="${2:-10000}"
korva="$build/src/korva"
for f in "$korva" "$build/bench/make_cases" "$build/bench/library_bench"; do
    [ -x "$f" ] || { echo "library.sh: $f is missing; run scripts/install-deps and scripts/build default" >&2; exit 1; }
done

work=$(mktemp -d)
server="/tmp/korva-pg-libbench-$$"
trap 'scripts/test-database stop "$server"; rm -rf "$work"' EXIT
admin="$(scripts/test-database start "$server" --durable)"
db="${admin/\/postgres\?//library?}"
psql -q "$admin" -c "CREATE DATABASE library"
"$build/bench/make_cases" "$work/one" 1
"$korva" store copy "$work/one" "$db" >/dev/null
psql -q "$db" -v ON_ERROR_STOP=1 <<SQL
INSERT INTO korva.cases (case_key, name, birth_date, test_date, scales, concepts, cur_concept, cur_scale, answered,
                         changed_at)
SELECT format('2026-%s_%s.sed', lpad((i % 12 + 1)::text, 2, '0'), lpad(i::text, 6, '0')),
       format('Teilnehmer %s', i), format('%s.%s.19%s', i % 28 + 1, i % 12 + 1, 50 + i % 50),
       format('%s.%s.2026', i % 28 + 1, i % 12 + 1), c.scales, c.concepts, c.cur_concept, c.cur_scale, c.answered,
       now() - i * interval '1 minute'
FROM generate_series(2, $n) AS i, (SELECT * FROM korva.cases LIMIT 1) AS c;
ANALYZE korva.cases;
SQL
printf 'The case library'"'"'s first screen with %d cases in the database:\n' "$(psql -tA "$db" -c 'SELECT count(*) FROM korva.cases')"
QT_QPA_PLATFORM=offscreen KORVA_BENCH_DATABASE="$db" "$build/bench/library_bench" --benchmark_filter=Database
