#!/bin/sh
# Builds the .deb, installs it into a fresh minimal Debian 12 (debootstrap and chroot) and
# starts it there under Xvfb as the desktop menu does: its window must map, and it must run
# in the player's data folder, which the launcher makes. Needs root and the Debian mirror;
# the first run fetches the base system (kept in build/deb-test/). Not run by ctest.
#   tests/deb.sh
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build
[ "$(id -u)" -eq 0 ] || { echo "deb.sh: needs root for debootstrap and chroot"; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap

cmake -S "$src" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target perekaten
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/perekaten_1.0_$(dpkg --print-architecture).deb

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

# Run by the player in Xvfb: the menu entry's command, from the root folder as a menu would.
cat > "$root/tmp/launch.sh" <<'EOF'
cd /
$(sed -n 's/^Exec=//p' /usr/share/applications/perekaten.desktop) &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Перекатень$') || { echo "no window"; kill $pid; exit 1; }
echo "window $window mapped"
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
    /tmp/perekaten.deb xvfb xauth xdotool desktop-file-utils >/dev/null
  desktop-file-validate /usr/share/applications/perekaten.desktop
  for size in 32x32 256x256; do test -s /usr/share/icons/hicolor/$size/apps/perekaten.png; done
  useradd -m player
  runuser -u player -- env LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24" sh -eu /tmp/launch.sh
'
echo "deb.sh: $(basename "$deb") installs and starts in a clean Debian 12"
