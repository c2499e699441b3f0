#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the program in a real X server as the desktop menu does: through its launcher, from a
# scratch home, with a startup ID from the desktop. Waits for its window, checks its title,
# that the game runs in the player's data folder and that it tells the desktop its start is
# over; then closes it with Alt+F4 and expects a clean exit. The window is found by the
# program's process and its title compared byte for byte, so any locale will do.
#   smoke.sh PROGRAM LAUNCHER STARTUP-WATCH
set -eu
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c '
  program=$1 launcher=$2 watch=$3
  t=$(mktemp -d)
  trap "rm -rf $t" EXIT
  mkdir "$t/bin" "$t/home"
  cp "$launcher" "$t/bin/perekaten-launch"
  ln -s "$(realpath "$program")" "$t/bin/perekaten"
  id=smoke-$$_TIME0
  mkfifo "$t/heard"
  timeout 30 "$watch" "$id" > "$t/heard" & watcher=$!
  exec 3< "$t/heard"
  read -r listening <&3

  HOME=$t/home DESKTOP_STARTUP_ID=$id "$t/bin/perekaten-launch" & pid=$!
  i=0
  until window=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "no window"; kill $pid; exit 1; }
    sleep 0.1
  done
  title=$(xdotool getwindowname $window)
  [ "$title" = "Перекатень" ] || { echo "window $window has the title \"$title\""; kill $pid; exit 1; }
  echo "window $window: $title"
  cwd=$(readlink /proc/$pid/cwd)
  [ "$cwd" = "$t/home/.local/share/perekaten" ] || { echo "runs in $cwd"; kill $pid; exit 1; }

  # The desktop hears that the start is over.
  messages=$(cat <&3)
  wait $watcher || { echo "no end of the startup $id; heard: $messages"; kill $pid; exit 1; }
  echo "startup notification: $messages"

  xdotool windowfocus --sync $window key alt+F4
  i=0
  while kill -0 $pid 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "still running"; kill $pid; exit 1; }
    sleep 0.1
  done
  wait $pid
' smoke.sh "$@"
