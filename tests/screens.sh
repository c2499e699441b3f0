#!/bin/sh
# SPDX-License-Identifier: MIT
# Saves each screen of the program as PNG files, from a Linux build on Qt's offscreen platform,
# from a Windows build under Wine in an X server of its own, and from the web build in
# headless Chromium, to set one beside the other.
#   tests/screens.sh BUILD OUT [DPI]  e.g. tests/screens.sh build /tmp/linux
#                                          tests/screens.sh build-win /tmp/windows
#                                          tests/screens.sh build-win /tmp/windows-150 144
#                                          tests/screens.sh build-web /tmp/web [2x | phone]
# DPI, for the Windows build: the screen's dots per inch (96 at 100 %), on a screen large
# enough for the windows at that scale; for the web build, a screen with two device pixels to
# the page's pixel, or a phone's.
# Needs netpbm (bmptopnm, pnmtopng); the Windows run makes a Wine prefix in BUILD/screens-wine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
cmake --build "$build" --target screens >/dev/null
# The records file the won game writes goes to a folder of its own.
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cd "$run"
if [ -f "$build/tests/screens.js" ]; then
  # The page writes PNG files itself.
  WEB_DEVICE="${3:-}" python3 "$here/web/run.py" "$build" tests/screens.js "$out"
  ls "$out"
  exit 0
elif [ -f "$build/tests/screens.exe" ]; then
  export WINEPREFIX="$build/screens-wine" WINE_SCREEN=2048x1536 WINE_DPI="${3:-96}"
  timeout 120 "$here/wine.sh" /usr/lib/wine/wine64 "$build/tests/screens.exe" "Z:$out"
else
  QT_QPA_PLATFORM=offscreen timeout 60 "$build/tests/screens" "$out" 2>/dev/null
fi
cd "$out"
for bmp in *.bmp; do
  bmptopnm "$bmp" 2>/dev/null | pnmtopng > "${bmp%.bmp}.png"
  rm "$bmp"
done
ls "$out"
