#!/usr/bin/env bash
# Makes the README's picture with `ched run --screenshot`: ched editing
# docs/example/NOTES.TXT, three lines marked as a block, a word being typed.
# Usage: make_screenshot.sh PATH-TO-CHED [OUTPUT] (default docs/screenshot.svg)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$1" run --drive "C=$here/example" --name NOTES.TXT --option-word 0x1700 \
    --keys 'Esc Down*2 Alt-L Down*2 Alt-L Down*3 End " Pay the bill."' \
    --screenshot "${2:-$here/screenshot.svg}" > /dev/null
