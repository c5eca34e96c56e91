#!/usr/bin/env python3
"""Measures `ched FILE` in an 80 x 25 pseudo-terminal, and nano, vim and micro
beside it when they are installed, on the same scripted work in one run, the
editors taking turns round by round.

For every measured key it counts the bytes the editor writes, the CPU time it
spends (the kernel's per-thread counters) and, on a model of the terminal's
screen, the cells that really changed; it also takes the CPU time to the first
screen (the file's first line shown), the time from the quit key to the
process's exit, and the peak resident memory. The model answers the queries
a real terminal answers (device attributes, cursor position, colours), as vim
and micro wait for them. Last, `ched run` opening the text and filing it (F9)
against opening it and quitting (F4). Figures are medians, with the spread
(lowest-highest) beside them. Python's standard library only.

    python3 bench/terminal_bench.py --ched build/release/ched [--runs 7] [--editors ched,nano,vim,micro]
"""
import argparse, glob, json, os, pty, re, resource, select, shutil, signal, statistics, struct, subprocess, sys, tempfile, \
    termios, fcntl, time

ROWS, COLS = 25, 80
QUIET = 0.03      # a key's output is complete after this long without bytes
KEY_CAP = 2.0     # or after this long in all

KEYS = {"Esc": "\x1b", "Enter": "\r", "Down": "\x1b[B", "Right": "\x1b[C", "PgDn": "\x1b[6~", "Ins": "\x1b[2~",
        "F4": "\x1bOS", "C-x": "\x18", "C-q": "\x11"}


# --- the terminal: enough of xterm to follow what the editors write ------------------------------

