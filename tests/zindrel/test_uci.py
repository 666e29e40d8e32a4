"""Transcripts of zindrel playing UCI: searches, results, ponder/stop hand-over, bad input and
the book."""
import os
import struct
import sys
import tempfile
import time
import unittest

from engine_driver import Engine, SLOWDOWN, binary_from_argv
from referee import Referee

BINARY = os.path.abspath(binary_from_argv())
REFEREE = None


def referee():
    global REFEREE
    if REFEREE is None:
        REFEREE = Referee()
    return REFEREE


def bestmove(e, timeout=20.0):
    """Reads up to the "bestmove" line; returns (move, ponder or None, lines before it)."""
    m, seen = e.expect(r"^bestmove (\S+)(?: ponder (\S+))?$", timeout)
    return m.group(1), m.group(2), seen[:-1]


def search(e, position, go, timeout=20.0):
    e.send(position, go)
    return bestmove(e, timeout)


TESTPOS = "b4bN1/4p1p1/1Q1p2K1/q1np4/3p1Rnk/6pr/4Rppr/3N4 w - - 0 1"


def legal_in(position):
    return referee().legal_moves_at(position.replace("position testpos",
                                                  "position fen " + TESTPOS))


# (name, position command, go command, expected best move or None, pattern the infos must show)
SEARCHES = [
    ("mate in 1", "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 6",
     "a1a8", "score mate 1 "),
    ("mate in 2", "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go depth 8",
     None, "score mate 2 "),
    ("go mate 2 searches deep enough", "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1",
     "go mate 2", None, "score mate 2 "),
    ("searchmoves", "position startpos", "go depth 6 searchmoves a2a3", "a2a3", None),
    ("searchmoves named many times", "position startpos",
     "go depth 3 searchmoves" + " h2h3" * 300 + " zz9 0000", "h2h3", None),
    ("fen of four fields before moves",
     "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq moves e2e4",
     "go depth 2", None, None),
    ("movetime", "position startpos moves d2d4", "go movetime 200", None, None),
    ("clock", "position startpos moves e2e4 e7e5", "go wtime 3000 btime 3000 winc 0 binc 0",
     None, None),
    ("nodes", "position startpos", "go nodes 5000", None, None),
    ("testpos", "position testpos", "go depth 4", None, None),
]


class Searches(unittest.TestCase):
    def test_search_table(self):
        with Engine(BINARY) as e:
            for name, position, go, want, info in SEARCHES:
                with self.subTest(name):
                    move, ponder, infos = search(e, position, go)
                    self.assertIn(move, legal_in(position), name)
                    if ponder:
                        self.assertIn(ponder, legal_in(pos_after(position, move)), name)
                    if want:
                        self.assertEqual(move, want, name)
                    if info:
                        self.assertTrue(any(info in l for l in infos), (name, infos))
                    self.assertTrue(any(l.startswith("info hashfull ") for l in infos), name)
                    for l in infos:
                        if " pv " in l:
                            check_pv(self, position, l.split(" pv ")[1].split())
            e.send("quit")
            self.assertEqual(e.wait(), 0)

    def test_hashfull_of_many_short_searches(self):
        # A search of 100 nodes stores at most 100 records, 25 per mille of the 4000 counted;
        # the search counter wraps after 256 searches.
        with Engine(BINARY) as e:
            for r in range(300):
                move, _, infos = search(e, "position startpos", "go nodes 100")
                self.assertIn(move, legal_in("position startpos"), r)
                fill = [int(l.split()[2]) for l in infos if l.startswith("info hashfull ")]
                self.assertEqual(len(fill), 1, (r, infos))
                self.assertLessEqual(fill[0], 25, r)

    def test_no_legal_root_move(self):
        # Checkmated and stalemated roots answer "bestmove 0000"; the process goes on.
        with Engine(BINARY) as e:
            for fen in ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"):
                move, ponder, _ = search(e, "position fen " + fen, "go depth 5")
                self.assertEqual(move, "0000")
                self.assertIsNone(ponder)
                e.send("isready")
                e.expect("^readyok$")
            e.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go infinite")
            self.assertEqual(e.quiet(0.2), [])
            e.send("stop")
            self.assertEqual(bestmove(e)[0], "0000")
            move, _, _ = search(e, "position startpos", "go depth 3")
            self.assertIn(move, legal_in("position startpos"))

    def test_multipv_with_two_legal_moves(self):
        with Engine(BINARY) as e:
            e.send("setoption name MultiPV value 3")
            position = "position fen k7/p7/8/8/8/8/1R6/K7 b - - 0 1"
            _, _, infos = search(e, position, "go depth 4")
            last = {}
            for l in infos:
                if " multipv " in l:
                    w = l.split()
                    last[w[w.index("multipv") + 1]] = w[w.index("pv") + 1]
            self.assertEqual(set(last), {"1", "2"})
            self.assertEqual(set(last.values()), {"a7a6", "a7a5"})

    def test_multipv_lines_are_distinct_and_numbered(self):
        with Engine(BINARY) as e:
            e.send("setoption name multipv value 4")
            _, _, infos = search(e, "position startpos", "go depth 5")
            depth5 = [l for l in infos if l.startswith("info depth 5 ")]
            firsts = {}
            for l in depth5:
                w = l.split()
                firsts[w[w.index("multipv") + 1]] = w[w.index("pv") + 1]
            self.assertEqual(set(firsts), {"1", "2", "3", "4"})
            self.assertEqual(len(set(firsts.values())), 4)


