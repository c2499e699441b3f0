#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test program on Qt's X11 platform in a fresh X server under a real window manager:
# starts the manager, waits until it manages the screen, runs the test, stops the manager.
# What the manager printed is shown when the test fails.
# Usage: wm.sh WINDOW-MANAGER TEST-PROGRAM [ARGUMENTS...]
set -eu
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c '
  log=$(mktemp)
  "$0" >"$log" 2>&1 & wm=$!
  i=0
  until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; do
    i=$((i + 1))
    if [ $i -ge 100 ] || ! kill -0 $wm 2>/dev/null; then
      echo "$0 does not start:"; cat "$log"; rm -f "$log"; kill $wm 2>/dev/null; exit 1
    fi
    sleep 0.1
  done
  status=0
  QT_QPA_PLATFORM=xcb "$@" || status=$?
  kill -0 $wm 2>/dev/null || echo "$0 ended during the test"
  [ $status -eq 0 ] || { echo "--- $0 said:"; cat "$log"; }
  kill $wm 2>/dev/null || true
  wait $wm 2>/dev/null || true
  rm -f "$log"
  exit $status
' "$@"
