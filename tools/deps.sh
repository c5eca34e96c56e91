#!/usr/bin/env bash
# Installs the Debian packages that building and testing ched need, when missing.
set -euo pipefail
packages=(cmake g++ ninja-build libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libtomlplusplus-dev libncurses-dev zlib1g-dev libgit2-dev libuchardet-dev pkg-config tmux man-db groff-base clang clang-format libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
