"""Answers on short clocks, timed through the pipe from writing "position" and "go" to reading
"bestmove": a clock that holds no more than the answers still to come is answered after the
first iteration and within the engine's reply margin (150 ms); every other short clock is
answered within the clock. Run natively and under emulation (optimised builds only)."""
import os
import sys
import time
import unittest

from engine_driver import Engine, binary_from_argv
from referee import RefereeCase

BINARY = os.path.abspath(binary_from_argv())
REPLY_MARGIN_MS = 150
ROUNDS = 4

POSITIONS = [
    "position startpos moves e2e4 e7e5",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position testpos",
    "position fen r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "position fen 2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 1",
]
TESTPOS = "b4bN1/4p1p1/1Q1p2K1/q1np4/3p1Rnk/6pr/4Rppr/3N4 w - - 0 1"

# Own clocks (both sides alike) that leave nothing beyond the answers to come.
SPENT = ["go wtime 19 btime 19 winc 10 binc 10", "go wtime 15 btime 15 movestogo 25",
         "go wtime 0 btime 0", "go wtime 500 btime 500 winc 10 binc 10",
         "go wtime 1000 btime 1000 movestogo 60", "go wtime 70 btime 70 movestogo 1"]
# Short clocks with time to think: (go, own clock ms).
SHORT = [("go wtime 300 btime 300 winc 100 binc 100", 300),
         ("go wtime 300 btime 300 movestogo 1", 300),
         ("go wtime 1000 btime 1000 winc 10 binc 10", 1000),
         ("go wtime 400 btime 400 movestogo 2", 400),
         ("go wtime 2000 btime 2000", 2000)]


class Replies(RefereeCase):
    def legal(self, position):
        return self.referee.legal_moves_at(position.replace("position testpos",
                                                            "position fen " + TESTPOS))

    def answer(self, e, position, go):
        """(move, milliseconds, last depth shown)"""
        start = time.monotonic()
        e.send(position, go)
        m, seen = e.expect(r"^bestmove (\S+)", 10)
        took = (time.monotonic() - start) * 1000.0
        depths = [int(l.split()[2]) for l in seen if l.startswith("info depth ")]
        move = m.group(1)
        self.assertIn(move, self.legal(position), (position, go))
        return move, took, depths[-1] if depths else None

    def within(self, e, position, go, limit):
        """Answers within the limit; an answer held up by the machine (another program on the
        cores) is asked again, up to twice, and the quickest counts."""
        times = []
        for _ in range(3):
            _, took, depth = self.answer(e, position, go)
            times.append(took)
            if took < limit:
                break
        self.assertLess(min(times), limit, (position, go, times))
        return depth

    def test_short_clocks(self):
        with Engine(BINARY) as e:
            e.send("uci")
            e.expect("^uciok$", 30)
            for position in POSITIONS:  # the code paths once, as in a game
                self.answer(e, position, "go depth 2")
            for _ in range(ROUNDS):
                for position in POSITIONS:
                    for go in SPENT:
                        depth = self.within(e, position, go, REPLY_MARGIN_MS)
                        self.assertEqual(depth, 1, (position, go))
                    for go, own in SHORT:
                        self.within(e, position, go, own)
            e.send("quit")
            self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
