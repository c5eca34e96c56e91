#!/usr/bin/env bash
# One fuzz target over its seed corpus, then a fixed number of new inputs: what
# the test command runs. New inputs go to a scratch directory, never the corpus;
# an input that breaks a property is kept in the working directory.
# Usage: short_run.sh FUZZER FUZZ-DIR TARGET
set -euo pipefail
fuzzer=$1
dir=$2
target=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dict=()
[ -f "$dir/$target.dict" ] && dict=(-dict="$dir/$target.dict")
"$fuzzer" -runs=5000 -seed=1 -max_len=8192 -timeout=10 -artifact_prefix="$PWD/" "${dict[@]}" \
    "$scratch" "$dir/corpus/$target"