def pos_after(position, move):
    return position + (" " if " moves " in position else " moves ") + move


def check_pv(test, position, moves):
    for m in moves:
        test.assertIn(m, legal_in(position), (position, moves))
        position = pos_after(position, m)


class HandOver(unittest.TestCase):
    def stop_latency(self, multipv):
        with Engine(BINARY) as e:
            e.send("setoption name MultiPV value %d" % multipv, "isready")
            e.expect("^readyok$")
            for position in ("position startpos", "position fen r2q2k1/pp1rbppp/4pn2/2P5/"
                             "1P3B2/6P1/P3QPBP/1R3RK1 w - - 0 1"):
                e.send(position, "go infinite")
                time.sleep(0.5 * SLOWDOWN)
                start = time.monotonic()
                e.send("stop")
                move, _, _ = bestmove(e)
                self.assertLess(time.monotonic() - start, 0.5 * SLOWDOWN)
                self.assertIn(move, legal_in(position))
                e.send("isready")
                e.expect("^readyok$")

    def test_stop_latency_multipv_1(self):
        self.stop_latency(1)

    def test_stop_latency_multipv_8(self):
        self.stop_latency(8)

    def test_ponder_waits_for_ponderhit_or_stop(self):
        with Engine(BINARY) as e:
            position = "position startpos moves e2e4"
            e.send(position, "go ponder wtime 2000 btime 2000")
            out = e.quiet(0.8 * SLOWDOWN)
            self.assertFalse([l for l in out if l.startswith("bestmove")], out)
            e.send("isready")
            e.expect("^readyok$")
            e.send("ponderhit")
            move, _, _ = bestmove(e, 5)
            self.assertIn(move, legal_in(position))
            # A ponder search that ends by itself still waits; "stop" announces it.
            e.send(position, "go ponder depth 2")
            out = e.quiet(0.5 * SLOWDOWN)
            self.assertFalse([l for l in out if l.startswith("bestmove")], out)
            e.send("stop")
            move, _, _ = bestmove(e, 5)
            self.assertIn(move, legal_in(position))

    def test_position_during_a_search_ends_its_lines(self):
        # The search of 1. e4 is dropped by the next position: after the next "go" every line
        # is the new search's, its moves legal after 1. d4.
        with Engine(BINARY) as e:
            e.send("position startpos moves e2e4", "go infinite")
            time.sleep(1.0)
            position = "position startpos moves d2d4"
            e.send(position, "isready")
            e.expect("^readyok$")
            self.check_own_search(e, position, "go depth 3")

    def test_bench_sends_no_line_to_the_next_search(self):
        # The benchmark searches its own positions: after the next "go" every line is the new
        # search's, its moves legal after 1. e4.
        with Engine(BINARY) as e:
            e.send("bench", "isready")
            e.expect("^readyok$", 300)
            position = "position startpos moves e2e4"
            e.send(position)
            self.check_own_search(e, position, "go depth 4")

    def check_own_search(self, e, position, go):
        """Searches the position already set: the move and every line's PV are legal there."""
        move, _, infos = search(e, "isready", go)
        self.assertIn(move, legal_in(position))
        self.assertTrue(infos)
        for l in infos:
            if " pv " in l:
                check_pv(self, position, l.split(" pv ")[1].split())

    def test_go_refused_while_searching_and_isready_answered(self):
        with Engine(BINARY) as e:
            e.send("position startpos", "go infinite")
            time.sleep(0.1)
            e.send("go depth 1", "isready")
            e.expect("^readyok$", 2)
            e.send("stop")
            bestmove(e)
            self.assertFalse([l for l in e.quiet(0.3) if l.startswith("bestmove")])

    def test_one_move_form_and_two_position_commands(self):
        with Engine(BINARY) as e:
            for cmds, position in [
                (["position startpos", "position startpos moves"], "position startpos"),
                (["position startpos moves e2e4", "position startpos moves e2e4 e7e5"],
                 "position startpos moves e2e4 e7e5"),
                (["position startpos moves e2e4", "position startpos moves e2e4"],
                 "position startpos moves e2e4"),
                (["position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1",
                  "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1 moves"],
                 "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1"),
                (["position startpos moves e2e4 ", "position startpos moves e2e4 c7c5"],
                 "position startpos moves e2e4 c7c5"),
            ]:
                e.send(*cmds)
                move, _, _ = search(e, "isready", "go depth 2")
                self.assertIn(move, legal_in(position), cmds)
            # After the engine's own move the next command adds one move to it.
            move, _, _ = search(e, "position startpos moves e2e4", "go depth 3")
            position = "position startpos moves e2e4 %s g1f3" % move
            reply, _, _ = search(e, position, "go depth 3")
            self.assertIn(reply, legal_in(position))

    def test_bad_input_keeps_the_position(self):
        bad = [
            "position fen garbage",
            "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
            "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
            "position fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1",
            "usermove zz",
            "usermove e2e5",
            "setoption name Hash value lots",
            "setoption name MultiPV value -3",
            "setoption name",
        ]
        with Engine(BINARY) as e:
            position = "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
            self.assertIn(search(e, position, "go depth x nodes")[0], legal_in(position))
            e.send(position)
            for line in bad:
                e.send(line)
            e.send("isready")
            e.expect("^readyok$")
            move, _, _ = search(e, "isready", "go depth 3")
            self.assertIn(move, legal_in(position))
            e.send("quit")
            self.assertEqual(e.wait(), 0)

    def test_usermove_then_eval(self):
        with Engine(BINARY) as e:
            e.send("position startpos", "usermove e2e4", "eval")
            e.expect("Total score", 5)
            move, _, _ = search(e, "isready", "go depth 3")
            self.assertIn(move, legal_in("position startpos moves e2e4"))

    def test_limited_strength_answers(self):
        with Engine(BINARY) as e:
            e.send("setoption name UCI_LimitStrength value true",
                   "setoption name UCI_Elo value 1500")
            move, _, _ = search(e, "position startpos", "go depth 8", 5)
            self.assertIn(move, legal_in("position startpos"))
            start = time.monotonic()
            move, ponder, _ = search(e, "position startpos", "go movetime 1000", 5)
            self.assertGreater(time.monotonic() - start, 0.6)
            self.assertIsNone(ponder)
            start = time.monotonic()
            move, _, _ = search(e, "position startpos moves e2e4", "go wtime 1000 btime 1000", 5)
            self.assertLess(time.monotonic() - start, 1.0 * SLOWDOWN)


