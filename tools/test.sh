#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them under ctest; then builds the fuzz targets with clang and gives each a short run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCHED_SANITIZE=ON
cmake --build "$root/build/sanitize"
ctest --test-dir "$root/build/sanitize" --output-on-failure
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHED_FUZZ=ON
cmake --build "$root/build/fuzz"
ctest --test-dir "$root/build/fuzz" --output-on-failure
