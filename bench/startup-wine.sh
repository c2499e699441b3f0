#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures the Windows program's start-up under Wine against a bare Win32 window with the board
# picture (bench/reference_win32.cpp), the two started in turn in one Xvfb and one Wine prefix.
#   bench/startup-wine.sh [RUNS [WINDOWS-BUILD [LINUX-BUILD]]]
# (default 9 runs of each, build-win/ and build/). The Windows build gives both programs, the
# Linux build bench/mapwatch, which times each from exec until its window is mapped.
#
# The prefix is kept in WINDOWS-BUILD/bench/wine, so only the first run pays for making it.
# Its server runs persistent (wineserver -p), and a Wine process waiting on its input keeps the
# desktop process (explorer.exe) up as on Windows, so a start pays for neither. wine64 given a
# program's path becomes that program's process, the one mapwatch watches: its resident
# memory is the Windows program's, without the server and the desktop process it shares with
# every other program, as X11 programs share the X server.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
win=$(cd "${2:-$root/build-win}" && pwd)
linux=$(cd "${3:-$root/build}" && pwd)
wine=/usr/lib/wine/wine64 # Debian's paths
wineserver=/usr/lib/wine/wineserver
cmake --build "$win" --target perekaten reference_win32 >/dev/null
cmake --build "$linux" --target mapwatch >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out" # the game keeps its records in the current folder

export WINEPREFIX="$win/bench/wine" WINEDEBUG=-all
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh -c '
  set -eu
  wine=$1 wineserver=$2 game=$3/perekaten.exe reference=$3/bench/reference_win32.exe mapwatch=$4/bench/mapwatch
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i # without the .NET and HTML engines it would offer
    "$wineserver" -w
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  "$wineserver" -p
  trap "\"\$wineserver\" -k" EXIT # the server and every program of the prefix
  mkfifo keeper
  "$wine" cmd.exe < keeper > /dev/null &
  exec 3> keeper

  # A first start of each, not measured, also checks that the process is the program itself.
  for program in "$game" "$reference"; do
    "$wine" "$program" & pid=$!
    sleep 3
    name=$(sed -n "s/^Name:\t//p" /proc/$pid/status)
    kill $pid
    wait $pid || true
    expected=$(basename "$program" | cut -c1-15) # the kernel keeps 15 characters of a name
    if [ "$name" != "$expected" ]; then
      echo "the process Wine started for $program is $name, not the program" >&2
      exit 1
    fi
  done

  i=0
  while [ $i -lt $5 ]; do
    "$mapwatch" "$wine" "$game" >> game.txt
    "$mapwatch" "$wine" "$reference" >> reference.txt
    i=$((i + 1))
  done
 ' sh "$wine" "$wineserver" "$win" "$linux" "$runs"

# median (min-max) of column $2 of file $1
stats() { cut -d" " -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
median() { cut -d" " -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "$runs runs each under $("$wine" --version), median (range)"
printf "%-34s %-28s %s\n" "" "game" "reference"
printf "%-34s %-28s %s\n" "window mapped after exec, ms" "$(stats game.txt 1)" "$(stats reference.txt 1)"
printf "%-34s %-28s %s\n" "resident 1 s later, KiB" "$(stats game.txt 2)" "$(stats reference.txt 2)"
printf "%-34s %-28s %s\n" "CPU in the next 3 s, ms (ticks)" "$(stats game.txt 3)" "$(stats reference.txt 3)"
printf "%-34s %-28s %s\n" "CPU in the next 3 s, us (sched)" "$(stats game.txt 4)" "$(stats reference.txt 4)"
printf "%-34s %-28s %s\n" ".exe, bytes" "$(stat -c %s "$win/perekaten.exe")" "$(stat -c %s "$win/bench/reference_win32.exe")"
awk -v g="$(median game.txt 1)" -v r="$(median reference.txt 1)" 'BEGIN { printf "map time game/reference: %.2f\n", g / r }'
awk -v g="$(median game.txt 2)" -v r="$(median reference.txt 2)" 'BEGIN { printf "memory game/reference: %.2f\n", g / r }'