class RefusedTextsAndLimits(unittest.TestCase):
    QUEEN = "position fen rnbqkbnr/ppppppPp/8/8/8/P7/1PPPPP1P/RNBQKBNR b KQkq - 0 1 moves"

    def test_refused_move_texts_leave_the_true_position(self):
        # (commands sent after the last position, the position they leave; None: unchanged)
        cases = [
            ([self.QUEEN + " h7h6", self.QUEEN + " h7h6 g7f8q", self.QUEEN + " h7h6 g7f8q e8h8",
              self.QUEEN + " h7h6 g7f8q e8f8"], self.QUEEN + " h7h6 g7f8q e8f8"),
            (["position startpos moves e1h1"], "position startpos"),  # played up to e1h1
            (["position startpos moves e2e4 e7e5 g1f3 b8c6",
              "position startpos moves e2e4 e7e5 g1f3 b8c6 e1g1"],
             "position startpos moves e2e4 e7e5 g1f3 b8c6"),
            (["position fen 4k3/8/8/3Pp3/8/8/8/4K3 b - - 0 1",
              "position fen 4k3/8/8/3Pp3/8/8/8/4K3 b - - 0 1 moves d5e6"],
             "position fen 4k3/8/8/3Pp3/8/8/8/4K3 b - - 0 1"),
            (["position fen 4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1 moves d4e3"],
             "position fen 4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1"),
        ]
        with Engine(BINARY) as e:
            last = "position startpos moves d2d4"
            for sent, position in cases:
                e.send(last)
                e.send(*sent)
                position = position or last
                move, ponder, infos = search(e, "isready", "go depth 3")
                self.assertIn(move, legal_in(position), sent)
                if ponder:
                    self.assertIn(ponder, legal_in(pos_after(position, move)), sent)
                for l in infos:
                    if " pv " in l:
                        check_pv(self, position, l.split(" pv ")[1].split())
                last = position

    def test_a_refused_move_ends_the_move_list(self):
        # (options, position command, the position up to the refused text, the refused text)
        chess960 = "setoption name UCI_Chess960 value true"
        cases = [
            ([], "position startpos moves e2e4 e2e4 e7e5", "position startpos moves e2e4",
             "e2e4"),
            ([], "position startpos moves g1f3 xyz b8c6", "position startpos moves g1f3", "xyz"),
            ([chess960], "position startpos moves e2e4 e7e5 e1h1 g8f6",
             "position startpos moves e2e4 e7e5", "e1h1"),
            ([], "position startpos moves e2e4 0000", "position startpos moves e2e4", "0000"),
            ([], "position startpos moves e2e5", "position startpos", "e2e5"),
            ([], "position startpos moves e2e4 e7e5 e1g1", "position startpos moves e2e4 e7e5",
             "e1g1"),
        ]
        for options, sent, position, refused in cases:
            with self.subTest(sent), Engine(BINARY) as e:
                # A position none of whose moves is legal in the cases' positions.
                e.send("position fen 7k/8/8/8/8/8/8/7K w - - 0 1", *options)
                e.send(sent)
                # Standard move texts from here on, as the referee writes them.
                e.send("setoption name UCI_Chess960 value false")
                move, ponder, infos = search(e, "isready", "go depth 3")
                self.assertIn(move, legal_in(position))
                if ponder:
                    self.assertIn(ponder, legal_in(pos_after(position, move)))
                for l in infos:
                    if " pv " in l:
                        check_pv(self, position, l.split(" pv ")[1].split())
                notes = [l for l in infos if l.startswith("info string")]
                self.assertEqual(len(notes), 1, infos)
                self.assertIn(" " + refused + ",", notes[0])
                # The engine holds the accepted moves and its own: one more is the one-move form.
                held = pos_after(position, move)
                if not legal_in(held):
                    continue
                nxt = pos_after(held, sorted(legal_in(held))[0])
                move, _, infos = search(e, nxt, "go depth 2")
                self.assertIn(move, legal_in(nxt))
                self.assertFalse([l for l in infos if l.startswith("info string")], infos)

    def test_a_search_stopped_at_once_keeps_to_searchmoves(self):
        with Engine(BINARY) as e:
            for nodes in (0, 1, 2, 3, 40):
                move, _, _ = search(e, "position startpos",
                                    "go nodes %d searchmoves g2g4" % nodes)
                self.assertEqual(move, "g2g4", nodes)
                move, _, _ = search(e, "position startpos moves e2e4",
                                    "go nodes %d searchmoves h7h6 a7a5" % nodes)
                self.assertIn(move, ("h7h6", "a7a5"), nodes)
            # The extra MultiPV lines range over all root moves; the answer keeps to the list.
            e.send("setoption name MultiPV value 3")
            for go in ("go depth 4 searchmoves a2a3 h2h3", "go nodes 3 searchmoves h2h3"):
                move, ponder, _ = search(e, "position startpos", go)
                self.assertIn(move, ("a2a3", "h2h3"), go)
                if ponder:
                    self.assertIn(ponder, legal_in("position startpos moves " + move), go)

    @staticmethod
    def hard_limit(clock, movestogo=40, margin=150, reply=30):
        """The engine's hard limit in ms for its own clock without increment."""
        per = clock // (movestogo + 2)
        hard = 2 * ((per // 2) * movestogo // 40 + (per - per // 4))
        return min(hard, clock - margin - (movestogo - 1) * reply)

    def test_endgame_tables_are_built_within_the_clock(self):
        # The first search in these endings starts building a table; the move still comes
        # within the hard limit of the clock (scaled to the emulator's speed).
        cases = [("8/8/8/8/8/8/8/KQ5k w - - 0 1", 20000),
                 ("8/8/4k3/8/2B5/2N5/8/4K3 w - - 0 1", 12000),
                 ("8/8/8/8/8/8/8/k5QK b - - 0 1", 20000)]
        for fen, clock in cases:
            clock = int(clock * SLOWDOWN)
            limit = self.hard_limit(clock) / 1000.0 + 0.25 * SLOWDOWN
            with Engine(BINARY) as e:
                e.send("isready")
                e.expect("^readyok$", 30)
                e.send("position fen " + fen)
                start = time.monotonic()
                e.send("go wtime %d btime %d" % (clock, clock))
                move, _, _ = bestmove(e, 30)
                took = time.monotonic() - start
                self.assertLess(took, limit, fen)
                self.assertIn(move, legal_in("position fen " + fen), fen)

    def test_mate_in_one_with_or_without_the_table(self):
        # With 10 s the first search builds the KQKR table, with 3 s it builds none; the root
        # takes the mate at hand both times (b1a1 mates in two and is searched first).
        for clock in (10000, 3000):
            with self.subTest(clock), Engine(BINARY) as e:
                move, _, infos = search(e, "position fen 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1",
                                        "go wtime %d btime %d" % (clock, clock), 30)
                self.assertEqual(move, "b1b8", infos)
                self.assertIn(" score mate 1 ", [l for l in infos if " pv " in l][-1])


START_KEY = 0x463b96181691fc9c  # Polyglot key of the start position


def book_record(key, frm, to, weight):
    move = (frm << 6) | to
    return struct.pack(">QHHI", key, move, weight, 0)


class OwnBook(unittest.TestCase):
    def test_one_entry_book_answers_at_once(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "Zindrel.bin"), "wb") as f:
                f.write(book_record(START_KEY, 11, 27, 1))  # d2d4
            with Engine(BINARY, cwd=d) as e:
                e.send("setoption name OwnBook value true", "position startpos", "go")
                self.assertEqual(e.readline(), "bestmove d2d4")
                # The move is not made: a search of the same position follows.
                e.send("setoption name OwnBook value false", "go depth 2")
                move, _, _ = bestmove(e)
                self.assertIn(move, legal_in("position startpos"))
                # Outside the book the engine searches.
                e.send("setoption name OwnBook value true")
                move, _, infos = search(e, "position startpos moves e2e4", "go depth 2")
                self.assertTrue(infos)

    def test_without_book_file_ownbook_stays_off(self):
        # (name, what takes the book's name in the working directory)
        for name, make in [("no file", lambda path: None), ("a named pipe", os.mkfifo)]:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                make(os.path.join(d, "Zindrel.bin"))
                with Engine(BINARY, cwd=d) as e:
                    e.send("uci")
                    e.expect("^uciok$")
                    e.send("isready")
                    e.expect("^readyok$")
                    e.send("setoption name OwnBook value true", "position startpos",
                           "go depth 2")
                    move, _, infos = bestmove(e)
                    self.assertIn(move, legal_in("position startpos"))
                    self.assertTrue(infos)


# Every name a log of the "Debug" option may take in the working directory.
LOG_NAMES = (["uci_eng_%d.log" % i for i in range(512)] +
             ["analysis_%d.log" % i for i in range(16)] + ["eval_log.log"])
KNOWN_TEXT = "another program's file\n"


class DebugLogs(unittest.TestCase):
    def test_logs_write_only_regular_files_of_their_own_name(self):
        # (name, what takes every log name beforehand, or None)
        for name, make in [("new files", None),
                           ("links to a file", lambda target, path: os.symlink(target, path)),
                           ("named pipes", lambda target, path: os.mkfifo(path))]:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                target = os.path.join(d, "target.txt")
                with open(target, "w") as f:
                    f.write(KNOWN_TEXT)
                if make:
                    for log in LOG_NAMES:
                        make(target, os.path.join(d, log))
                with Engine(BINARY, cwd=d) as e:
                    e.send("setoption name Debug value true")
                    move, _, infos = search(e, "position startpos", "go depth 3")
                    self.assertIn(move, legal_in("position startpos"))
                    self.assertTrue(infos)
                    e.send("setoption name Debug value false", "quit")
                    self.assertEqual(e.wait(), 0)
                with open(target) as f:
                    self.assertEqual(f.read(), KNOWN_TEXT)
                if make:
                    continue
                written = [n for n in os.listdir(d) if n.startswith("uci_eng_")]
                self.assertEqual(len(written), 1, written)
                with open(os.path.join(d, written[0])) as f:
                    text = f.read()
                self.assertIn("engine <- go depth 3\n", text)
                self.assertIn("engine -> bestmove %s" % move, text)


if __name__ == "__main__":
    try:
        unittest.main(argv=[sys.argv[0]])
    finally:
        if REFEREE:
            REFEREE.close()
