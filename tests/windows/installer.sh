#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, in the X server this runs in (tests/wine.sh), as a player
# without administrator's rights would use it:
#  1. msiexec /i installs it quietly; installed_probe finds the program, the licence and the
#     read-mes in %LOCALAPPDATA%\Programs\Perekaten, the Start-menu shortcut starting the
#     program in %LOCALAPPDATA%\Перекатень, and the game among the installed products;
#  2. probe.exe starts the game as the shortcut does, wins a game and enters a name: the records
#     file is in the data folder;
#  3. msiexec /x removes program, shortcut and product, and leaves the records;
#  4. installed again, a later version installed over it replaces it, and the records stay;
#     removed, it leaves them too.
# The programs' clock is frozen at 1970-01-01 00:00:00 UTC while the game is played, as in
# program.sh, so the deal is always the same one.
# Usage: installer.sh <wine> <faketime> <installer.msi> <later version's installer.msi>
#                     <version> <later version> <installed_probe.exe> <probe.exe>
# with WINEPREFIX set to a prefix of this test's own.
set -eu
wine=$1 faketime=$2 msi=$3 later=$4 version=$5 laterVersion=$6 check=$7 probe=$8
: "${WINEPREFIX:?set to a Wine prefix for this test alone}"
server=$(dirname "$wine")/wineserver
export WINEDEBUG=-all
logs=$(pwd)/installer-logs
rm -rf "$logs"
mkdir "$logs"

# msiexec's exit code (which Wine gives to Linux modulo 256), its log kept for a failure.
run_msiexec() {
  what=$1
  shift
  status=0
  timeout 120 "$wine" msiexec "$@" /qn /l*v "Z:$logs/$what.log" || status=$?
  echo "msiexec $* /qn: exit code $status"
  [ "$status" -eq 0 ] || { echo "FAIL: msiexec $what; its log: $logs/$what.log"; exit 1; }
}

timeout 30 "$server" -k 2>/dev/null || true
run_msiexec install /i "Z:$msi"
timeout 60 "$wine" "Z:$check" installed "$version"

# Nothing of the prefix is left running, so the wineserver the probe starts has the frozen
# clock too (see program.sh).
timeout 30 "$server" -k 2>/dev/null || true
status=0
TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
  timeout 240 "$faketime" -m -f "1970-01-01 00:00:00" "$wine" "Z:$probe" --win || status=$?
timeout 30 "$server" -k 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "FAIL: the game was not won"; exit 1; }

run_msiexec remove /x "Z:$msi"
timeout 60 "$wine" "Z:$check" removed

run_msiexec reinstall /i "Z:$msi"
timeout 60 "$wine" "Z:$check" installed "$version"
run_msiexec upgrade /i "Z:$later"
timeout 60 "$wine" "Z:$check" installed "$laterVersion"
timeout 60 "$wine" "Z:$check" records
run_msiexec remove-later /x "Z:$later"
timeout 60 "$wine" "Z:$check" removed
