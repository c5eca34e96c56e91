#!/usr/bin/env bash
# Builds and runs the benchmarks: the editor's own speed (Google Benchmark, an
# -O2 build; arguments go to it), then `ched FILE` in an 80 x 25 pseudo-terminal
# beside nano, vim and micro where they are installed (the size-optimised ched
# that tools/run.sh builds), in one table with medians and spreads, and the
# instructions to the first screen by file size (callgrind, where valgrind is
# installed); CHED_BASELINE=PATH measures another ched build beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh" >&2
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target ched_bench >&2
"$root/build/bench/ched_bench" "$@"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$root/build/release" --target ched >&2
python3 "$root/bench/terminal_bench.py" --ched "$root/build/release/ched" ${CHED_BASELINE:+--baseline "$CHED_BASELINE"}
if command -v valgrind >/dev/null; then
  python3 "$root/bench/open_instructions.py" --ched "$root/build/release/ched" ${CHED_BASELINE:+--baseline "$CHED_BASELINE"}
fi
