#!/usr/bin/env python3
"""Counts the instructions `ched FILE` (and nano beside it) spends, under
callgrind in an 80 x 25 pseudo-terminal: to show the first screen of a file,
per byte the file adds (a one-line file against larger ones: the difference
of the counts over the difference of the sizes), and per key (typing into an
empty file, at a line's end and in mid-line, and PgDn in the large file: the
same work with and without the measured keys, over their number).

    python3 bench/open_instructions.py --ched build/release/ched [--size 50000] [--sizes 1000,10000,30000]
        [--editors ched,nano] [--baseline OTHER_CHED] [--json FILE]
"""
import argparse, os, re, shutil, tempfile

import terminal_bench
from terminal_bench import KEYS, Run, editors, prose, shows_first_line, write_json

KEYS.setdefault("End", "\x1bOF")
# Each: its name, its file, the keys that set it up, the key measured and how
# many times (PgDn no more often than the text has pages in either editor).
KEY_WORK = [
    ("typed key, empty file", "empty", lambda e: e["insert"], "x", 20),
    ("typed key, line end", "large", lambda e: e["to_text"] + ["Down"] * 3 + ["End"] + e["insert"], "x", 20),
    ("typed key, mid-line", "large", lambda e: e["to_text"] + ["Down"] * 3 + ["Right"] * 20 + e["insert"], "x", 20),
    ("PgDn", "large", lambda e: e["to_text"], "PgDn", 12),
]


def instructions(editor, path, work, keys=(), quit="quit"):
    """The instructions one run executes, from opening the file through the keys to exiting."""
    out = os.path.join(work, "callgrind.out")
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + [a.replace("{file}", path) for a in editor["cmd"]]
    with open(path) as f:
        text = f.read()
    run = Run(cmd, work)
    run.read_until_quiet(cap=120, until=shows_first_line(text))
    for key in list(keys) + editor[quit][:-1]:
        run.send(key)
    run.quit(editor[quit][-1])
    with open(out) as f:
        return int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))


def per_key(editor, path, work, setup, key, times):
    """The instructions one more key costs, over `times` of them after one."""
    quit = "quit" if key == "PgDn" else "quit_changed"
    once = instructions(editor, path, work, setup + [key], quit)
    many = instructions(editor, path, work, setup + [key] * (times + 1), quit)
    return (many - once) / times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ched", required=True)
    parser.add_argument("--size", type=int, default=50000)
    parser.add_argument("--editors", default="ched,nano")
    parser.add_argument("--sizes", default="1000,10000,30000", help="more sizes to count, besides --size")
    parser.add_argument("--baseline", help="another build of ched to count beside it, as ched-base")
    parser.add_argument("--json", help="also write the counts to this file, for bench/summary.py")
    args = parser.parse_args()
    terminal_bench.QUIET = 0.3  # under callgrind a key's output comes slowly
    work = tempfile.mkdtemp(prefix="open-instructions-")
    sizes = [int(n) for n in args.sizes.split(",") if n] + [args.size]
    texts = {"small": "one short line\n", "empty": "", "large": prose(args.size), **{size: prose(size) for size in sizes}}
    paths = {}
    for kind, text in texts.items():
        paths[kind] = os.path.join(work, "%s.txt" % kind)
        with open(paths[kind], "w") as f:
            f.write(text)
    known = editors(os.path.abspath(args.ched))
    if args.baseline:
        known["ched-base"] = editors(os.path.abspath(args.baseline))["ched"]
    counts = {}
    for name in args.editors.split(",") + (["ched-base"] if args.baseline else []):
        editor = known[name]
        if shutil.which(editor["cmd"][0]) is None:
            continue
        counts[name] = figures = {}
        small = instructions(editor, paths["small"], work)
        print("%-9s %12d instructions (one line)" % (name, small))
        for size in sizes:
            large = instructions(editor, paths[size], work)
            figures["first screen, %d bytes" % size] = large
            figures["per byte, %d bytes" % size] = (large - small) / (len(texts[size]) - len(texts["small"]))
            print("%-9s %12d instructions (%d bytes): %.1f per byte"
                  % (name, large, len(texts[size]), figures["per byte, %d bytes" % size]))
        for label, kind, setup, key, times in KEY_WORK:
            figures[label] = per_key(editor, paths[kind], work, setup(editor), key, times)
            print("%-9s %12d instructions per %s" % (name, figures[label], label))
    shutil.rmtree(work, ignore_errors=True)
    write_json(args.json, counts)


if __name__ == "__main__":
    main()
