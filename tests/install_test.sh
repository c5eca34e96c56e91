#!/usr/bin/env bash
# ched installed like any tool: `cmake --install` into a fresh prefix puts the
# program, its man page, its bash completion and the example settings in their places; the installed
# program runs; the man page shows with `man -l`; --help, the man page and the
# completion name the same options; the README's picture is what
# docs/make_screenshot.sh makes.
# Usage: install_test.sh BUILD-DIR SOURCE-DIR
set -u
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
ched=$prefix/bin/ched
page=$prefix/share/man/man1/ched.1
completion=$prefix/share/bash-completion/completions/ched
settings=$prefix/share/doc/ched/example/settings.toml
for f in "$ched" "$page" "$completion" "$settings"; do [ -f "$f" ] || fail "not installed: $f"; done

[ "$("$ched" --version)" == "ched 0.1.0" ] || fail "the installed ched does not run"
mkdir "$prefix/drive" && printf 'Hi\r\n' > "$prefix/drive/HI.TXT"
"$ched" run --drive "C=$prefix/drive" --name HI.TXT --keys F9 | grep -q '"status":1' || fail "the installed ched run"

shown=$(MANWIDTH=80 man -l -P cat "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO"; do
    grep -q "^$section" <<< "$shown" || fail "man -l shows no $section"
done

# The options --help lists, the man page lists and the completion offers are the same.
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
help=$( ("$ched" --help; "$ched" run --help) | options)
manual=$(sed 's/\\-/-/g' "$page" | grep -o -- '\\fB--[a-z][a-z-]*' | sed 's/\\fB//' | sort -u)
completed=$(options < "$completion")
[ "$help" == "$manual" ] || fail "--help and the man page differ: $(diff <(echo "$help") <(echo "$manual") | tr '\n' ' ')"
[ "$help" == "$completed" ] || fail "--help and the completion differ: $(diff <(echo "$help") <(echo "$completed") | tr '\n' ' ')"

bash "$source/docs/make_screenshot.sh" "$ched" "$prefix/screenshot.svg"
cmp -s "$prefix/screenshot.svg" "$source/docs/screenshot.svg" || fail "docs/screenshot.svg is not what docs/make_screenshot.sh makes"
grep -q '(docs/screenshot.svg)' "$source/README.md" || fail "the README does not show docs/screenshot.svg"

exit $failed
