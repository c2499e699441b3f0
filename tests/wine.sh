#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command (a Windows program under Wine, say) in a virtual X server of its own, with
# the Wine prefix $WINEPREFIX made ready on first use: Wine's own fonts, which the title bars
# need, and windows that Wine frames itself instead of handing them to a window manager. There
# is none on the virtual display, and Wine would wait a second for it at every window hidden.
#   WINEPREFIX=... tests/wine.sh /usr/lib/wine/wine64 program.exe [ARGS...]
# $WINE names the Wine that makes the prefix (by default /usr/lib/wine/wine64); $WINE_SCREEN
# the virtual screen's size (by default 1024x768); $WINE_DPI, if set, the screen's dots per inch.
set -eu
: "${WINEPREFIX:?set to a Wine prefix for this run alone}"
wine=${WINE:-/usr/lib/wine/wine64}
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/.ready" ]; then
  # Now and then a fresh prefix's first start fails at once ("could not load kernel32.dll"):
  # the half-made prefix goes, and it is made again.
  for attempt in 1 2 3; do
    if timeout 120 "$wine" wineboot -i; then break; fi
    [ "$attempt" -lt 3 ] || exit 1
    timeout 30 "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  done
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  for key in Managed Decorated; do
    timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v $key /t REG_SZ /d N /f >/dev/null
  done
  # The prefix's processes end here, so the next start has the virtual display.
  timeout 60 "$(dirname "$wine")/wineserver" -w
  touch "$WINEPREFIX/.ready"
fi
if [ -n "${WINE_DPI:-}" ]; then # the screen's dots per inch (96 at 100 %)
  timeout 60 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$WINE_DPI" /f >/dev/null
  timeout 60 "$(dirname "$wine")/wineserver" -w
fi
exec xvfb-run -a -s "-screen 0 ${WINE_SCREEN:-1024x768}x24 -noreset" "$@"
