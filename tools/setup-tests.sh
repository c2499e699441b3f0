#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what the checks need beyond tools/setup.sh: clang with its sanitizer and fuzzer
# runtimes, and the MinGW-w64 cross compiler, Wine, libfaketime, and wixl and msitools (the installer)
# for the Windows program.
set -eu
cd "$(dirname "$0")/.."
tools/install-missing.sh clang libclang-rt-dev \
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 faketime msitools wixl
