#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every check, stopping at the first failure: the tests of the normal build in build/,
# then, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/,
# the same tests and a short run of each fuzz target in fuzz/. Both builds, by gcc and by
# clang, take compiler warnings as errors.
set -eu
cd "$(dirname "$0")/.."

tools/setup.sh -DPEREKATEN_WERROR=ON
ctest --test-dir build --output-on-failure

tools/install-missing.sh clang libclang-rt-dev
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPEREKATEN_FUZZ=ON -DPEREKATEN_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure
