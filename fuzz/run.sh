#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a fuzz target on a scratch copy of its corpus, so that the committed corpus does not
# grow: fuzz/run.sh TARGET CORPUS [libFuzzer options...]
set -eu
target=$1 corpus=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$corpus"/* "$scratch"/
"$target" -timeout=10 -artifact_prefix="$PWD/" -print_final_stats=1 "$@" "$scratch"
