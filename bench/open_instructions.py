#!/usr/bin/env python3
"""Counts the instructions `ched FILE` (and nano beside it) spends per byte of
the file to show its first screen: each editor runs under callgrind in an 80 x 25
pseudo-terminal, opens a one-line file and a large one, shows the first line
and quits; the difference of the two counts over the difference of the sizes
is the cost of each byte the file adds.

    python3 bench/open_instructions.py --ched build/release/ched [--size 50000] [--sizes 1000,10000,30000]
        [--editors ched,nano] [--baseline OTHER_CHED]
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
    parser.add_argument("--sizes", default="1000,10000,30000", help="more sizes to count, besides --size")
    parser.add_argument("--baseline", help="another build of ched to count beside it, as ched-base")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="open-instructions-")
    sizes = [int(n) for n in args.sizes.split(",") if n] + [args.size]
    texts = {"small": "one short line\n", **{size: prose(size) for size in sizes}}
    paths = {}
    for kind, text in texts.items():
        paths[kind] = os.path.join(work, "%s.txt" % kind)
        with open(paths[kind], "w") as f:
            f.write(text)
    known = editors(os.path.abspath(args.ched))
    if args.baseline:
        known["ched-base"] = editors(os.path.abspath(args.baseline))["ched"]
    for name in args.editors.split(",") + (["ched-base"] if args.baseline else []):
        editor = known[name]
        if shutil.which(editor["cmd"][0]) is None:
            continue
        small = instructions(editor, paths["small"], work)
        print("%-9s %12d instructions (one line)" % (name, small))
        for size in sizes:
            large = instructions(editor, paths[size], work)
            print("%-9s %12d instructions (%d bytes): %.1f per byte"
                  % (name, large, len(texts[size]), (large - small) / (len(texts[size]) - len(texts["small"]))))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
