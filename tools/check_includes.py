#!/usr/bin/env python3
"""Fails when a file of src/ includes a header from a room above its own.

Usage: check_includes.py SRC ROOM...  (the rooms bottom first, as CMakeLists.txt lists them)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    rank = {room: i for i, room in enumerate(sys.argv[2:])}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        room = path.relative_to(src).parts[0]
        if room not in rank:
            faults.append(f"{path}: room {room} is not in the list")
            continue
        for target in INCLUDE.findall(path.read_text()):
            if rank.get(target, len(rank)) > rank[room]:
                faults.append(f"{path}: {room} includes from {target}, which is above it")
    print("\n".join(faults) or f"every include of {len(rank)} rooms points down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
