#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks what a desktop and a software centre
# read there: the menu entry, the AppStream data with its icon and menu entry, the icons in
# every size, and the manual pages.  Usage: install.sh <build dir> <program id>
set -eu
build=$1 id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop-file-validate "$share/applications/$id.desktop"
grep -qx "Icon=$id" "$share/applications/$id.desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml"
appstreamcli validate-tree --pedantic --no-net "$prefix"
# The game has no web site nor public repository: the data must point at no address.
if grep -n 'https\?://' "$share/metainfo/$id.metainfo.xml"; then echo "a web address in the AppStream data"; exit 1; fi
for size in 16 24 32 48 64 128 256; do
  file "$share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size,"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg"
for page in perekaten perekaten-launch; do
  gzip -t "$share/man/man6/$page.6.gz"
  # groff's warnings, as lintian asks for them
  [ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$share/man/man6/$page.6.gz" 2>&1 >/dev/null)" ]
done
test -x "$prefix/bin/perekaten" && test -x "$prefix/bin/perekaten-launch"
echo "install.sh: $prefix holds a valid menu entry, AppStream data, icons and manual pages"
