#!/usr/bin/env bash
# Runs one fuzz target for a while: tools/fuzz.sh TARGET SECONDS [libFuzzer options]
# TARGET is session, startup, key_decoder or text. The corpus grows in
# build/fuzz/corpus/TARGET (seeded from fuzz/corpus/TARGET); an input that
# breaks a property is saved in build/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: tools/fuzz.sh TARGET SECONDS}
seconds=${2:?usage: tools/fuzz.sh TARGET SECONDS}
shift 2
[ -d "$root/fuzz/corpus/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
bash "$root/tools/deps.sh" >&2
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHED_FUZZ=ON >/dev/null
cmake --build "$root/build/fuzz" --target "${target}_fuzz" >&2
corpus=$root/build/fuzz/corpus/$target
mkdir -p "$corpus" "$root/build/fuzz/findings"
cp -n "$root/fuzz/corpus/$target/"* "$corpus/"
dict=()
[ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
exec "$root/build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$root/build/fuzz/findings/" "${dict[@]}" "$@" "$corpus"
