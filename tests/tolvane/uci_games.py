"""Short games of tolvane against Debian's stockfish at a low skill level under a UCI clock.
Every move of both sides is checked legal by stockfish's own move list before it is played;
a game ends by mate, stalemate, the draw rules or a move limit, never by a crash, an illegal
move or a lost clock."""
import sys
import time
import unittest
import warnings

from engine_driver import Engine, binary_from_argv, SLOWDOWN
from referee import Referee

BINARY = None
MOVE_LIMIT = 120        # plies
START_CLOCK = 6000      # ms for each side
INCREMENT = 100         # ms per move


def position_key(fen):
    return " ".join(fen.split()[:4])


class Games(unittest.TestCase):
    def play(self, tolvane_white, opening):
        referee = Referee()
        self.addCleanup(referee.close)
        opponent = Referee()
        self.addCleanup(opponent.close)
        opponent.set_options(Skill_Level=0, Hash=16)

        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        e.send("setoption name Hash value 16", "isready")
        e.expect("^readyok$", timeout=30)
        e.send("ucinewgame")

        moves = list(opening)
        clock = {True: START_CLOCK, False: START_CLOCK}   # by "white"
        seen = {}
        result = None
        while len(moves) < MOVE_LIMIT:
            legal = referee.legal_moves(None, moves)
            fen = referee.fen(None, moves)
            key = position_key(fen)
            seen[key] = seen.get(key, 0) + 1
            if not legal:
                result = "mate" if referee.in_check(None, moves) else "stalemate"
                break
            if seen[key] >= 3:
                result = "repetition"
                break
            if int(fen.split()[4]) >= 100:
                result = "fifty moves"
                break
            white_to_move = fen.split()[1] == "w"
            if white_to_move == tolvane_white:
                e.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
                e.send("go wtime %d btime %d winc %d binc %d"
                       % (clock[True], clock[False], INCREMENT, INCREMENT))
                t0 = time.monotonic()
                _, lines = e.expect("^bestmove ", timeout=60)
                spent = int((time.monotonic() - t0) * 1000 / SLOWDOWN)
                clock[white_to_move] -= spent
                self.assertGreater(clock[white_to_move], 0,
                                   "tolvane lost on time after %s" % " ".join(moves))
                clock[white_to_move] += INCREMENT
                words = lines[-1].split()
                move = words[1]
                if len(words) == 4 and words[2] == "ponder" and move in legal:
                    self.assertIn(words[3], referee.legal_moves(None, moves + [move]),
                                  "illegal ponder move in %s after %s" % (lines[-1], " ".join(moves)))
            else:
                move = opponent.best_move(None, moves, movetime=20)
            self.assertIn(move, legal, "illegal move %s after %s" % (move, " ".join(moves)))
            moves.append(move)
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)
        return result or "move limit", moves

    def test_games(self):
        for tolvane_white, opening in ((True, []), (False, []), (True, ["d2d4", "g8f6"]),
                                       (False, ["e2e4", "c7c5"])):
            with self.subTest(white=tolvane_white, opening=opening):
                result, moves = self.play(tolvane_white, opening)
                print("tolvane %s: %s after %d plies" % ("white" if tolvane_white else "black",
                                                         result, len(moves)), file=sys.stderr)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
