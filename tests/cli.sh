#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the program with -h, --help, -v and --version where no display exists: each must print its
# text and exit 0 without trying to open a window. Usage: cli.sh program version
set -eu
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
program=$1 version=$2
fail() { echo "$*"; exit 1; }

# option... then the lines the output must hold
check() {
  args=$1; shift
  # shellcheck disable=SC2086
  out=$("$program" $args 2>&1) || fail "$args: exit status $?: $out"
  for line in "$@"; do
    printf '%s\n' "$out" | grep -qxF -- "$line" || fail "$args: no line \"$line\" in: $out"
  done
}

for option in --version -v "-reverse --version" "-reverse -v"; do
  check "$option" "Перекатень $version"
  [ "$("$program" $option 2>/dev/null | wc -l)" -eq 1 ] || fail "$option prints more than one line"
done
for option in --help -h; do
  check $option "Перекатень $version" \
    "Usage: perekaten [-h | --help | -v | --version]" \
    "It takes no other options; any other argument is ignored." \
    "Best times are kept in the file vurma.rek in the current folder."
done
[ "$("$program" -h)" = "$("$program" --help)" ] || fail "-h and --help answer differently"
echo "-h, --help, -v and --version answered without a display"
