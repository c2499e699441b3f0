#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures the game's start-up against a bare Qt Widgets window (bench/reference.cpp), the
# two started in turn in one Xvfb, then times a full repaint and one ring turn in the game,
# also on a display scaled by 2.
#   bench/startup.sh [RUNS]      (default 9 runs of each; needs a configured build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
cmake --build "$root/build" --target perekaten reference work mapwatch >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out" # the game keeps its records in the current folder

export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh -c '
  bench=$1/build/bench
  i=0
  while [ $i -lt $2 ]; do
    "$bench/mapwatch" "$1/build/perekaten" >> game.txt
    "$bench/mapwatch" "$bench/reference" >> reference.txt
    i=$((i + 1))
  done
  "$bench/work" > work.txt
  QT_SCALE_FACTOR=2 "$bench/work" | sed "s/^/at display scale 2, /" >> work.txt
' sh "$root" "$runs" 2>/dev/null

# median (min-max) of column $2 of file $1
stats() { cut -d" " -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
median() { cut -d" " -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "$runs runs each, median (range)"
printf "%-34s %-28s %s\n" "" "game" "reference"
printf "%-34s %-28s %s\n" "window mapped after exec, ms" "$(stats game.txt 1)" "$(stats reference.txt 1)"
printf "%-34s %-28s %s\n" "resident 1 s later, KiB" "$(stats game.txt 2)" "$(stats reference.txt 2)"
printf "%-34s %-28s %s\n" "CPU in the next 3 s, ms (ticks)" "$(stats game.txt 3)" "$(stats reference.txt 3)"
printf "%-34s %-28s %s\n" "CPU in the next 3 s, us (sched)" "$(stats game.txt 4)" "$(stats reference.txt 4)"
awk -v g="$(median game.txt 1)" -v r="$(median reference.txt 1)" 'BEGIN { printf "map time game/reference: %.2f (budget 1.3)\n", g / r }'
awk -v g="$(median game.txt 2)" -v r="$(median reference.txt 2)" 'BEGIN { printf "memory game/reference: %.2f (budget 1.2)\n", g / r }'
cat work.txt
