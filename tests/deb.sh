#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb, installs it into a fresh minimal Debian 12 (debootstrap and chroot) and
# starts it there under Xvfb as the desktop menu does: its window must map with the class the
# menu entry names, and it must run in the player's data folder, which the launcher makes.
# Lintian, pedantic, must find nothing at all in the package, and the installed menu entry and
# AppStream data must validate. The package is built in a folder of its own, deb/ in the build
# folder, with Debian's compiler and linker flags (PEREKATEN_DEBIAN_FLAGS); the build folder
# itself is left as it is. Needs root and the Debian mirror; the first run fetches the base
# system (kept in deb-test/ in the build folder). Not run by ctest.
#   tests/deb.sh [build dir, default build/]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build}")
[ "$(id -u)" -eq 0 ] || { echo "deb.sh: needs root for debootstrap and chroot"; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
command -v lintian >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq lintian
id=org.perekaten.perekaten

package=$build/deb
cmake -S "$src" -B "$package" -DPEREKATEN_DEBIAN_FLAGS=ON >/dev/null
cmake --build "$package" -j"$(nproc)" --target perekaten docs
(cd "$package" && cpack -G DEB >/dev/null)
deb=$package/perekaten_1.0_$(dpkg --print-architecture).deb
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
echo "lintian: nothing to say about $(basename "$deb")"

base=$build/deb-test/bookworm-minbase.tar
if [ ! -f "$base" ]; then
  mkdir -p "$build/deb-test"
  fresh=$(mktemp -d "$build/deb-test/base.XXXXXX")
  debootstrap --variant=minbase bookworm "$fresh" http://deb.debian.org/debian
  tar -C "$fresh" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf --one-file-system "$fresh"
fi

root=$(mktemp -d)
# The processes running in the new system.
inside() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" != "$root" ] || echo "${p#/proc/}"
  done
}
cleanup() {
  # They hold its mounts; Xvfb outlives xvfb-run for a moment.
  pids=$(inside)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  i=0
  while [ -n "$(inside)" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  for m in dev proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
  # Never remove anything while the host's /dev or /proc are still mounted inside.
  if ! mountpoint -q "$root/dev" && ! mountpoint -q "$root/proc"; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
chmod 755 "$root" # the root folder, open to the player (mktemp made it private)
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/perekaten.deb"
export id

# Run by the player in Xvfb: the menu entry's command, from the root folder as a menu would.
cat > "$root/tmp/launch.sh" <<'EOF'
cd /
entry=/usr/share/applications/$id.desktop
$(sed -n 's/^Exec=//p' "$entry") &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Перекатень$') || { echo "no window"; kill $pid; exit 1; }
echo "window $window mapped"
# The desktop finds the menu entry, and its icon, by the window's class.
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
[ "$class" = "$(sed -n 's/^StartupWMClass=//p' "$entry")" ] || { echo "window class $class"; kill $pid; exit 1; }
echo "window class $class"
dir=$HOME/.local/share/perekaten
cwd=$(readlink /proc/$pid/cwd)
[ "$cwd" = "$dir" ] || { echo "runs in $cwd, not in $dir"; kill $pid; exit 1; }
echo "runs in $cwd"
xdotool windowfocus --sync "$window" key alt+F4
wait $pid
EOF
chroot "$root" sh -eu -c '
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    /tmp/perekaten.deb xvfb xauth xdotool x11-utils desktop-file-utils appstream man-db >/dev/null
  desktop-file-validate /usr/share/applications/$id.desktop
  appstreamcli validate --pedantic --no-net /usr/share/metainfo/$id.metainfo.xml
  for size in 16 24 32 48 64 128 256; do test -s /usr/share/icons/hicolor/${size}x$size/apps/$id.png; done
  test -s /usr/share/icons/hicolor/scalable/apps/$id.svg
  for page in perekaten perekaten-launch; do man -w $page >/dev/null; done
  useradd -m player
  # The PATH a login gives the player: the games are in /usr/games.
  runuser -u player -- env LANG=C.UTF-8 id=$id "$(sed -n "s/^ENV_PATH[[:space:]]*//p" /etc/login.defs)" xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -eu /tmp/launch.sh
'
echo "deb.sh: $(basename "$deb") installs and starts in a clean Debian 12"
