"""Side-by-side speed of both engines beside reference engines, in one run.

Every engine searches the same positions for the same time with one thread and a 64 MB hash
table; its speed is the nodes per second of its last "info" line with both "nodes" and "time".
Then tolvane's console "perft 6" is timed beside stockfish's "go perft 6" (wall clock from the
command to the depth-6 count). All of it is done ROUNDS times (default 3), the engines taking
turns, and each figure is the best of its rounds: on a shared machine a figure can only be
slowed by the load, never sped up. Usage: bench.py BIN_DIR [MOVETIME_MS [ROUNDS]]
"""
import os
import re
import subprocess
import sys
import queue
import threading
import time

# Middlegame and endgame positions, one search each.
POSITIONS = [
    ("middlegame, open", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("middlegame, closed", "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"),
    ("middlegame, sharp", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1"),
    ("rook endgame", "8/pp3pk1/2p3p1/4r3/8/1P4P1/P4P1P/3R2K1 w - - 0 30"),
    ("pawn endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"),
]

GAMES = "/usr/games"
REFERENCES = {"tolvane": "toga2", "zindrel": "glaurung"}


class Uci:
    """One UCI engine process, read line by line with time-outs."""

    def __init__(self, cmd):
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, pattern, timeout=60.0):
        """Lines up to and including the first that matches pattern."""
        seen = []
        end = time.monotonic() + timeout
        while True:
            line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            if line is None:
                raise RuntimeError("engine ended: %s" % " ".join(self.proc.args))
            seen.append(line)
            if re.search(pattern, line):
                return seen

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
            self.proc.wait()


def uci_speed(cmd, movetime):
    """Nodes per second for each position, searched after a fresh "ucinewgame"."""
    e = Uci(cmd)
    try:
        e.send("uci")
        options = {m.group(1) for m in (re.match(r"option name (.+?) type ", l)
                                        for l in e.until("^uciok$")) if m}
        for name, value in (("Hash", "64"), ("Threads", "1"), ("Number of Threads", "1"),
                            ("OwnBook", "false"), ("Ponder", "false")):
            if name in options:
                e.send("setoption name %s value %s" % (name, value))
        speeds = []
        for _, fen in POSITIONS:
            e.send("ucinewgame")
            e.send("isready")
            e.until("^readyok$")
            e.send("position fen " + fen)
            e.send("go movetime %d" % movetime)
            nodes = ms = 0
            for line in e.until("^bestmove", movetime / 1000.0 + 30):
                n = re.search(r"\bnodes (\d+)", line)
                t = re.search(r"\btime (\d+)", line)
                if n and t and int(t.group(1)) > 0:
                    nodes, ms = int(n.group(1)), int(t.group(1))
            speeds.append(nodes * 1000.0 / ms if ms else 0.0)
        return speeds
    finally:
        e.close()


def timed(e, command, pattern):
    """Seconds from sending command to the first line matching pattern."""
    start = time.monotonic()
    e.send(command)
    e.until(pattern, 600)
    return time.monotonic() - start


def perft_times(bin_dir):
    """Seconds for perft 6 from the start position: tolvane's console, then stockfish."""
    t = Uci([os.path.join(bin_dir, "tolvane")])
    try:
        t.send("console")
        # The console allocates its tables after the settings lines, before its prompt: a
        # "perft 0" answered first means the start-up is over.
        t.send("perft 0")
        t.until(r"^# 0:\s")
        tolvane_s = timed(t, "perft 6", r"^# 6:\s")
    finally:
        t.close()
    s = Uci([os.path.join(GAMES, "stockfish")])
    try:
        s.send("uci")
        s.until("^uciok$")
        s.send("position startpos")
        s.send("isready")
        s.until("^readyok$")
        stockfish_s = timed(s, "go perft 6", "^Nodes searched")
    finally:
        s.close()
    return tolvane_s, stockfish_s


def main():
    bin_dir = sys.argv[1]
    movetime = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rounds = max(1, int(sys.argv[3])) if len(sys.argv) > 3 else 3
    engines = [("tolvane", bin_dir), ("zindrel", bin_dir), ("toga2", GAMES),
               ("glaurung", GAMES), ("stockfish", GAMES)]
    speeds = {}
    for r in range(rounds):
        for name, folder in engines:
            print("round %d of %d: searching with %s ..." % (r + 1, rounds, name),
                  file=sys.stderr, flush=True)
            now = uci_speed([os.path.join(folder, name)], movetime)
            speeds[name] = [max(a, b) for a, b in zip(speeds[name], now)] if name in speeds else now

    names = [n for n, _ in engines]
    print("nodes per second, one thread, 64 MB hash, %d ms a position, best of %d rounds"
          % (movetime, rounds))
    print("%-20s" % "position" + "".join("%12s" % n for n in names))
    for i, (label, _) in enumerate(POSITIONS):
        print("%-20s" % label + "".join("%12.0f" % speeds[n][i] for n in names))
    totals = {n: sum(speeds[n]) / len(POSITIONS) for n in names}
    print("%-20s" % "mean" + "".join("%12.0f" % totals[n] for n in names))
    print()
    for engine, ref in REFERENCES.items():
        ratios = [s / r if r else 0.0 for s, r in zip(speeds[engine], speeds[ref])]
        print("%s / %s: %.3f (per position %s)" % (engine, ref, totals[engine] / totals[ref],
                                                   " ".join("%.2f" % r for r in ratios)))
    print("zindrel / toga2: %.3f" % (totals["zindrel"] / totals["toga2"]))

    times = []
    for r in range(rounds):
        print("round %d of %d: timing perft 6 ..." % (r + 1, rounds), file=sys.stderr, flush=True)
        times.append(perft_times(bin_dir))
    tolvane_s = min(t for t, _ in times)
    stockfish_s = min(s for _, s in times)
    print()
    print("perft 6 from the start position, best of %d rounds: tolvane %.2f s, stockfish %.2f s, "
          "ratio %.3f" % (rounds, tolvane_s, stockfish_s, tolvane_s / stockfish_s))


if __name__ == "__main__":
    main()
