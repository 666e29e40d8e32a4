"""Short games of zindrel against Debian's stockfish at a low skill level on a clock; every move
of both sides is checked by an independent referee, and zindrel must never lose on time."""
import os
import sys
import time
import unittest

from engine_driver import Engine, binary_from_argv
from referee import Referee

BINARY = os.path.abspath(binary_from_argv())
GAMES = 3
MAX_PLIES = 80
CLOCK_MS = 8000
INC_MS = 100


class Opponent(Referee):
    """stockfish at its lowest skill level, moving quickly."""

    def __init__(self):
        super().__init__()
        self.set_options(Skill_Level=0)

    def move(self, position):
        """The opponent's move after the text of a "position ..." command."""
        return self.ask([position, "go movetime 50"],
                        lambda l: l.startswith("bestmove"))[-1].split()[1]


class Games(unittest.TestCase):
    def test_games_against_stockfish(self):
        referee = Referee()
        opponent = Opponent()
        try:
            for game in range(GAMES):
                with self.subTest(game=game):
                    self.play(game % 2 == 0, referee, opponent)
        finally:
            referee.close()
            opponent.close()

    def play(self, zindrel_white, referee, opponent):
        clocks = [CLOCK_MS, CLOCK_MS]  # white, black
        moves = []
        with Engine(BINARY) as e:
            e.send("uci")
            e.expect("^uciok$")
            e.send("ucinewgame", "isready")
            e.expect("^readyok$")
            for ply in range(MAX_PLIES):
                position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
                legal = referee.legal_moves_at(position)
                if not legal:
                    break
                white = ply % 2 == 0
                if white == zindrel_white:
                    e.send(position, "go wtime %d btime %d winc %d binc %d" %
                           (clocks[0], clocks[1], INC_MS, INC_MS))
                    start = time.monotonic()
                    m, _ = e.expect(r"^bestmove (\S+)", CLOCK_MS / 1000.0 + 5)
                    used = int((time.monotonic() - start) * 1000)
                    side = 0 if white else 1
                    self.assertLess(used, clocks[side], "lost on time: " + position)
                    clocks[side] += INC_MS - used
                    move = m.group(1)
                else:
                    move = opponent.move(position)
                self.assertIn(move, legal, (position, move, e.dump()))
                moves.append(move)
            e.send("quit")
            self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
