#!/usr/bin/env bash
# Builds and runs the benchmarks: the editor's own speed (Google Benchmark, an
# -O2 build; arguments go to it), then `ched FILE` in an 80 x 25 pseudo-terminal
# beside nano, vim and micro where they are installed (the size-optimised ched
# that tools/run.sh builds), in one table with medians and spreads, and the
# instructions to the first screen by file size (callgrind, where valgrind is
# installed); then the heavy work beside nano (bench/session_bench.py: files of
# 1 and 10 MB, long sessions, keys at a human pace); last, one table of ched's
# figures beside nano's from all of them.
# CHED_BASELINE=PATH measures another ched build beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh" >&2
# The editors measured beside ched, and valgrind for the instruction counts.
for tool in nano valgrind; do
  command -v "$tool" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$tool" >&2
done
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target ched_bench >&2
results=$root/build/bench/results
mkdir -p "$results"
rm -f "$results"/*.json
"$root/build/bench/ched_bench" --benchmark_out="$results/google.json" --benchmark_out_format=json "$@"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$root/build/release" --target ched >&2
python3 "$root/bench/terminal_bench.py" --ched "$root/build/release/ched" --json "$results/terminal.json" \
  ${CHED_BASELINE:+--baseline "$CHED_BASELINE"}
python3 "$root/bench/session_bench.py" --ched "$root/build/release/ched" --json "$results/session.json" \
  ${CHED_BASELINE:+--baseline "$CHED_BASELINE"}
if command -v valgrind >/dev/null; then
  python3 "$root/bench/open_instructions.py" --ched "$root/build/release/ched" --json "$results/instructions.json" \
    ${CHED_BASELINE:+--baseline "$CHED_BASELINE"}
fi
python3 "$root/bench/summary.py" --terminal "$results/terminal.json" --instructions "$results/instructions.json" \
  --google "$results/google.json" --session "$results/session.json"
