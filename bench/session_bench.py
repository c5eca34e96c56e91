#!/usr/bin/env python3
"""Measures `ched FILE` beside nano where the work is heavy: files of 1 and
10 MB, long sessions, and keys at a human pace, in the 80 x 25 pseudo-terminal
of bench/terminal_bench.py, the editors taking turns round by round.

- At 1 MB and 10 MB: the peak memory once the file is shown, after the first
  edit and after a save (ched's Ctrl-S, nano's ^S); the CPU of that first
  edit and of the save; and, in a run of its own, the CPU from save-and-quit
  (ched's F9, nano's ^X Y Enter) to the process's end.
- A long session on a 50,000-byte file, a character and Backspace in turn:
  the CPU of a save after 1,000 and after 50,000 keys, of an undo (Ctrl-Z,
  nano's M-u) after them, and the memory each typed key adds.
- Keys 200 ms apart: the CPU of all the editor's threads per key, counted
  until a second and a half after the last (ched's journal syncs a moment
  after the keys stop).

Figures are medians over the rounds, with the spread beside them.

    python3 bench/session_bench.py --ched build/release/ched [--runs 3] [--baseline OTHER] [--only TITLE]
                                   [--json OUT]
"""
import argparse, os, shutil, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import KEYS, Run, cpu_ns, prose, print_table, table_medians, write_json  # noqa: E402

KEYS.update({"C-s": "\x13", "C-z": "\x1a", "M-u": "\x1bu", "F9": "\x1b[20~", "BS": "\x7f", "y": "y"})

EDITORS = {
    "ched": {"cmd": ["{ched}", "--flow", "2", "{file}"], "save": ["C-s"], "undo": ["C-z"], "save_quit": ["F9"],
             "quit": ["F4"], "quit_changed": ["F4", "y"]},
    "nano": {"cmd": ["nano", "--ignorercfiles", "{file}"], "save": ["C-s"], "undo": ["M-u"],
             "save_quit": ["C-x", "y", "Enter"], "quit": ["C-x"], "quit_changed": ["C-x", "n"]},
}


def start(editor, ched, path, text, home):
    run = Run([a.replace("{ched}", ched).replace("{file}", path) for a in editor["cmd"]], home)
    os.set_blocking(run.fd, False)
    first = text.split("\n", 1)[0][:30]
    run.read_until_quiet(30.0, until=lambda screen: any(first in "".join(row) for row in screen.grid))
    return run


def keys_cpu_ms(run, keys):
    before = cpu_ns(run.pid)
    for key in keys:
        run.send(key)
    return (cpu_ns(run.pid) - before) / 1e6


def end(run, keys):
    """Sends the keys that end the session; the CPU ms from the first to the process's end (all its threads)."""
    before = cpu_ns(run.pid)
    for key in keys[:-1]:
        run.send(key)
    os.write(run.fd, KEYS.get(keys[-1], keys[-1]).encode())
    deadline = time.perf_counter() + 60
    while time.perf_counter() < deadline:
        pid, _, usage = os.wait4(run.pid, os.WNOHANG)
        if pid:
            return (usage.ru_utime + usage.ru_stime) * 1000 - before / 1e6
        run.read_until_quiet(0.05)
    os.kill(run.pid, 9)
    os.waitpid(run.pid, 0)
    return float("nan")


def big_file(editor, ched, path, text, home):
    run = start(editor, ched, path, text, home)
    figures = {"peak memory shown, KiB": run.peak_rss()}
    figures["first edit, CPU ms"] = keys_cpu_ms(run, ["x"])
    figures["peak memory after an edit, KiB"] = run.peak_rss()
    figures["save, CPU ms"] = keys_cpu_ms(run, editor["save"])
    figures["peak memory after a save, KiB"] = run.peak_rss()
    end(run, editor["quit"])
    run = start(editor, ched, path, "x" + text, home)
    run.send("x")
    figures["save and quit, CPU ms"] = end(run, editor["save_quit"])
    return figures


def type_pairs(run, pairs, chunk=100):
    """A character and Backspace, `pairs` times, sent a chunk at a time."""
    while pairs > 0:
        n = min(chunk, pairs)
        os.write(run.fd, ("x\x7f" * n).encode())
        run.read_until_quiet()
        pairs -= n


def long_session(editor, ched, path, text, home):
    run = start(editor, ched, path, text, home)
    type_pairs(run, 500)
    figures = {"save after 1,000 keys, CPU ms": keys_cpu_ms(run, editor["save"])}
    memory = run.peak_rss()
    type_pairs(run, 24500)
    figures["memory per typed key, bytes"] = (run.peak_rss() - memory) * 1024 / 49000
    figures["save after 50,000 keys, CPU ms"] = keys_cpu_ms(run, editor["save"])
    figures["undo after 50,000 keys, CPU ms"] = keys_cpu_ms(run, editor["undo"])
    end(run, editor["quit_changed"])
    return figures


def paced_keys(editor, ched, path, text, home, keys=20, pause=0.2):
    run = start(editor, ched, path, text, home)
    before = cpu_ns(run.pid)
    for key in "paced typing" + "x" * (keys - 12):
        os.write(run.fd, key.encode())
        time.sleep(pause)
        run.read_until_quiet(0.01)
    time.sleep(1.5)
    run.read_until_quiet(0.05)
    figures = {"CPU per key 200 ms apart, all threads, us": (cpu_ns(run.pid) - before) / 1000 / keys}
    end(run, editor["quit_changed"])
    return figures


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--ched", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--baseline", help="another build of ched to measure beside it, as ched-base")
    ap.add_argument("--only", default="", help="measure only the tables whose title holds this, as 'big file'")
    ap.add_argument("--json", help="also write every table's medians to this file, for bench/summary.py")
    args = ap.parse_args()
    ched = os.path.abspath(args.ched)
    chosen = [e for e in EDITORS if e == "ched" or shutil.which(EDITORS[e]["cmd"][0])]
    if args.baseline:
        EDITORS["ched-base"] = dict(EDITORS["ched"], cmd=[os.path.abspath(args.baseline)] + EDITORS["ched"]["cmd"][1:])
        chosen.insert(1, "ched-base")
    work = tempfile.mkdtemp(prefix="ched-session-bench-")
    path = os.path.join(work, "f.txt")
    texts = {"1 MB": prose(1000000), "10 MB": prose(10000000), "50 KB": prose(50000)}
    work_of = [("1 MB", big_file), ("10 MB", big_file), ("50 KB", long_session), ("50 KB", paced_keys)]
    medians = {}
    for size, measure in work_of:
        title = "%s, %s" % (measure.__name__.replace("_", " "), size)
        if args.only not in title:
            continue
        table = {e: [] for e in chosen}
        for _ in range(args.runs):
            for e in chosen:
                with open(path, "w") as f:
                    f.write(texts[size])
                shutil.rmtree(os.path.join(work, ".local"), ignore_errors=True)
                table[e].append(measure(EDITORS[e], ched, path, texts[size], work))
        print_table(title, table, chosen)
        medians[title] = table_medians(table)
    shutil.rmtree(work, ignore_errors=True)
    write_json(args.json, medians)


if __name__ == "__main__":
    main()
