#!/usr/bin/env python3
"""Fails when a file of src/ includes a header from a room its own room may not
use, when a room lists a room it does not use, or when a room grows past 12 %
of the source's lines.

Usage: check_includes.py SRC "ROOM: USED..."...  (bottom first, as CHED_ROOMS of CMakeLists.txt lists them)

Each argument names a room and the rooms it uses. A room may list only rooms
named before it, so uses never run in a loop; every file of SRC must be in a room.
"""
import pathlib
import re
import sys

ROOM_SHARE = 0.12  # of the source's lines, at most, in one room
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def read_rooms(entries: list[str]) -> tuple[dict[str, set[str]], list[str]]:
    """The rooms with the rooms each may use, and the faults of the list itself."""
    uses: dict[str, set[str]] = {}
    faults = []
    for entry in entries:
        room, _, used = entry.partition(":")
        room = room.strip()
        uses[room] = set(used.split())
        for other in sorted(uses[room] - uses.keys()):
            faults.append(f"room {room} may use {other}, which is not named before it")
    return uses, faults


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    uses, faults = read_rooms(sys.argv[2:])
    used: dict[str, set[str]] = {room: set() for room in uses}
    lines: dict[str, int] = {room: 0 for room in uses}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        room = path.relative_to(src).parts[0]
        if room not in uses:
            faults.append(f"{path}: room {room} is not in the list")
            continue
        text = path.read_text()
        lines[room] += len(text.splitlines())
        for target in INCLUDE.findall(text):
            if target != room and target not in uses[room]:
                faults.append(f"{path}: {room} includes from {target}, which it may not use")
            used[room].add(target)
    for room in uses:
        for other in sorted(uses[room] - used[room]):
            faults.append(f"room {room} lists {other}, which none of its files uses")
    total = sum(lines.values())
    for room, count in lines.items():
        if count > ROOM_SHARE * total:
            faults.append(f"room {room} holds {count} of the source's {total} lines, more than {ROOM_SHARE:.0%}")
    print("\n".join(faults) or f"every include of {len(uses)} rooms points to a room it may use")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
