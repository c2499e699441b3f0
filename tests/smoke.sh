#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the program in a real X server, waits for its window, checks its title, closes it
# with Alt+F4 and expects a clean exit. The window is found by the program's process and its
# title compared byte for byte, so any locale will do.
set -eu
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c '
  "$0" & pid=$!
  i=0
  until window=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "no window"; kill $pid; exit 1; }
    sleep 0.1
  done
  title=$(xdotool getwindowname $window)
  [ "$title" = "Перекатень" ] || { echo "window $window has the title \"$title\""; kill $pid; exit 1; }
  echo "window $window: $title"
  xdotool windowfocus --sync $window key alt+F4
  i=0
  while kill -0 $pid 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "still running"; kill $pid; exit 1; }
    sleep 0.1
  done
  wait $pid
' "$1"
