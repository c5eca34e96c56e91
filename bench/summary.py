#!/usr/bin/env python3
"""Prints one table of ched's figures beside nano's, from what tools/bench.sh
measured in this run: the terminal benchmark's medians (--terminal), the
instruction counts (--instructions, when valgrind ran), the editor's own
benchmarks (--google, Google Benchmark's JSON) and the heavy work beside nano
(--session, bench/session_bench.py). A figure nobody measured is
left as "-".

    python3 bench/summary.py --terminal T.json [--instructions I.json] [--google G.json] [--session S.json]
"""
import argparse, json, os

KB = {0: "empty file", 1000: "1 KB", 5000: "5 KB", 10000: "10 KB", 30000: "30 KB", 50000: "50 KB"}


def load(path):
    if path and os.path.exists(path):
        with open(path) as f:
            return json.load(f)
    return {}


def terminal_rows(t):
    """(figure, table, metric) of the terminal benchmark; the 50 KB file is its open-quit table."""
    table = lambda size: "open-quit" if size == 50000 else "open-quit %d" % size
    rows = [("peak memory, KiB, " + KB[s], table(s), "peak RSS, KiB") for s in (0, 1000, 5000, 50000)]
    rows += [("CPU to the first screen, ms, " + KB[s], table(s), "CPU to first screen, ms") for s in (1000, 10000, 30000, 50000)]
    rows += [("quit key to exit, ms, 50 KB", "open-quit", "quit key to exit, ms"),
             ("CPU per typed key, us, empty file", "type-at-line-end", "CPU per key, us"),
             ("CPU per typed key, us, mid-line", "type-mid-line", "CPU per key, us"),
             ("CPU per PgDn, us", "page-down", "CPU per key, us")]
    return [(figure, lambda e, tb=tb, m=m: t.get(tb, {}).get(e, {}).get(m)) for figure, tb, m in rows]


def instruction_rows(i):
    names = ["first screen, %d bytes" % s for s in (1000, 10000, 30000, 50000)] + ["per byte, 50000 bytes"]
    names += ["typed key, empty file", "typed key, line end", "typed key, mid-line", "PgDn"]
    return [("instructions, " + n, lambda e, n=n: i.get(e, {}).get(n)) for n in names]


def google_rows(g):
    """ched's own benchmarks that have no counterpart in the other editors: their medians of real
    time (or of the time the benchmark measures itself), by name and argument."""
    times = {}
    for b in g.get("benchmarks", []):
        if b.get("aggregate_name", "median") != "median":
            continue
        parts = [p for p in b.get("run_name", b["name"]).split("/") if not p.startswith(("repeats:", "iterations:"))]
        key = "/".join(p for p in parts if p != "manual_time")
        times[key] = b["real_time"]
    wanted = [("undo after 1,000 keys, ms", "BM_UndoAfterLiveKeys/1000"),
              ("undo after 10,000 keys, ms", "BM_UndoAfterLiveKeys/10000"),
              ("undo after 50,000 keys, ms", "BM_UndoAfterLiveKeys/50000"),
              ("Ctrl-S of 50,000 bytes, ms", "BM_CtrlSFiftyThousandBytes"),
              ("next section of 100,000 lines, ms", "BM_NextSectionOfAHundredThousandLines")]
    return [(figure, lambda e, n=n: times.get(n) if e == "ched" else None) for figure, n in wanted]


def session_rows(s):
    """The heavy work of bench/session_bench.py, by its tables' titles."""
    rows = []
    for size in ("1 MB", "10 MB"):
        for metric in ("peak memory shown, KiB", "peak memory after an edit, KiB", "peak memory after a save, KiB",
                       "first edit, CPU ms", "save, CPU ms", "save and quit, CPU ms"):
            rows.append(("%s, %s" % (metric, size), "big file, " + size, metric))
    for metric in ("save after 1,000 keys, CPU ms", "save after 50,000 keys, CPU ms",
                   "undo after 50,000 keys, CPU ms", "memory per typed key, bytes"):
        rows.append((metric + ", 50 KB", "long session, 50 KB", metric))
    rows.append(("CPU per key 200 ms apart, all threads, us", "paced keys, 50 KB",
                 "CPU per key 200 ms apart, all threads, us"))
    return [(figure, lambda e, tb=tb, m=m: s.get(tb, {}).get(e, {}).get(m)) for figure, tb, m in rows]


def shown(value):
    if value is None:
        return "-"
    return "%.0f" % value if abs(value) >= 100 else "%.3g" % value


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--terminal")
    parser.add_argument("--instructions")
    parser.add_argument("--google")
    parser.add_argument("--session")
    args = parser.parse_args()
    rows = terminal_rows(load(args.terminal)) + instruction_rows(load(args.instructions)) + google_rows(load(args.google))
    rows += session_rows(load(args.session))
    print("\n[ched beside nano]")
    print("%-52s%14s%14s%10s" % ("figure", "ched", "nano", "ratio"))
    for figure, value in rows:
        ched, nano = value("ched"), value("nano")
        ratio = "%.2f" % (ched / nano) if ched is not None and nano else "-"
        print("%-52s%14s%14s%10s" % (figure, shown(ched), shown(nano), ratio))


if __name__ == "__main__":
    main()
