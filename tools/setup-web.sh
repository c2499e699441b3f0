#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets up and builds the web page in build-web/: Emscripten, the windows' font, and Chromium
# and doctest for its tests, from Debian; zlib's source from Debian's archive (the browser has
# no zlib to link with); then the build with emcmake. Arguments go to CMake.
set -eu
cd "$(dirname "$0")/.."
tools/install-missing.sh emscripten chromium dpkg-dev doctest-dev fonts-liberation2
export NODE_PATH=/usr/share/nodejs # Emscripten's JavaScript helpers
zlib=build-web/zlib
if [ ! -f "$zlib/crc32.c" ]; then
  # Debian's source package, checked against the archive's signature by apt; the system's
  # own list of sources is left as it is.
  apt=$(mktemp -d)
  trap 'rm -rf "$apt"' EXIT
  mkdir -p "$apt/sources" "$apt/lists/partial" build-web
  cat > "$apt/sources/debian.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt/sources -o Dir::State::Lists=$apt/lists -o Debug::NoLocking=1"
  # shellcheck disable=SC2086
  apt-get $options update -qq 2>/dev/null
  # shellcheck disable=SC2086
  (cd "$apt" && apt-get $options source --download-only -qq zlib 2>/dev/null)
  rm -rf "$zlib" && mkdir -p "$zlib"
  tar -xf "$apt"/zlib_*.orig.tar.* -C "$zlib" --strip-components=1
fi
# Optimised and without debugging information: what a first visit downloads.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPEREKATEN_ZLIB_SOURCE="$PWD/$zlib" "$@" >/dev/null
cmake --build build-web -j"$(nproc)"
