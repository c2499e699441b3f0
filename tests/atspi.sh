#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs tests/atspi.py against the program in its own X server and D-Bus session, so the
# accessibility bus it reads is the program's alone.
#   atspi.sh path/to/perekaten path/to/atspi_game
set -eu
# -noreset: an X server that resets when its last client leaves (the accessibility library's
# brief look at the display, here) drops a client that is still connecting: the game.
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi.py" "$1" "$2"
