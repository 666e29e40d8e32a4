"""Stress of the go/stop hand-over: hundreds of position / go infinite / stop rounds, sent in one
write and with small gaps, must give exactly one legal bestmove per go."""
import os
import random
import sys
import time
import unittest

from engine_driver import Engine, SLOWDOWN, binary_from_argv
from referee import RefereeCase

BINARY = os.path.abspath(binary_from_argv())
ROUNDS = int(200 / SLOWDOWN) if SLOWDOWN > 1 else 300

POSITIONS = [
    "position startpos",
    "position startpos moves e2e4 e7e5 g1f3",
    "position fen r2q2k1/pp1rbppp/4pn2/2P5/1P3B2/6P1/P3QPBP/1R3RK1 w - - 0 1",
    "position fen 8/8/4k3/8/2B5/2N5/8/4K3 w - - 0 1",
    "position fen 8/8/4k3/3r4/8/2Q5/8/4K3 b - - 0 1",
    "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
]


class Stress(RefereeCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.legal = {p: cls.referee.legal_moves_at(p) for p in POSITIONS}
        for p in POSITIONS:
            if not cls.legal[p]:
                cls.legal[p] = {"0000"}

    def collect(self, e, sent):
        """Reads until "readyok"; checks one legal bestmove per round, in order."""
        _, lines = e.expect("^readyok$", 60)
        moves = [l.split()[1] for l in lines if l.startswith("bestmove")]
        self.assertEqual(len(moves), len(sent), e.dump())
        for p, m in zip(sent, moves):
            self.assertIn(m, self.legal[p], (p, m))

    def test_rounds_in_one_write(self):
        rng = random.Random(7)
        with Engine(BINARY) as e:
            e.send("setoption name MultiPV value 3")
            sent = [rng.choice(POSITIONS) for _ in range(ROUNDS)]
            e.send(*[l for p in sent for l in (p, "go infinite", "stop")], "isready")
            self.collect(e, sent)
            e.send("quit")
            self.assertEqual(e.wait(), 0)

    def test_rounds_with_small_gaps(self):
        rng = random.Random(11)
        with Engine(BINARY) as e:
            sent = []
            for i in range(ROUNDS // 2):
                p = rng.choice(POSITIONS)
                sent.append(p)
                e.send(p, "go infinite")
                time.sleep(rng.choice((0, 0.001, 0.004, 0.012)))
                e.send("stop")
            e.send("isready")
            self.collect(e, sent)
            e.send("quit")
            self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
