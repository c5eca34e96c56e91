#!/usr/bin/env python3
"""Fails when the editor's rooms move bytes of the editor's data around the text image.

Usage: check_copies.py SRC ROOM...  (the rooms of the editor program)

Every copy, fill or write of many bytes into the editor's data goes through the
text image's operations (editor/text_image.cpp), which tell the data watch of
each. Elsewhere in the rooms named, a memcpy, memmove or memset is a fault, and
so is a standard copy or fill whose statement reaches the data through at().
"""
import pathlib
import re
import sys

OPERATIONS = pathlib.Path("editor/text_image.cpp")
RAW = re.compile(r"\b(memcpy|memmove|memset)\s*\(")
ALGORITHM = re.compile(r"\b(copy|copy_n|copy_backward|fill|fill_n|move|move_backward)\s*\(")
COMMENT = re.compile(r"//.*?$|/\*.*?\*/", re.MULTILINE | re.DOTALL)


def statements(text: str):
    """Each statement with the line it starts on, comments left out."""
    line = 1
    for statement in re.split(r"(?<=[;{}])", COMMENT.sub("", text)):
        yield line + statement[: len(statement) - len(statement.lstrip())].count("\n"), statement
        line += statement.count("\n")


def faults_in(path: pathlib.Path, shown: pathlib.Path) -> list[str]:
    faults = []
    for line, statement in statements(path.read_text()):
        if RAW.search(statement):
            faults.append(f"{shown}:{line}: a raw {RAW.search(statement).group(1)}; use the text image's operations")
        elif ALGORITHM.search(statement) and "at(" in statement:
            faults.append(f"{shown}:{line}: a copy into the editor's data; use the text image's operations")
    return faults


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    faults = []
    for room in sys.argv[2:]:
        for path in sorted((src / room).glob("*.[ch]*")):
            shown = path.relative_to(src)
            if shown != OPERATIONS:
                faults += faults_in(path, shown)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
