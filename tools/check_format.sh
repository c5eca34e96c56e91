#!/usr/bin/env bash
# Fails when a C++ file of the source, the tests, the fuzz targets or the
# benchmarks is not as clang-format (with .clang-format) would write it.
# Usage: check_format.sh [ROOT]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
mapfile -t files < <(find src tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) | sort)
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if clang-format --dry-run --Werror "${files[@]}" 2> "$report"; then
    echo "${#files[@]} files as clang-format writes them"
    exit 0
fi
grep -o '^[^:]*:[0-9]*' "$report" | sort -u | head -20
echo "not as clang-format writes them: run clang-format -i on the files above"
exit 1
