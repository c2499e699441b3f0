#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Windows installer from perekaten.wxs with wixl and msibuild (msitools).
# Usage: msi.sh <output.msi> <perekaten.wxs> <version> <product code> <upgrade code>
#               <perekaten.exe> <folder of the licence and read-mes> <icon>
#
# The installer's texts are Russian, so its tables are stored in Windows-1251. wixl 0.101 has
# no setting for that: it converts the strings to the code page of WINDOWS_LANGUAGE but marks
# the database "the system's code page" (0), which a Windows in another language would read
# wrongly, and it writes the summary (subject, author) in UTF-8 under the mark 1251. So the
# database is marked 1251 afterwards, and the summary's texts converted to it.
set -eu
out=$1 wxs=$2 version=$3 product=$4 upgrade=$5 program=$6 texts=$7 icon=$8

# wixl takes a file's source only relative to the folder it runs in: the files are gathered in one.
work=$out.files
rm -rf "$work"
mkdir "$work"
cp "$program" "$texts/LICENSE.txt" "$texts/readme-ru.txt" "$texts/readme-en.txt" "$icon" "$work/"
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"

export WINDOWS_LANGUAGE=ru
(cd "$work" && wixl -a x64 -D "Version=$version" -D "ProductCode=$product" -D "UpgradeCode=$upgrade" \
  -D "Program=$(basename "$program")" -D Texts=. -D "Icon=$(basename "$icon")" -o installer.msi "$wxs")
summary() { msiinfo suminfo "$work/installer.msi" | sed -n "s/^$1: //p" | iconv -f UTF-8 -t CP1251; }
(cd "$work" && msibuild installer.msi -i _ForceCodepage.idt -s "$(summary Subject)" "$(summary Author)")
mv "$work/installer.msi" "$out"
rm -rf "$work"
