#!/usr/bin/env bash
# Start-up of Korva against a bare Qt Widgets window in the same X server (Xvfb, 1920 x 1080): the
# time from starting the process to its first mapped window and to its first picture in it, and its
# memory once it has settled (1 s after the picture). Runs them alternately, RUNS times each (default
# 10), and prints medians and ratios.
# The yardstick is the bare window with a command bar of seven buttons and a status line (target:
# Korva within 1.1 times its time); the empty window beside it shows what Qt alone takes.
#   bench/startup.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
build="${2:-build/default}"
watch="$build/bench/map_watch"
bare="$build/bench/bare_window"
korva="$build/src/korva"
for f in "$watch" "$bare" "$korva"; do
    [ -x "$f" ] || { echo "startup.sh: $f is missing; build first (scripts/build default)" >&2; exit 1; }
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export HOME="$runtime/home"
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
# A display number nobody else uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$runtime"' EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# One warm-up each, so that both start from a filled file cache.
"$watch" 200 "$bare" >/dev/null
"$watch" 200 "$korva" >/dev/null

: >"$runtime/bare" ; : >"$runtime/bar" ; : >"$runtime/korva"
for _ in $(seq "$runs"); do
    "$watch" 1000 "$bare" >>"$runtime/bare"
    "$watch" 1000 "$bare" --bar >>"$runtime/bar"
    "$watch" 1000 "$korva" >>"$runtime/korva"
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
col() { awk -v c="$2" '{print $c}' "$1" | median; }
bt=$(col "$runtime/bare" 1); at=$(col "$runtime/bar" 1); kt=$(col "$runtime/korva" 1)
bd=$(col "$runtime/bare" 2); ad=$(col "$runtime/bar" 2); kd=$(col "$runtime/korva" 2)
br=$(col "$runtime/bare" 3); ar=$(col "$runtime/bar" 3); kr=$(col "$runtime/korva" 3)
bp=$(col "$runtime/bare" 4); ap=$(col "$runtime/bar" 4); kp=$(col "$runtime/korva" 4)
row() {
    awk -v n="$1" -v b="$2" -v t="$3" -v k="$4" -v d="$5" \
        'BEGIN {printf "%-26s %9.1f %11.1f %9.1f %8.2f %11.2f\n", n, b / d, t / d, k / d, k / b, k / t}'
}
printf '%-26s %9s %11s %9s %8s %11s\n' "median of $runs runs" "bare Qt" "bare + bar" "Korva" "ratio" "ratio bar"
row "first window mapped (ms)" "$bt" "$at" "$kt" 1
row "first picture drawn (ms)" "$bd" "$ad" "$kd" 1
row "resident memory (MB)" "$br" "$ar" "$kr" 1024
row "proportional memory (MB)" "$bp" "$ap" "$kp" 1024
