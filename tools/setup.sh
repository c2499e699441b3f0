#!/bin/sh
# Installs what the build and the tests need (Debian 12 or Ubuntu), then configures and
# builds into build/. Safe to run again: it installs only what is missing.
set -eu
cd "$(dirname "$0")/.."

packages="build-essential cmake qt6-base-dev libgl-dev xvfb xauth xdotool fonts-liberation2 fonts-dejavu-core"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
