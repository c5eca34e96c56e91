#!/usr/bin/env python3
"""Fails when a file of the project still holds the markers of a merge left
half done (a line starting with seven <, = or > signs and what follows them).

Usage: check_merge_markers.py ROOT
"""
import pathlib
import re
import sys

MARKER = re.compile(r"^(<{7} |={7}$|>{7} )", re.MULTILINE)
SKIPPED = {"build", ".git"}
TEXT = {".cpp", ".h", ".md", ".py", ".sh", ".txt", ".toml", ".1", ".cmake", ".json", ".dict"}


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(root.rglob("*")):
        if SKIPPED & set(path.relative_to(root).parts) or not path.is_file():
            continue
        if path.suffix not in TEXT and path.name != "CMakeLists.txt":
            continue
        text = path.read_text(errors="replace")
        for match in MARKER.finditer(text):
            faults.append("%s:%d: a merge left half done" % (path.relative_to(root), text.count("\n", 0, match.start()) + 1))
    print("\n".join(faults) or "no merge markers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
