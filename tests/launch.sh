#!/bin/sh
# SPDX-License-Identifier: MIT
# The desktop launcher: it runs the game in the player's private data folder with its
# arguments, ignores a relative XDG_DATA_HOME, and tells in a window why it cannot start.
#   launch.sh LAUNCHER
set -u
launcher=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir "$t/bin" "$t/fake"
cp "$launcher" "$t/bin/perekaten-launch"
# The game beside it tells where it runs and with what.
printf '#!/bin/sh\necho "$PWD|$*" > "%s/ran"\n' "$t" > "$t/bin/perekaten"
# The message windows a desktop may have, faked: each notes what it was asked to show. In
# fake-x only xmessage, which shows no UTF-8.
mkdir "$t/fake-x"
for tool in zenity kdialog xmessage; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/shown"\n' "$tool" "$t" > "$t/fake/$tool"
done
cp "$t/fake/xmessage" "$t/fake-x/xmessage"
chmod +x "$t/bin/perekaten-launch" "$t/bin/perekaten" "$t/fake/"* "$t/fake-x/"*
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }
# The message windows in $fake, the system's tools after them.
fake=$t/fake
run() { rm -f "$t/ran" "$t/shown"; env -i PATH="$fake:/usr/bin:/bin" "$@" "$t/bin/perekaten-launch" "a b" c 2>/dev/null; }

mkdir "$t/home"
run HOME="$t/home"
check "runs in ~/.local/share/perekaten with its arguments" \
  '[ "$(cat "$t/ran")" = "$t/home/.local/share/perekaten|a b c" ]'
check "the folder is private" '[ "$(stat -c %a "$t/home/.local/share/perekaten")" = 700 ]'

run HOME="$t/home" XDG_DATA_HOME=relative
check "a relative XDG_DATA_HOME is ignored" '[ "$(cat "$t/ran")" = "$t/home/.local/share/perekaten|a b c" ]'

run HOME="$t/home" XDG_DATA_HOME="$t/data"
check "an absolute XDG_DATA_HOME is used" '[ "$(cat "$t/ran")" = "$t/data/perekaten|a b c" ]'

run
check "without HOME it does not start the game" '[ ! -e "$t/ran" ]'
check "without HOME it says why in a window" 'grep -q "^zenity --error .*HOME" "$t/shown"'

touch "$t/file"
run HOME="$t/file"
check "a folder it cannot make is named in a window" 'grep -q "$t/file/.local/share/perekaten" "$t/shown" && [ ! -e "$t/ran" ]'

# Where only xmessage is there, it is told in English, in ASCII: a Cyrillic folder name too.
fake=$t/fake-x
run
check "without HOME xmessage says why in English" \
  'grep -qx "xmessage -title Perekaten -center Perekaten: cannot make the folder for the best times: HOME is not set" "$t/shown"'
mkdir "$t/Ёлка" && touch "$t/Ёлка/file"
run HOME="$t/Ёлка/file"
check "xmessage gets ASCII alone" \
  'grep -qF "Perekaten: cannot make the folder for the best times $t/????????/file/.local/share/perekaten" "$t/shown" &&
   ! LC_ALL=C grep -q "[^ -~]" "$t/shown" && [ ! -e "$t/ran" ]'
exit $failed
