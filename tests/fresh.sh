#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the README's two commands on a fresh minimal Debian (debootstrap and chroot), on a
# clone of the committed source: tools/setup.sh, then the game started under Xvfb until its
# window maps, then tools/check.sh. Then, as a player without sudo, tools/setup.sh again in a
# clone of their own: with everything installed it needs no sudo. Prints the versions used and
# how long each step took. Needs root and the Debian mirror. Not run by ctest.
#   tests/fresh.sh [SUITE, default bookworm]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
suite=${1:-bookworm}
[ "$(id -u)" -eq 0 ] || { echo "fresh.sh: needs root for debootstrap and chroot"; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap

root=$(mktemp -d /var/tmp/fresh-$suite.XXXXXX)
inside() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" != "$root" ] || echo "${p#/proc/}"
  done
}
cleanup() {
  pids=$(inside)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  i=0
  while [ -n "$(inside)" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  for m in dev/pts dev proc sys; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
  # Never remove anything while the host's /dev, /proc or /sys are still mounted inside.
  for m in dev proc sys; do mountpoint -q "$root/$m" && return; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$root" http://deb.debian.org/debian >/dev/null
chmod 755 "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q "$src" "$root/src"

chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  sh -eu -c '
  step() { echo "== $1: $(($(date +%s) - $2)) s"; }
  cd /src
  echo "== $(. /etc/os-release; echo "$PRETTY_NAME")"
  t=$(date +%s); tools/setup.sh >/tmp/setup.log 2>&1 || { tail -50 /tmp/setup.log; exit 1; }; step "tools/setup.sh" $t
  echo "== $(cmake --version | head -1), Qt $(dpkg-query -W -f="\${Version}" qt6-base-dev), $(g++ --version | head -1)"
  # X servers and D-Bus in a network namespace of their own: their abstract sockets must not
  # meet the host'"'"'s, whose displays the chroot cannot see as taken.
  unshare --net xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -eu -c "
    build/perekaten & pid=\$!
    timeout 30 xdotool search --sync --onlyvisible --name \"^Перекатень\$\" >/dev/null
    echo \"== build/perekaten: its window mapped\"
    kill \$pid"
  tools/setup-tests.sh >/dev/null # what tools/check.sh adds, while the network is there
  t=$(date +%s); unshare --net tools/check.sh >/tmp/check.log 2>&1 || { tail -80 /tmp/check.log; exit 1; }; step "tools/check.sh" $t
  grep -E "tests passed|tests failed" /tmp/check.log
  useradd -m player
  # /src belongs to root; git takes safe.directory only from the global or the system config.
  runuser -u player -- git config --global --add safe.directory "*"
  runuser -u player -- git clone -q /src /home/player/src
  t=$(date +%s); runuser -u player -- sh -c "cd /home/player/src && PATH=/usr/bin:/bin tools/setup.sh >/tmp/player.log 2>&1" \
    || { tail -30 /tmp/player.log; exit 1; }; step "tools/setup.sh as a player without sudo" $t
'
echo "fresh.sh: the README's commands pass on a fresh $suite"
