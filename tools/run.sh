#!/usr/bin/env bash
# Builds ched (optimised for size: a lighter process for an interactive editor)
# and runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh" >&2
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$root/build/release" --target ched >&2
exec "$root/build/release/ched" "$@"
