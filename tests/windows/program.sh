#!/bin/sh
# SPDX-License-Identifier: MIT
# The shipped Windows program, played from outside under Wine in the X server this runs in
# (tests/wine.sh, which made the prefix with the real clock): probe.exe starts it, deals with
# F2, turns a ring and leaves by the menu.
# The programs' clock is frozen at 1970-01-01 00:00:00 UTC by libfaketime, so the deal is
# the one from calendar time 0.
# Usage: program.sh <wine> <faketime> <probe.exe> <perekaten.exe>, with WINEPREFIX set to a
# prefix of this test's own; the game runs in the folder "program" of the current one.
set -eu
wine=$1 faketime=$2 probe=$3 game=$4
: "${WINEPREFIX:?set to a Wine prefix for this test alone}"
server=$(dirname "$wine")/wineserver
export WINEDEBUG=-all

# Nothing of the prefix is left running, so the wineserver the probe starts has the frozen clock too.
timeout 30 "$server" -k 2>/dev/null || true

run=$(pwd)/program # the records file would be written here
rm -rf "$run"
mkdir "$run"

# The monotonic clock keeps running: Wine's waits and timers count on it. File times stay
# true, or Wine would find its prefix out of date and rebuild it. With the clock at 0 Wine
# cannot give a Unix path its drive letter (its list of drives is read again only once the
# time differs from that of the last reading, 0 at first), so the paths are given on Z:,
# where a prefix has the root.
status=0
TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
  timeout 120 "$faketime" -m -f "1970-01-01 00:00:00" "$wine" "Z:$probe" "Z:$game" "Z:$run" || status=$?
timeout 30 "$server" -k 2>/dev/null || true
exit $status
