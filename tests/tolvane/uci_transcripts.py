"""UCI transcripts of tolvane: identification, set-up, searches of every kind, their ends,
and the moves they announce (checked by an independent referee)."""
import re
import sys
import time
import unittest
import warnings

from engine_driver import Engine, binary_from_argv, SLOWDOWN
from referee import RefereeCase, check_pv_legal

BINARY = None

IDENTIFICATION = [
    "",
    "id name Tolvane 7.9",
    "id author the Tolvane developers",
    "option name OwnBook type check default false",
    "option name Book File type string default /storage/sdcard1/book/book.bin",
    "option name Hash type spin default 64 min 8 max 1024",
    "option name EndGames Tablebases type combo default GTB var None var GTB",
    "option name GtbTbPath type string default /storage/sdcard1/gtb/",
    "option name GtbTbCache type spin default 16 min 16 max 128",
    "option name Ponder type check default true",
    "option name MultiPV type spin default 1 min 1 max 64",
    "option name UCI_AnalyseMode type check default false",
    "option name UCI_Chess960 type check default false",
    "option name GUI support 'Ucinewgame Command' type check default true",
    "option name Clear Hash type button",
    "option name Clear Tablebases Cache type button",
    "uciok",
]

# Positions with a forced mate: FEN, moves to mate (from the side to move).
MATES = [
    ("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1),
    ("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2),
    ("r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3),
]

# Roots without a legal move.
NO_MOVE_ROOTS = [
    ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "stalemate"),
    ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate"),
]

# Every search kind and the line that "quit" during it prints.
QUIT_DURING = [
    ("go wtime 100000 btime 100000", "Quitting during think, bye"),
    ("go ponder wtime 100000 btime 100000", "Quitting during ponder, bye"),
    ("go infinite", "Quitting during analyze, bye"),
]


def pv_of(line):
    m = re.search(r" pv((?: \S+)*)$", line)
    return m.group(1).split() if m else []


class Uci(RefereeCase):
    def start(self, hash_mb=16, options=()):
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        e.send("setoption name Hash value %d" % hash_mb)
        for name, value in options:
            e.send("setoption name %s value %s" % (name, value))
        e.send("isready")
        e.expect("^readyok$", timeout=30)
        return e

    def search(self, e, position, go, timeout=30):
        """Sends position and go; returns (info lines, bestmove words)."""
        e.send(position, go)
        _, lines = e.expect(r"^bestmove ", timeout=timeout)
        return lines[:-1], lines[-1].split()

    def check_answer(self, fen, moves, info, best):
        """bestmove, ponder and every pv move are legal where they stand."""
        if best[1] == "0000":
            return
        check_pv_legal(self.referee, fen, moves, [best[1]])
        if len(best) > 3 and best[2] == "ponder":
            check_pv_legal(self.referee, fen, moves, [best[1], best[3]])
        for line in info:
            if " pv " in line:
                check_pv_legal(self.referee, fen, moves, pv_of(line))

    def quit(self, e):
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)

    def test_identification_block(self):
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("uci")
        lines = [e.readline() for _ in IDENTIFICATION]
        self.assertEqual(lines, IDENTIFICATION)
        # A second "uci" has no answer; "isready" sets up and answers.
        e.send("uci")
        self.assertEqual(e.quiet(0.3), [])
        e.send("isready")
        e.expect("^readyok$", timeout=30)
        self.quit(e)

    def test_mates(self):
        e = self.start()
        for fen, n in MATES:
            with self.subTest(fen=fen):
                e.send("ucinewgame")
                info, best = self.search(e, "position fen " + fen, "go depth %d" % (2 * n + 2))
                scores = [l for l in info if " score " in l]
                self.assertIn("score mate %d " % n, scores[-1])
                self.check_answer(fen, [], info, best)
                if n == 1:
                    self.assertEqual(self.referee.legal_moves(fen, [best[1]]), set())
                    self.assertTrue(self.referee.in_check(fen, [best[1]]))
                else:
                    self.assertEqual(self.referee.mate_score(fen, [best[1]]), -(n - 1))
        self.quit(e)

    def test_roots_without_moves(self):
        e = self.start()
        for fen, kind in NO_MOVE_ROOTS:
            for go in ("go wtime 10000 btime 10000", "go depth 5", "go movetime 200"):
                with self.subTest(kind=kind, go=go):
                    _, best = self.search(e, "position fen " + fen, go, timeout=5)
                    self.assertEqual(best, ["bestmove", "0000"])
        # The board is unchanged: the same answer again, and the engine still answers.
        e.send("isready")
        e.expect("^readyok$")
        self.quit(e)

    def test_go_depth_1(self):
        e = self.start()
        info, best = self.search(e, "position startpos moves e2e4", "go depth 1")
        depths = [l for l in info if l.startswith("info depth")]
        self.assertEqual(len(depths), 1)
        self.assertTrue(depths[0].startswith("info depth 1 "))
        self.check_answer(None, ["e2e4"], info, best)
        self.quit(e)

    def test_infinite_until_stop(self):
        e = self.start()
        e.send("position startpos", "go infinite")
        early = e.quiet(1.0)
        self.assertFalse([l for l in early if l.startswith("bestmove")])
        # Both lines in one write: the second sits in the input buffer behind the first.
        e.send("isready\nstop")
        _, lines = e.expect("^bestmove ", timeout=10)
        self.assertIn("readyok", lines)
        self.check_answer(None, [], early + lines[:-1], lines[-1].split())
        e.send("isready")
        _, lines = e.expect("^readyok$")
        self.assertFalse([l for l in lines if l.startswith("bestmove")])
        self.quit(e)

    def test_infinite_that_runs_out_of_depth_waits_for_stop(self):
        # A mate in one: every iteration is tiny, so depth 100 comes at once.
        e = self.start()
        fen = MATES[0][0]
        e.send("position fen " + fen, "go infinite")
        e.expect("^info depth 100 ", timeout=30)
        early = e.quiet(0.5)
        self.assertFalse([l for l in early if l.startswith("bestmove")])
        e.send("stop")
        _, lines = e.expect("^bestmove ")
        self.assertEqual(lines[-1].split()[:2], ["bestmove", "d1d8"])
        self.quit(e)

    def test_ponder_then_ponderhit(self):
        e = self.start()
        e.send("position startpos moves e2e4 e7e5", "go ponder wtime 3000 btime 3000")
        early = e.quiet(0.5)
        self.assertFalse([l for l in early if l.startswith("bestmove")])
        t0 = time.monotonic()
        e.send("ponderhit")
        _, lines = e.expect("^bestmove ", timeout=10)
        self.assertLess(time.monotonic() - t0, 3.0 * SLOWDOWN)
        self.check_answer(None, ["e2e4", "e7e5"], [], lines[-1].split())
        self.quit(e)

    def test_ponder_then_stop(self):
        e = self.start()
        e.send("position startpos moves d2d4", "go ponder wtime 3000 btime 3000")
        early = e.quiet(0.5)
        self.assertFalse([l for l in early if l.startswith("bestmove")])
        e.send("stop")
        _, lines = e.expect("^bestmove ", timeout=10)
        self.check_answer(None, ["d2d4"], [], lines[-1].split())
        self.quit(e)

    def test_multipv_three_lines(self):
        # White is a queen up: every real line scores far above zero.
        fen = "4k3/8/8/8/8/8/3QPPP1/4K3 w - - 0 1"
        e = self.start(options=[("MultiPV", "3")])
        e.send("position fen " + fen, "go infinite")
        firsts = {}
        info = []
        deadline = time.monotonic() + 60 * SLOWDOWN
        while time.monotonic() < deadline:
            line = e.readline(timeout=60)
            info.append(line)
            m = re.match(r"info depth (\d+) multipv (\d) .* pv (\S+)", line)
            if m:
                firsts.setdefault(int(m.group(1)), {})[int(m.group(2))] = m.group(3)
                # From depth 8 on lines are printed after each line's search: stop there.
                if int(m.group(1)) >= 9:
                    break
        self.assertFalse([l for l in info if l.startswith("bestmove")])
        full = [d for d, lines in firsts.items() if len(lines) == 3]
        self.assertTrue(full, firsts)
        for d in full:
            self.assertEqual(len(set(firsts[d].values())), 3, firsts[d])
        e.send("stop")
        _, lines = e.expect("^bestmove ")
        info += lines[:-1]
        # Nothing of a line that "stop" interrupted is shown.
        for line in info:
            m = re.search(r" multipv \d .*score cp (-?\d+) ", line)
            if m:
                self.assertGreater(int(m.group(1)), 300, line)
        self.check_answer(fen, [], [l for l in info if " multipv 1 " in l][-3:], lines[-1].split())
        self.quit(e)

    def test_multipv_beyond_the_legal_moves(self):
        # Two legal moves and four lines asked for (then 99, clamped): two lines only.
        for lines_wanted in ("4", "99"):
            with self.subTest(multipv=lines_wanted):
                e = self.start(options=[("MultiPV", lines_wanted)])
                e.send("position fen k7/8/8/8/8/8/8/K6r w - - 0 1", "go infinite")
                _, info = e.expect(r"^info depth 6 multipv 2 ", timeout=30)
                e.send("stop")
                _, lines = e.expect("^bestmove ")
                numbers = {int(m.group(1)) for m in
                           (re.search(r" multipv (\d+) ", l) for l in info + lines) if m}
                self.assertEqual(numbers, {1, 2})
                self.assertIn(lines[-1].split()[1], ("a1a2", "a1b2"))
                self.quit(e)

    def test_quit_during_each_search(self):
        for go, farewell in QUIT_DURING:
            with self.subTest(go=go):
                e = self.start()
                e.send("position startpos", go)
                e.quiet(0.5)
                e.send("quit")
                e.expect("^" + re.escape(farewell) + "$")
                self.assertEqual(e.wait(), 0)

    def test_repetition_root_keeps_its_move(self):
        e = self.start()
        _, best = self.search(e, "position fen k7/8/8/8/6p1/8/5q2/7K b - - 0 1 moves "
                              "f2f1 h1h2 f1f2 h2h1 f2f1", "go wtime 10000 btime 10000")
        self.assertEqual(best[:2], ["bestmove", "h1h2"])
        self.quit(e)

    def test_input_forms(self):
        # Runs of blanks, tabs and carriage returns; an endless line is no command at all.
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        e.send_raw(b"setoption  name Hash\tvalue 8\r\n")
        e.send_raw(b"x" * 30000 + b" quit\n")
        e.send_raw(b"isready\r\n")
        e.expect("^readyok$", timeout=30)
        e.send_raw(b"position   startpos  moves e2e4\t e7e5\r\n")
        e.send_raw(b"go   depth  2\r\n")
        _, lines = e.expect("^bestmove ")
        self.check_answer(None, ["e2e4", "e7e5"], lines[:-1], lines[-1].split())
        self.quit(e)

    def test_requests_before_isready(self):
        # Nothing is set up yet: the tables come on demand.
        for first in ("ucinewgame", "setoption name Clear Hash", "position startpos"):
            with self.subTest(first=first):
                e = Engine(BINARY)
                self.addCleanup(e.kill)
                e.send("uci")
                e.expect("^uciok$")
                e.send(first, "position startpos", "go depth 3")
                _, lines = e.expect("^bestmove ", timeout=30)
                self.check_answer(None, [], lines[:-1], lines[-1].split())
                self.quit(e)

    def test_bad_input_is_ignored(self):
        e = self.start()
        for line in ("position fen", "position fen 8/8/8/8 w - -", "position fen xyz",
                     "position startpos moves e2e5 zz", "position", "go wtime",
                     "setoption name MultiPV value lots", "setoption name Hash value -5",
                     "setoption name value 3", "setoption", "bogus words",
                     "position fen " + "8/" * 3000 + " w - - 0 1 moves e2e4",
                     "setoption name Book File value /" + "x" * 300,
                     "setoption name GtbTbPath value " + "y " * 2000):
            e.send(line)
        e.send("isready")
        e.expect("^readyok$", timeout=30)
        _, best = self.search(e, "position startpos", "go depth 2")
        self.check_answer(None, [], [], best)
        self.quit(e)

    def test_own_board_with_ponder_off(self):
        # With Ponder off and an interface that sends "ucinewgame", the engine keeps the game on
        # its own board (its own moves included) and plays only the moves beyond it.
        e = self.start(options=[("Ponder", "false")])
        e.send("ucinewgame")
        _, best = self.search(e, "position startpos moves e2e4", "go depth 2")
        self.assertEqual(len(best), 2)  # no ponder part with Ponder off
        game = ["e2e4", best[1]]
        legal = self.referee.legal_moves(None, game)
        reply = sorted(legal)[0]
        info, best = self.search(e, "position startpos moves " + " ".join(game + [reply]), "go depth 1")
        # Moves already on the board are not played again.
        self.assertFalse([l for l in info if l.startswith("Illegal move")], info)
        self.check_answer(None, game + [reply], info, best)
        # "go ponder" with Ponder off is a timed search: it answers without "ponderhit".
        game += [reply, best[1]]
        _, best = self.search(e, "position startpos moves " + " ".join(game),
                              "go ponder wtime 500 btime 500", timeout=10)
        check_pv_legal(self.referee, None, game, [best[1]])
        self.quit(e)

    def test_time_discipline(self):
        e = self.start()
        t0 = time.monotonic()
        info, best = self.search(e, "position startpos", "go wtime 2000 btime 2000 winc 1000 binc 1000")
        self.assertLess(time.monotonic() - t0, 2.0 * SLOWDOWN)
        self.check_answer(None, [], info, best)
        t0 = time.monotonic()
        info, best = self.search(e, "position startpos moves e2e4", "go movetime 300")
        spent = time.monotonic() - t0
        self.assertLess(spent, 1.5 * SLOWDOWN)
        self.check_answer(None, ["e2e4"], info, best)
        self.quit(e)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
