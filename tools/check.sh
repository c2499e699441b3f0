#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every check, stopping at the first failure: the tests of the normal build in build/;
# then, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/,
# the same tests and a short run of each fuzz target in fuzz/; then the Windows program,
# cross-built with MinGW-w64 in build-win/, and its tests under Wine; then the web page,
# built with Emscripten in build-web/, and its tests in headless Chromium. Every build takes
# compiler warnings as errors.
set -eu
cd "$(dirname "$0")/.."

tools/setup.sh -DPEREKATEN_WERROR=ON
ctest --test-dir build --output-on-failure

tools/setup-tests.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPEREKATEN_FUZZ=ON -DPEREKATEN_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64.cmake -DPEREKATEN_WERROR=ON
cmake --build build-win -j"$(nproc)"
ctest --test-dir build-win --output-on-failure

tools/setup-web.sh -DPEREKATEN_WERROR=ON
ctest --test-dir build-web --output-on-failure
