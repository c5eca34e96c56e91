#!/usr/bin/env python3
"""Counts the instructions `ched FILE` (and nano beside it) spends per byte of
the file to show its first screen: each editor runs under callgrind in an 80 x 25
pseudo-terminal, opens a one-line file and a large one, shows the first line
and quits; the difference of the two counts over the difference of the sizes
is the cost of each byte the file adds.

    python3 bench/open_instructions.py --ched build/release/ched [--size 50000] [--editors ched,nano]
"""
import argparse, os, re, shutil, tempfile

from terminal_bench import Run, editors, prose, shows_first_line


def instructions(editor, path, work):
    """The instructions one run executes, from opening the file to exiting."""
    out = os.path.join(work, "callgrind.out")
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + [a.replace("{file}", path) for a in editor["cmd"]]
    with open(path) as f:
        text = f.read()
    run = Run(cmd, work)
    run.read_until_quiet(cap=120, until=shows_first_line(text))
    for key in editor["quit"][:-1]:
        run.send(key)
    run.quit(editor["quit"][-1])
    with open(out) as f:
        return int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ched", required=True)
    parser.add_argument("--size", type=int, default=50000)
    parser.add_argument("--editors", default="ched,nano")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="open-instructions-")
    texts = {"small": "one short line\n", "large": prose(args.size)}
    paths = {}
    for kind, text in texts.items():
        paths[kind] = os.path.join(work, kind + ".txt")
        with open(paths[kind], "w") as f:
            f.write(text)
    added = len(texts["large"]) - len(texts["small"])
    for name in args.editors.split(","):
        editor = editors(os.path.abspath(args.ched))[name]
        if shutil.which(editor["cmd"][0]) is None:
            continue
        small, large = (instructions(editor, paths[kind], work) for kind in ("small", "large"))
        print("%-6s %12d instructions (one line), %12d (%d bytes): %.1f per byte"
              % (name, small, large, len(texts["large"]), (large - small) / added))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
