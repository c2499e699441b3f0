#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what the build and the tests need (Debian 12 or Ubuntu), then configures and
# builds into build/; its arguments go to CMake. Safe to run again: it installs only what
# is missing.
set -eu
cd "$(dirname "$0")/.."

tools/install-missing.sh build-essential cmake qt6-base-dev libgl-dev zlib1g-dev xvfb xauth xdotool \
  fonts-liberation2 fonts-dejavu-core libxcb1-dev x11-utils openbox icewm desktop-file-utils appstream file man-db \
  python3-pyatspi at-spi2-core dbus-daemon doctest-dev qt6-translations-l10n

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)"