class Screen:
    def __init__(self):
        self.grid = [[" "] * COLS for _ in range(ROWS)]
        self.y = self.x = 0
        self.top, self.bottom = 0, ROWS - 1
        self.wrap = False
        self.saved = (0, 0, False)
        self.last = " "
        self.pending = b""
        self.replies = []  # answers to the terminal queries seen, to be sent back

    def snapshot(self):
        return [row[:] for row in self.grid]

    def _scroll(self, n, up=True, at=None):
        top = self.top if at is None else at
        for _ in range(n):
            if up:
                del self.grid[top]
                self.grid.insert(self.bottom, [" "] * COLS)
            else:
                del self.grid[self.bottom]
                self.grid.insert(top, [" "] * COLS)

    def _linefeed(self):
        if self.y == self.bottom:
            self._scroll(1)
        elif self.y < ROWS - 1:
            self.y += 1

    def _print(self, ch):
        if self.wrap:
            self.x, self.wrap = 0, False
            self._linefeed()
        self.grid[self.y][self.x] = ch
        self.last = ch
        if self.x == COLS - 1:
            self.wrap = True
        else:
            self.x += 1

    def _answer(self, private, params, final, intermediate):
        """What xterm answers to a query, or None."""
        if final == "c" and private in ("", "?"):
            return "\x1b[?64;1;2;6;9;15;22c"
        if final == "c" and private == ">":
            return "\x1b[>41;380;0c"
        if final == "n" and params == "6":
            return "\x1b[%d;%dR" % (self.y + 1, self.x + 1)
        if final == "n" and params == "5":
            return "\x1b[0n"
        if final == "p" and intermediate == "$":
            return "\x1b[%s%s;0$y" % (private, params)
        if final == "q" and private == ">":
            return "\x1bP>|XTerm(380)\x1b\\"
        return None

    def _csi(self, private, params, final, intermediate=""):
        answer = self._answer(private, params, final, intermediate)
        if answer:
            self.replies.append(answer)
        ps = [int(p.split(":")[0] or 0) if p.split(":")[0].isdigit() else 0 for p in params.split(";")] if params else []
        def p(i, default=1):
            v = ps[i] if i < len(ps) else 0
            return v if v else default
        if private or intermediate:
            return
        self.wrap = False
        row = self.grid[self.y]
        if final in "Hf":
            self.y, self.x = min(ROWS - 1, p(0) - 1), min(COLS - 1, p(1) - 1)
        elif final == "A":
            self.y = max(0, self.y - p(0))
        elif final == "B":
            self.y = min(ROWS - 1, self.y + p(0))
        elif final == "C":
            self.x = min(COLS - 1, self.x + p(0))
        elif final == "D":
            self.x = max(0, self.x - p(0))
        elif final == "G":
            self.x = min(COLS - 1, p(0) - 1)
        elif final == "d":
            self.y = min(ROWS - 1, p(0) - 1)
        elif final == "J":
            mode = p(0, 0)
            rows = range(ROWS) if mode == 2 else range(self.y + 1, ROWS) if mode == 0 else range(0, self.y)
            for r in rows:
                self.grid[r] = [" "] * COLS
            if mode == 0:
                row[self.x:] = [" "] * (COLS - self.x)
            elif mode == 1:
                row[:self.x + 1] = [" "] * (self.x + 1)
        elif final == "K":
            mode = p(0, 0)
            if mode == 0:
                row[self.x:] = [" "] * (COLS - self.x)
            elif mode == 1:
                row[:self.x + 1] = [" "] * (self.x + 1)
            else:
                row[:] = [" "] * COLS
        elif final == "X":
            n = min(p(0), COLS - self.x)
            row[self.x:self.x + n] = [" "] * n
        elif final == "@":
            row[self.x:self.x] = [" "] * min(p(0), COLS - self.x)
            del row[COLS:]
        elif final == "P":
            n = min(p(0), COLS - self.x)
            del row[self.x:self.x + n]
            row.extend([" "] * n)
        elif final == "b":
            for _ in range(p(0)):
                self._print(self.last)
        elif final == "r":
            self.top, self.bottom = p(0) - 1, (ps[1] if len(ps) > 1 and ps[1] else ROWS) - 1
            self.y = self.x = 0
        elif final in "LM":
            if self.top <= self.y <= self.bottom:
                self._scroll(p(0), up=final == "M", at=self.y)
        elif final == "S":
            self._scroll(p(0))
        elif final == "T":
            self._scroll(p(0), up=False)

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        text = data.decode("utf-8", errors="surrogateescape")
        i = 0
        while i < len(text):
            c = text[i]
            if c == "\x1b":
                m = re.compile(r"\x1b(\[([?>=<]?)([0-9;:]*)([ -/]*)([@-~])|\]([^\x07\x1b]*)(\x07|\x1b\\)|[()][0-9A-Za-z]|[78DEMc=>]|P([^\x1b]*)\x1b\\)").match(text, i)
                if not m:
                    self.pending = text[i:].encode("utf-8", errors="surrogateescape")
                    return
                seq = m.group(0)
                if seq.startswith("\x1b["):
                    self._csi(m.group(2), m.group(3), m.group(5), m.group(4))
                elif seq.startswith("\x1b]") and re.fullmatch(r"1[012];\?", m.group(6) or ""):
                    self.replies.append("\x1b]%s;rgb:0000/0000/0000\x1b\\" % m.group(6)[:2])
                elif seq.startswith("\x1bP+q"):
                    self.replies.append("\x1bP0+r\x1b\\")  # no such capability
                elif seq == "\x1b7":
                    self.saved = (self.y, self.x, self.wrap)
                elif seq == "\x1b8":
                    self.y, self.x, self.wrap = self.saved
                elif seq == "\x1bD":
                    self._linefeed()
                elif seq == "\x1bM":
                    if self.y == self.top:
                        self._scroll(1, up=False)
                    else:
                        self.y = max(0, self.y - 1)
                i = m.end()
                continue
            if c == "\r":
                self.x, self.wrap = 0, False
            elif c in "\n\x0b\x0c":
                self.wrap = False
                self._linefeed()
            elif c == "\b":
                self.x, self.wrap = max(0, self.x - 1), False
            elif c == "\t":
                self.x = min(COLS - 1, (self.x // 8 + 1) * 8)
            elif c >= " " and c != "\x7f":
                self._print(c)
            i += 1


def changed(before, after):
    cells = utf8 = 0
    for r in range(ROWS):
        for c in range(COLS):
            if before[r][c] != after[r][c]:
                cells += 1
                utf8 += max(1, len(after[r][c].encode("utf-8", errors="surrogateescape")))
    return cells, utf8


# --- the editors and the work ----------------------------------------------------------------------

def ched_editor(ched):
    # ched starts on the text in insert mode, as the others do.
    return {"cmd": [ched, "--flow", "2", "{file}"], "quit": ["F4"], "quit_changed": ["F4", "y"], "to_text": [],
            "insert": []}


def editors(ched):
    return {
        "ched": ched_editor(ched),
        "nano": {"cmd": ["nano", "--ignorercfiles", "{file}"], "quit": ["C-x"], "quit_changed": ["C-x", "N"],
                 "to_text": [], "insert": []},
        "vim": {"cmd": ["vim", "-u", "DEFAULTS", "-i", "NONE", "{file}"], "quit": ["Esc", ":q!", "Enter"],
                "quit_changed": ["Esc", ":q!", "Enter"], "to_text": [], "insert": ["i"]},
        "micro": {"cmd": ["micro", "{file}"], "quit": ["C-q"], "quit_changed": ["C-q", "n"], "to_text": [],
                  "insert": []},
    }


WORDS = ("the of and to in is that it was for on are as with his they at be this from have or one had by word "
         "but not what all were when we there can an your which their said if do will each about how up out them "
         "then she many some so these would other into has more her two like him see time could no make than first "
         "been its who now people my made over did down only way find use may water long little very after words "
         "called just where most know get through back much before go good new write our used me man too any day "
         "same right look think also around another came come work three word must because does part even place").split()


def prose(size, width=70):
    """Lines of exactly `width` characters of words, ending with the search word alone on the last line."""
    seed, lines, total = 12345, [], 0
    def rand(n):
        nonlocal seed
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        return seed % n
    while total + width + 1 < size - 40:
        line = ""
        while True:
            w = WORDS[rand(len(WORDS))]
            if len(line) + 1 + len(w) > width:
                break
            line = (line + " " + w) if line else w
        line = line.ljust(width, ".")
        lines.append(line)
        total += len(line) + 1
    lines.append("and at last the zephyrine")
    return "\n".join(lines) + "\n"


PARAGRAPH = "the quick brown fox jumps over the lazy dog " * 3

# Each scenario: its name, its file, the keys that set it up, the keys measured, how it quits.
SCENARIOS = [
    ("open-quit", "big", lambda e: [], lambda e: [], "quit"),
    ("page-down", "big", lambda e: e["to_text"], lambda e: ["PgDn"] * 15, "quit"),  # all within the text
    ("type-at-line-end", "empty", lambda e: e["insert"], lambda e: list(PARAGRAPH), "quit_changed"),
    ("type-mid-line", "big", lambda e: e["to_text"] + ["Down"] * 3 + ["Right"] * 20 + e["insert"],
     lambda e: list("inserted"), "quit_changed"),
]


def cpu_ns(pid):
    """CPU time the process has had so far, all its threads, in nanoseconds."""
    total = 0
    for stat in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


class Run:
    def __init__(self, cmd, home):
        self.screen = Screen()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": home})
            os.execvp(cmd[0], cmd)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.start = time.perf_counter()
        self.exited = None  # the time waitpid saw the process end

    def read_until_quiet(self, cap=KEY_CAP, until=None):
        """Bytes written until QUIET seconds pass without any (and, given until, that holds of the screen).
        Queries are answered as they come."""
        total, end = 0, time.perf_counter() + cap
        while time.perf_counter() < end:
            ready, _, _ = select.select([self.fd], [], [], QUIET)
            if not ready:
                if until is None or until(self.screen):
                    break
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            total += len(data)
            self.screen.feed(data)
            for reply in self.screen.replies:
                os.write(self.fd, reply.encode())
            self.screen.replies.clear()
        return total

    def send(self, key):
        data = KEYS.get(key, key)
        before = self.screen.snapshot()
        cpu = cpu_ns(self.pid)
        os.write(self.fd, data.encode())
        if key == "Esc":
            time.sleep(0.06)  # a lone Esc, not the start of a sequence
        n = self.read_until_quiet()
        cells, utf8 = changed(before, self.screen.snapshot())
        return {"bytes": n, "cells": cells, "cell_bytes": utf8, "cpu_us": (cpu_ns(self.pid) - cpu) / 1000}

    def peak_rss(self):
        """The editor's peak resident memory so far, in KiB (the high-water mark of its own image)."""
        with open("/proc/%d/status" % self.pid) as status:
            return int(re.search(r"VmHWM:\s+(\d+)", status.read()).group(1))

    def quit(self, key):
        """Sends the last quit key; the milliseconds until the process has exited."""
        t = time.perf_counter()
        os.write(self.fd, KEYS.get(key, key).encode())
        end = t + 5
        while time.perf_counter() < end:
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return (time.perf_counter() - t) * 1000
            select.select([self.fd], [], [], 0.0005)
            try:
                self.screen.feed(os.read(self.fd, 65536))
            except (BlockingIOError, OSError):
                pass
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return float("nan")


def shows_first_line(text):
    """A test of the screen: the file's first line is on it (for an empty file, anything is)."""
    first = text.split("\n", 1)[0][:30]
    if not first:
        return lambda screen: any(c != " " for row in screen.grid for c in row)
    return lambda screen: any(first in "".join(row) for row in screen.grid)


def measure(editor, files, texts, scenario, home):
    name, file_kind, setup, work, quit = scenario
    run = Run([a.replace("{file}", files[file_kind]) for a in editor["cmd"]], home)
    os.set_blocking(run.fd, False)
    first_bytes = run.read_until_quiet(10.0, until=shows_first_line(texts[file_kind]))
    first_cpu = cpu_ns(run.pid)
    for key in setup(editor):
        run.send(key)
    measured = [run.send(key) for key in work(editor)]
    rss = run.peak_rss()
    quit_keys = editor[quit]
    for key in quit_keys[:-1]:
        run.send(key)
    quit_ms = run.quit(quit_keys[-1])
    return {"first_bytes": first_bytes, "first_cpu_ms": first_cpu / 1e6, "keys": measured, "quit_ms": quit_ms,
            "rss_kib": rss}


def figures(result):
    """One run's figures: medians over its measured keys."""
    keys = result["keys"]
    med = lambda xs: statistics.median(xs) if xs else 0
    return {
        "CPU per key, us": med([k["cpu_us"] for k in keys]),
        "bytes per key": med([k["bytes"] for k in keys]),
        "changed cells per key": med([k["cells"] for k in keys]),
        "CPU to first screen, ms": result["first_cpu_ms"],
        "first screen bytes": result["first_bytes"],
        "quit key to exit, ms": result["quit_ms"],
        "peak RSS, KiB": result["rss_kib"],
    }


def cell(values):
    """The median of a figure over the rounds, with its spread."""
    return "%.1f (%.4g-%.4g)" % (statistics.median(values), min(values), max(values))


def write_json(path, figures):
    """The figures for bench/summary.py, when a path is given."""
    if path:
        with open(path, "w") as f:
            json.dump(figures, f, indent=1)


def table_medians(table):
    return {e: {metric: statistics.median(r[metric] for r in rounds) for metric in rounds[0]}
            for e, rounds in table.items()}


def print_table(title, table, chosen):
    metrics = list(table[chosen[0]][0])
    width = max(24, max(len(m) for m in metrics) + 2)
    print("\n[%s]  median (lowest-highest)" % title)
    print("%-*s" % (width, "") + "".join("%28s" % e for e in chosen))
    for metric in metrics:
        print("%-*s" % (width, metric) + "".join("%28s" % cell([r[metric] for r in table[e]]) for e in chosen))


def headless_runs(ched, text, work, runs):
    """ched run opening the text and quitting (F4), and opening and filing it (F9): CPU ms per run."""
    with open(os.path.join(work, "TEXT.TXT"), "w", newline="") as f:
        f.write(text.replace("\n", "\r\n"))
    table = {"open + F4": [], "open + F9": []}
    for _ in range(runs):
        for label, key in (("open + F4", "F4"), ("open + F9", "F9")):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run([ched, "run", "--name", "TEXT.TXT", "--keys", key], cwd=work, stdout=subprocess.DEVNULL,
                           check=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            table[label].append({"CPU, ms": (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000})
    return table


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--ched", required=True, help="path of the ched to measure")
    ap.add_argument("--editors", default="ched,nano,vim,micro")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--size", type=int, default=50000, help="bytes of the test file")
    ap.add_argument("--baseline", help="another build of ched to measure beside it, as ched-base")
    ap.add_argument("--sizes", type=lambda text: [int(n) for n in text.split(",") if n],
                    default=[0, 1000, 5000, 10000, 30000],
                    help="more file sizes to open and quit (0: an empty file): CPU to the first screen, quit to exit, "
                         "peak memory")
    ap.add_argument("--json", help="also write every table's medians to this file, for bench/summary.py")
    args = ap.parse_args()
    ched = os.path.abspath(args.ched)
    known = editors(ched)
    chosen = [e for e in args.editors.split(",") if e in known and (e == "ched" or shutil.which(known[e]["cmd"][0]))]
    if args.baseline:
        known["ched-base"] = ched_editor(os.path.abspath(args.baseline))
        chosen.insert(1, "ched-base")
    work = tempfile.mkdtemp(prefix="ched-bench-")
    text = prose(args.size)
    files = {"big": os.path.join(work, "big.txt"), "empty": os.path.join(work, "empty.txt")}
    texts = {"big": text, "empty": ""}
    medians = {}  # by table: each editor's median of each figure
    print("terminal %d x %d, TERM=xterm-256color; %d rounds, the editors in turn; test file %d bytes, %d lines" %
          (COLS, ROWS, args.runs, len(text), text.count("\n")))
    for scenario in SCENARIOS:
        table = {e: [] for e in chosen}
        for _ in range(args.runs):
            for e in chosen:
                with open(files["big"], "w") as f:
                    f.write(text)
                open(files["empty"], "w").close()
                table[e].append(figures(measure(known[e], files, texts, scenario, work)))
        print_table(scenario[0], table, chosen)
        medians[scenario[0]] = table_medians(table)
    for size in args.sizes:
        table = {e: [] for e in chosen}
        sized = prose(size) if size else ""
        for _ in range(args.runs):
            for e in chosen:
                with open(files["big"], "w") as f:
                    f.write(sized)
                table[e].append(figures(measure(known[e], files, {"big": sized, "empty": ""}, SCENARIOS[0], work)))
        for e in chosen:
            for r in table[e]:
                for metric in ("CPU per key, us", "bytes per key", "changed cells per key", "first screen bytes"):
                    del r[metric]
        print_table("open-quit, a %d-byte file" % len(sized), table, chosen)
        medians["open-quit %d" % size] = table_medians(table)
    for name in [e for e in chosen if e.startswith("ched")]:
        headless = headless_runs(known[name]["cmd"][0], prose(min(args.size, 34000)), work, args.runs)
        print_table("%s run, a 34,000-byte text" % name, headless, list(headless))
    shutil.rmtree(work, ignore_errors=True)
    write_json(args.json, medians)


if __name__ == "__main__":
    main()
