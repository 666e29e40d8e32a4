"""Hostile input to tolvane in UCI mode: after every malformed line the engine still answers
"isready" at once, plays a legal move from the start position, announces exactly one bestmove
per search (none before "stop" in an infinite or ponder search) and keeps the position a
refused command would have spoilt."""
import os
import random
import re
import sys
import time
import unittest
import warnings

from engine_driver import Engine, binary_from_argv, SLOWDOWN
from referee import Referee, RefereeCase, check_pv_legal

BINARY = None

GOOD_FEN = "r3k2r/ppp2ppp/2n1bn2/3qp3/3P4/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 4 9"
KINGS_FEN = "4k3/8/8/8/8/8/8/4K3 w - - 0 1"
LONG = "x" * 100000

# Each case: (name, input lines or raw bytes, bestmoves it must announce (a range), position
# on the board afterwards as (fen, moves) or None when the case ends with "position startpos"
# anyway). Cases run after "position fen GOOD_FEN", so a refused command keeps that position.
# "stop" follows every case after a short pause, so that a long search ends.
G = (GOOD_FEN, [])
SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]
CASES = [
    # Malformed FENs: refused, the previous position stays.
    ("fen no fields", ["position fen"], (0, 0), G),
    ("fen board only", ["position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"], (0, 0), G),
    ("fen seven ranks", ["position fen 8/8/8/8/8/8/4K2k w - - 0 1"], (0, 0), G),
    ("fen nine ranks", ["position fen 4k3/8/8/8/8/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen short rank", ["position fen 4k3/7/8/8/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen long rank", ["position fen 4k3/9/8/8/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen long run", ["position fen 4k3/44/8/8/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen bad letter", ["position fen 4k3/8/8/3X4/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen high bytes", [b"position fen 4k3/8/8/3\xc3\xa9\xff3/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen bad side", ["position fen " + KINGS_FEN.replace(" w ", " x ")], (0, 0), G),
    ("fen side word", ["position fen " + KINGS_FEN.replace(" w ", " white ")], (0, 0), G),
    ("fen two kings", ["position fen 4k3/8/8/8/8/8/8/3KK3 w - - 0 1"], (0, 0), G),
    ("fen no kings", ["position fen 8/8/8/8/8/8/8/8 w - - 0 1"], (0, 0), G),
    ("fen no black king", ["position fen 8/8/8/8/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen pawn rank 8", ["position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1"], (0, 0), G),
    ("fen pawn rank 1", ["position fen 4k3/8/8/8/8/8/8/p3K3 w - - 0 1"], (0, 0), G),
    ("fen nine pawns", ["position fen 4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"], (0, 0), G),
    ("fen 17 men", ["position fen 4k3/8/8/8/QQQQQQQQ/8/PPPPPPPP/4K3 w - - 0 1"], (0, 0), G),
    ("fen not to move in check", ["position fen 4k3/8/8/8/8/8/8/r3K3 b - - 0 1"], (0, 0), G),
    ("fen bad castling", ["position fen r3k2r/8/8/8/8/8/8/R3K2R w KQxq - 0 1"], (0, 0), G),
    ("fen bad en passant", ["position fen " + KINGS_FEN.replace(" - 0", " z9 0")], (0, 0), G),
    ("fen long en passant", ["position fen " + KINGS_FEN.replace(" - 0", " e3e4 0")], (0, 0), G),
    ("fen very long", ["position fen " + "8/" * 5000 + " w - - 0 1"], (0, 0), G),
    ("fen long field", ["position fen " + "1" * 3000 + " w - - 0 1"], (0, 0), G),
    ("fen long junk first", ["position fen " + "x" * 300 + " 4k3/8/8/8/8/8/8/4K3 b - - 0 1"], (0, 0), G),
    ("fen long junk inside", ["position fen 4k3/8/8/8/8/8/8/4K3 " + "w" * 300 + " b - - 0 1"],
     (0, 0), G),
    ("fen slashes", ["position fen ////////"], (0, 0), G),
    ("fen junk moves", ["position fen junk moves e2e4"], (0, 0), G),
    # Odd but loadable FENs: accepted, a move legal there follows.
    ("fen huge counters", ["position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 -7"],
     (0, 0), (KINGS_FEN, [])),
    ("fen castling without rooks", ["position fen 4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1"],
     (0, 0), (KINGS_FEN, [])),
    ("fen en passant without pawn", ["position fen 4k3/8/8/8/8/8/8/4K3 w - e6 0 1"],
     (0, 0), (KINGS_FEN, [])),
    ("fen no counters", ["position fen 4k3/8/8/8/8/8/8/4K3 b"], (0, 0),
     ("4k3/8/8/8/8/8/8/4K3 b - - 0 1", [])),
    # "position" without a usable start, garbage, bad move lists.
    ("position alone", ["position"], (0, 0), G),
    ("position garbage", ["position garbage moves e2e4"], (0, 0), G),
    ("position moves only", ["position moves e2e4"], (0, 0), G),
    ("startpos bad moves", ["position startpos moves e2e5 zz 0000 e2e4 e7e5 e1g1 g1f3 a9a1 " +
                            "h7h8q e7 e2e4e5 g8f6x"], (0, 0), (None, ["e2e4", "e7e5", "g1f3", "g8f6"])),
    ("startpos null move", ["position startpos moves 0000"], (0, 0), (None, [])),
    ("startpos long move", ["position startpos moves " + "e2e4" * 5000], (0, 0), (None, ["e2e4"])),
    ("startpos moves word only", ["position startpos moves"], (0, 0), (None, [])),
    ("startpos trailing word", ["position startpos junk e2e4"], (0, 0), (None, [])),
    ("many moves", ["position startpos moves " + " ".join(["g1f3 g8f6 f3g1 f6g8"] * 1200)],
     (0, 0), None),
    ("moves beyond a full record", ["position startpos moves " + " ".join(SHUFFLE * 1030) +
                                    " e2e4"], (0, 0), (None, SHUFFLE * 1030 + ["e2e4"])),
    # With Ponder off the engine keeps its board and plays only the moves beyond it.
    ("own board beyond a full record", ["setoption name Ponder value false", "ucinewgame",
                                        "position startpos moves " + " ".join(SHUFFLE * 1000),
                                        "position startpos moves " + " ".join(SHUFFLE * 1100) +
                                        " d2d4", "setoption name Ponder value true"],
     (0, 0), (None, SHUFFLE * 1100 + ["d2d4"])),
    # With Ponder off the board is kept only while the interface's list continues it.
    ("ponder off: another opening", ["setoption name Ponder value false", "ucinewgame",
                                     "position startpos moves e2e4 e7e5", "go depth 2",
                                     "position startpos moves d2d4",
                                     "setoption name Ponder value true"],
     (1, 1), (None, ["d2d4"])),
    ("ponder off: take-back", ["setoption name Ponder value false", "ucinewgame",
                               "position startpos moves e2e4 e7e5", "go depth 2",
                               "position startpos moves e2e4 e7e5",
                               "setoption name Ponder value true"],
     (1, 1), (None, ["e2e4", "e7e5"])),
    ("ponder off: new game without ucinewgame", ["setoption name Ponder value false",
                                                 "ucinewgame", "position startpos moves d2d4",
                                                 "go depth 2", "position startpos moves e2e4",
                                                 "setoption name Ponder value true"],
     (1, 1), (None, ["e2e4"])),
    ("ponder off: another move than the engine's", ["setoption name Ponder value false",
                                                    "ucinewgame",
                                                    "position startpos moves e2e4 e7e5",
                                                    "go depth 2",
                                                    "position startpos moves e2e4 e7e5 a2a3 a7a6",
                                                    "setoption name Ponder value true"],
     (1, 1), (None, ["e2e4", "e7e5", "a2a3", "a7a6"])),
    ("ponder off: start position after a FEN", ["setoption name Ponder value false",
                                                "ucinewgame", "position fen " + KINGS_FEN,
                                                "go depth 2", "position startpos moves e2e4",
                                                "setoption name Ponder value true"],
     (1, 1), (None, ["e2e4"])),
    ("moves near a full record", ["position startpos moves " +
                                  " ".join(["g1f3 g8f6 f3g1 f6g8"] * 1022), "go depth 5"],
     (1, 1), None),
    # "go" with missing, garbage, negative and huge numbers for every parameter.
    ("go missing values", ["position startpos", "go wtime btime winc binc movestogo depth "
                           "movetime nodes mate"], (1, 1), None),
    ("go value at end", ["position startpos", "go depth"], (1, 1), None),
    ("go garbage values", ["position startpos", "go wtime x btime y winc z binc q movestogo ? "
                           "depth * movetime - nodes / mate @"], (1, 1), None),
    ("go negative values", ["position startpos", "go wtime -5 btime -5 winc -5 binc -5 "
                            "movestogo -5 nodes -5 mate -5"], (1, 1), None),
    ("go negative depth", ["position startpos", "go depth -3"], (1, 1), None),
    ("go negative movetime", ["position startpos", "go movetime -100"], (1, 1), None),
    ("go movestogo zero", ["position startpos", "go wtime 300 btime 300 movestogo 0"], (1, 1), None),
    ("go movestogo minus two", ["position startpos", "go wtime 300 btime 300 movestogo -2"],
     (1, 1), None),
    ("go huge clocks", ["position startpos", "go wtime 99999999999999999999 btime " +
                        "99999999999999999999 winc 9999999999 binc 9999999999"], (1, 1), None),
    ("go huge increment", ["position startpos", "go wtime 1000 btime 1000 winc 2147483647 "
                           "binc 2147483647"], (1, 1), None),
    ("go huge movestogo", ["position startpos", "go wtime 300 btime 300 movestogo 2147483647"],
     (1, 1), None),
    ("go huge depth", ["position startpos", "go depth 99999999999"], (1, 1), None),
    ("go huge movetime", ["position startpos", "go movetime 99999999999"], (1, 1), None),
    ("go huge nodes mate", ["position startpos", "go nodes 99999999999 mate 99999999999"],
     (1, 1), None),
    ("go searchmoves junk", ["position startpos", "go searchmoves e2e4 zz 0000 depth 2"],
     (1, 1), None),
    ("go infinite junk", ["position startpos", "go infinite depth 1 wtime x"], (1, 1), None),
    ("go ponder junk", ["position startpos", "go ponder wtime -1 btime z"], (1, 1), None),
    ("go mate root", ["position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go wtime -1"], (1, 1),
     ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", [])),
    # "setoption" without name or value, unknown options, garbage and huge values.
    ("setoption alone", ["setoption"], (0, 0), G),
    ("setoption no name", ["setoption value 3"], (0, 0), G),
    ("setoption name only", ["setoption name"], (0, 0), G),
    ("setoption name value", ["setoption name value"], (0, 0), G),
    ("setoption value first", ["setoption value 5 name Hash"], (0, 0), G),
    ("setoption unknown", ["setoption name Frobnicate value 7", "setoption name Hash Extra "
                           "value 9"], (0, 0), G),
    ("hash zero", ["setoption name Hash value 0"], (0, 0), G),
    ("hash negative", ["setoption name Hash value -1"], (0, 0), G),
    ("hash far below", ["setoption name Hash value -99999999999999999999999"], (0, 0), G),
    ("hash text", ["setoption name Hash value abc"], (0, 0), G),
    ("hash empty", ["setoption name Hash value"], (0, 0), G),
    ("hash small again", ["setoption name Hash value 8"], (0, 0), G),
    ("multipv zero", ["setoption name MultiPV value 0", "position startpos", "go depth 2"],
     (1, 1), None),
    ("multipv negative", ["setoption name MultiPV value -5", "position startpos", "go infinite"],
     (1, 1), None),
    ("multipv huge", ["setoption name MultiPV value 1000", "position startpos", "go infinite"],
     (1, 1), None),
    ("multipv text", ["setoption name MultiPV value lots", "setoption name MultiPV value 1"],
     (0, 0), G),
    # With Ponder off "go ponder" is a timed search; Ponder goes back on for the next cases.
    ("ponder garbage", ["setoption name Ponder value xyz", "position startpos",
                        "go ponder wtime 100 btime 100", "setoption name Ponder value true"],
     (1, 1), None),
    ("chess960 garbage", ["setoption name UCI_Chess960 value maybe"], (0, 0), G),
    ("text options huge", ["setoption name Book File value " + LONG[:5000],
                           "setoption name GtbTbPath value " + "y " * 3000,
                           "setoption name Bitbases Path value " + LONG[:900]], (0, 0), G),
    ("number options garbage", ["setoption name GtbTbCache value -99999999999",
                                "setoption name Bitbases Men value zz",
                                "setoption name Bitbases Cache Size value 99999999999",
                                "setoption name Bitbases Load value LOAD_ALL",
                                "setoption name EndGames Tablebases value Everything",
                                "setoption name OwnBook value perhaps"], (0, 0), G),
    ("buttons with values", ["setoption name Clear Hash value 5",
                             "setoption name Clear Tablebases Cache value x"], (0, 0), G),
    ("ucinewgame flag garbage", ["setoption name GUI support 'Ucinewgame Command' value ??",
                                 "setoption name GUI support 'Ucinewgame Command' value true"],
     (0, 0), G),
    # Line forms: tabs, carriage returns, NUL bytes, high bytes, long lines, bursts.
    ("tabs", [b"\tposition\tstartpos\tmoves\te2e4\t\t"], (0, 0), (None, ["e2e4"])),
    ("carriage returns", [b"position startpos moves d2d4\r\r"], (0, 0), (None, ["d2d4"])),
    ("lone carriage return inside", [b"position startpos\rmoves e2e4"], (0, 0), G),
    ("nul inside", [b"isr\x00eady", b"position startpos moves e2\x00e4"], (0, 0), (None, [])),
    ("high bytes", [b"\xff\xfe\x80 \xc3\xa9", b"position startpos moves e2e4\xff"], (0, 0),
     (None, ["e2e4"])),
    ("long garbage line", [LONG.encode()], (0, 0), G),
    ("long line with command tail", [LONG.encode() + b" position startpos"], (0, 0), G),
    ("long blank line", [b" " * 100000 + b"x"], (0, 0), G),
    ("long position line", [b"position startpos moves " + b"e2e4 " * 20000], (0, 0), G),
    ("burst", [b"\n".join(b"position startpos moves e2e4\nisready\nuci\nsetoption name Hash "
                         b"value 8" for _ in range(200))], (0, 0), (None, ["e2e4"])),
    ("stop idle", ["stop", "stop"], (0, 0), G),
    ("ponderhit idle", ["ponderhit"], (0, 0), G),
    ("uci again", ["uci"], (0, 0), G),
    ("unknown words", ["xyzzy", "isready now please", "GO depth 1", "Position startpos"],
     (0, 0), G),
    ("mate root infinite", ["position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go infinite"], (1, 1),
     ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", [])),
    ("stalemate root ponder", ["position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                               "go ponder wtime 1000 btime 1000"], (1, 1),
     ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", [])),
    ("mate root multipv", ["setoption name MultiPV value 3",
                           "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go infinite"],
     (1, 1), None),
    ("go twice infinite", ["position startpos", "go infinite", "go infinite"], (1, 1), None),
    ("go twice timed", ["position startpos", "go depth 3", "go depth 3"], (1, 2), None),
    ("go infinite then position", ["position startpos", "go infinite",
                                   "position startpos moves e2e4", "go depth 2"], (1, 1), None),
    ("ponderhit then stop", ["position startpos", "go ponder wtime 100000 btime 100000",
                             "ponderhit", "ponderhit"], (1, 1), None),
]

# The largest table (1 GB) takes seconds to clear: only where the engine runs at full speed.
if SLOWDOWN == 1:
    CASES.append(("hash huge", ["setoption name Hash value 999999999",
                                "setoption name Hash value 8"], (0, 0), G))

# Words the fuzz loop draws from ("quit" and empty lines are left out: both end the session).
FUZZ_WORDS = ("uci isready ucinewgame position startpos fen moves go infinite ponder wtime "
              "btime winc binc movestogo depth movetime nodes mate searchmoves setoption name "
              "value Hash MultiPV Ponder OwnBook UCI_Chess960 Clear stop ponderhit true false "
              "e2e4 e7e5 g1f3 0000 e1g1 a7a8q h2h1n KQkq - w b").split()
FUZZ_FEN_PARTS = ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "4k3/8/8/8/8/8/8/4K3",
                  "8/8/8", "k7/8", "K7/8/8/8/8/8/8/7k", "pppppppp/PPPPPPPP", "9/9")
# Searches of the interface's steps in the fuzz loop.
GUI_GOES = ("go depth 2", "go depth 3", "go wtime 300 btime 300", "go movetime 30",
            "go ponder depth 2")
FUZZ_NUMBERS = ("0", "1", "-1", "2", "100", "999999999999", "-2147483648", "2147483647",
                "65536", "3.5", "1e9", "0x10")


class Hostile(RefereeCase):
    def start(self):
        self.unanswered = 0
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        e.send("setoption name Hash value 8")
        e.send("isready")
        e.expect("^readyok$", timeout=30)
        return e

    def send_case(self, e, lines):
        for line in lines:
            if isinstance(line, bytes):
                e.send_raw(line + b"\n")
                e.transcript.append("< " + repr(line[:80]))
            else:
                e.send(line)

    def until_ready(self, e, timeout=10):
        """Sends "isready"; returns what came before its "readyok" (after the answers to the
        fuzz loop's "isready" lines not yet seen)."""
        e.send("isready")
        lines = []
        for _ in range(self.unanswered + 1):
            _, got = e.expect("^readyok$", timeout=timeout)
            lines += got[:-1]
        self.unanswered = 0
        return lines

    def check_legal(self, fen, moves, best_line):
        words = best_line.split()
        legal = self.referee.legal_moves(fen, moves)
        if not legal:
            self.assertEqual(words[:2], ["bestmove", "0000"])
            return
        self.assertIn(words[1], legal, best_line)
        if len(words) >= 4 and words[2] == "ponder":
            self.assertIn(words[3], self.referee.legal_moves(fen, moves + [words[1]]), best_line)

    def check_healthy(self, e):
        """The engine answers at once and plays a legal move from the start position."""
        stray = self.until_ready(e)
        self.assertFalse([l for l in stray if l.startswith("bestmove")], stray)
        e.send("position startpos", "go depth 2")
        _, lines = e.expect("^bestmove ", timeout=20)
        self.check_legal(None, [], lines[-1])
        stray = self.until_ready(e)
        self.assertFalse([l for l in stray if l.startswith("bestmove")], stray)

    def run_case(self, e, lines, bestmoves, position):
        e.send("position fen " + GOOD_FEN)
        self.send_case(e, lines)
        has_go = any(isinstance(l, str) and l.startswith("go") for l in lines)
        early = e.quiet(0.1) if has_go else []
        # Only "stop" (or "ponderhit") ends an infinite or ponder search.
        waits = any(isinstance(l, str) and l.startswith("go ") and
                    (" infinite" in l or " ponder" in l) for l in lines)
        if waits and not [l for l in lines if l == "ponderhit" or "Ponder value" in l]:
            self.assertFalse([l for l in early if l.startswith("bestmove")], early)
        e.send("stop")
        # Every search of the case ends; then "isready" is answered.
        out = early
        deadline = time.monotonic() + 20
        while sum(1 for l in out if l.startswith("bestmove")) < bestmoves[0]:
            self.assertLess(time.monotonic(), deadline, "no bestmove\n" + e.dump())
            line = e.readline(timeout=20)
            self.assertIsNotNone(line, e.dump())
            out.append(line)
        # The case's own "isready" lines are answered too, each once.
        text = b"\n".join(l if isinstance(l, bytes) else l.encode() for l in lines)
        e.send("isready")
        seen = sum(1 for l in out if l == "readyok")
        for _ in range(text.split(b"\n").count(b"isready") + 1 - seen):
            _, got = e.expect("^readyok$", timeout=10)
            out += got[:-1]
        best = [l for l in out if l.startswith("bestmove")]
        self.assertTrue(bestmoves[0] <= len(best) <= bestmoves[1], e.dump())
        for b in best:
            self.assertRegex(b, r"^bestmove (0000|[a-h][1-8][a-h][1-8][qrbn]?)"
                                r"( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")
        if position is not None:
            fen, moves = position
            e.send("go depth 1")
            _, got = e.expect("^bestmove ", timeout=20)
            self.check_legal(fen, moves, got[-1])
        self.check_healthy(e)

    def test_case_table(self):
        e = self.start()
        for name, lines, bestmoves, position in CASES:
            with self.subTest(case=name):
                if e.proc.poll() is not None:
                    e = self.start()
                try:
                    self.run_case(e, lines, bestmoves, position)
                except AssertionError:
                    e.kill()
                    raise
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)

    def test_line_without_a_word_ends_the_session(self):
        for blank in (b"\n", b"\r\n", b" \t \r\n"):
            with self.subTest(line=blank):
                e = self.start()
                e.send_raw(blank)
                self.assertEqual(e.wait(), 0)

    def test_end_of_input(self):
        e = self.start()
        e.send("position startpos", "go depth 1")
        e.expect("^bestmove ")
        e.send_raw(b"position startpos moves e2e4")
        e.close_input()
        self.assertEqual(e.wait(), 0)

    def test_fuzz(self):
        self.fuzz(int(os.environ.get("FUZZ_SEED", "20261215")),
                  int(os.environ.get("FUZZ_LINES", "400")))

    def gui_step(self, e, rng, game):
        """What an interface does between the noise: Ponder on or off, perhaps "ucinewgame",
        then the game continued, taken back or replaced, and a search. The answer must be
        legal in the interface's position, whatever the noise left on the engine's board.
        Returns the game with the engine's move."""
        e.send("stop")
        self.until_ready(e)
        e.send("stop")
        self.until_ready(e)
        e.quiet(0.02)
        e.send("setoption name Ponder value %s" % rng.choice(("false", "false", "true")))
        if rng.random() < 0.2:
            e.send("ucinewgame")
        r = rng.random()
        if r < 0.5:
            moves = list(game)
        elif r < 0.75:
            moves = game[:max(0, len(game) - rng.randint(1, 3))]
        else:
            moves = []
        for _ in range(rng.randint(0, 3) if moves else rng.randint(0, 4)):
            legal = sorted(self.referee.legal_moves(None, moves))
            if not legal:
                break
            moves.append(rng.choice(legal))
        go = rng.choice(GUI_GOES)
        e.send(Referee.position_command(None, moves), go)
        if " ponder" in go:
            e.send("ponderhit")
        _, lines = e.expect("^bestmove ", timeout=20)
        try:
            self.check_legal(None, moves, lines[-1])
            for line in lines[:-1]:
                m = re.search(r" pv((?: \S+)*)$", line)
                if m:
                    check_pv_legal(self.referee, None, moves, m.group(1).split())
        except AssertionError as err:
            raise AssertionError("%s\n%s" % (err, e.dump()))
        best = lines[-1].split()[1]
        return moves + [best] if best != "0000" else moves

    def fuzz(self, seed, count):
        """Sends count random lines, some of them an interface's steps of a game; every 25
        lines the engine must be alive and well."""
        rng = random.Random(seed)
        e = self.start()
        game = []
        for i in range(count):
            if rng.random() < 0.15:
                game = self.gui_step(e, rng, game)
                continue
            words = []
            for _ in range(rng.randint(1, 12)):
                r = rng.random()
                if r < 0.55:
                    words.append(rng.choice(FUZZ_WORDS))
                elif r < 0.75:
                    words.append(rng.choice(FUZZ_NUMBERS))
                elif r < 0.9:
                    words.append(rng.choice(FUZZ_FEN_PARTS))
                else:
                    words.append("".join(chr(rng.randint(33, 126)) for _ in range(rng.randint(1, 8))))
            line = " ".join(words).encode()
            if rng.random() < 0.1:
                line += bytes([rng.randint(128, 255)]) + b"\t\r"
            if re.split(rb"[ \t]+", line.rstrip(b"\r").lstrip(b" \t"))[0] == b"isready":
                # Answered whether a search reads it or not (a search drops lines of 256
                # characters or more): counted, so that a later "readyok" is not taken for it.
                line = line[:200]
                self.unanswered += 1
            e.send_raw(line + b"\n")
            e.transcript.append("< " + repr(line))
            if i % 25 == 24:
                # Ends any search the noise started, then checks the engine is alive.
                e.send("stop")
                self.until_ready(e)
                e.send("stop")
                self.until_ready(e)
                e.quiet(0.05)
                self.check_healthy(e)
        e.send("stop")
        self.until_ready(e)
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
