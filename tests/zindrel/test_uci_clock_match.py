"""A short refereed match of zindrel against Debian's stockfish at fast time controls: 1 s with
10 ms a move, and 60 moves in 1 s (repeating). Both engines play on the clocks the referee keeps
from the time between "go" and "bestmove"; zindrel must never lose on time.

Run alone for the counts of both sides: test_uci_clock_match.py BINARY --games N
"""
import os
import sys
import time
import unittest

from engine_driver import Engine, binary_from_argv
from referee import Referee

MAX_PLIES = 240

# name: (start clock ms, increment ms, moves per control or 0)
CONTROLS = {
    "1s+10ms": (1000, 10, 0),
    "60 moves in 1s": (1000, 0, 60),
}


class Clock:
    """Both sides' clocks of one game: white 0, black 1."""

    def __init__(self, base, inc, moves):
        self.base, self.inc, self.moves = base, inc, moves
        self.left = [base, base]
        self.made = [0, 0]

    def go(self):
        text = "go wtime %d btime %d" % tuple(max(0, int(t)) for t in self.left)
        if self.inc:
            text += " winc %d binc %d" % (self.inc, self.inc)
        return text

    def go_for(self, side):
        text = self.go()
        if self.moves:
            text += " movestogo %d" % (self.moves - self.made[side] % self.moves)
        return text

    def spend(self, side, ms):
        """Charges a move's time; False when it was more than the clock held."""
        if ms > self.left[side]:
            return False
        self.left[side] += self.inc - ms
        self.made[side] += 1
        if self.moves and self.made[side] % self.moves == 0:
            self.left[side] += self.base
        return True


def timed(answer):
    """The move that answer() returns, and the milliseconds it took."""
    start = time.monotonic()
    move = answer()
    return move, (time.monotonic() - start) * 1000.0


class Zindrel:
    """The engine under test, answering "position" and "go" with a move."""

    def __init__(self, engine):
        self.engine = engine
        engine.send("uci")
        engine.expect("^uciok$", 20)

    def new_game(self):
        self.engine.send("ucinewgame", "isready")
        self.engine.expect("^readyok$", 20)

    def move(self, position, go):
        def answer():
            self.engine.send(position, go)
            return self.engine.expect(r"^bestmove (\S+)", 30)[0].group(1)

        return timed(answer)


class Stockfish(Referee):
    """The opponent at full strength on one thread."""

    def __init__(self):
        super().__init__()
        self.set_options(Threads=1, Hash=16)

    def new_game(self):
        self.ask(["ucinewgame", "isready"], lambda l: l == "readyok")

    def move(self, position, go):
        return timed(lambda: self.ask([position, go],
                                      lambda l: l.startswith("bestmove"))[-1].split()[1])


def game_over(referee, moves, seen):
    """The reason the game ends after these moves from the start position, or None."""
    position = Referee.position_command(None, moves)
    if not referee.legal_moves_at(position):
        return "no legal move"
    fen = referee.fen(None, moves).split()
    placement = fen[0]
    if int(fen[4]) >= 100:
        return "fifty moves"
    key = " ".join(fen[:4])
    seen[key] = seen.get(key, 0) + 1
    if seen[key] >= 3:
        return "repetition"
    if all(c in "Kk/12345678" for c in placement):
        return "bare kings"
    return None


def play(zindrel, stockfish, referee, control, zindrel_white):
    """One game; returns (forfeiting side or None, plies played, reason the game ended)."""
    clock = Clock(*control)
    players = [zindrel, stockfish] if zindrel_white else [stockfish, zindrel]
    for p in players:
        p.new_game()
    moves, seen = [], {}
    for ply in range(MAX_PLIES):
        reason = game_over(referee, moves, seen)
        if reason:
            return None, ply, reason
        side = ply % 2
        position = Referee.position_command(None, moves)
        move, used = players[side].move(position, clock.go_for(side))
        if move not in referee.legal_moves_at(position):
            raise AssertionError("illegal move %s after %s" % (move, position))
        if not clock.spend(side, used):
            return players[side], ply, "time: %.1f ms used of %.1f" % (used, clock.left[side])
        moves.append(move)
    return None, MAX_PLIES, "ply limit"


def match(binary, games):
    """Plays the games of every control; returns {control: [(forfeit by, plies, reason)]}."""
    referee, stockfish = Referee(), Stockfish()
    results = {}
    try:
        with Engine(binary) as e:
            zindrel = Zindrel(e)
            for name, control in CONTROLS.items():
                results[name] = []
                for g in range(games):
                    loser, plies, reason = play(zindrel, stockfish, referee, control, g % 2 == 0)
                    who = {None: None, zindrel: "zindrel", stockfish: "stockfish"}[loser]
                    results[name].append((who, plies, reason))
            e.send("quit")
            if e.wait() != 0:
                raise AssertionError("zindrel did not end cleanly")
    finally:
        referee.close()
        stockfish.close()
    return results


class ClockMatch(unittest.TestCase):
    def test_no_time_forfeit(self):
        results = match(BINARY, 4)
        for name, games in results.items():
            for i, (who, plies, reason) in enumerate(games):
                self.assertNotEqual(who, "zindrel", "%s game %d, ply %d: %s" % (name, i, plies, reason))


if __name__ == "__main__":
    BINARY = os.path.abspath(binary_from_argv())
    if len(sys.argv) == 3 and sys.argv[1] == "--games":
        for name, games in match(BINARY, int(sys.argv[2])).items():
            forfeits = {w: sum(1 for g in games if g[0] == w) for w in ("zindrel", "stockfish")}
            print("%s: %d games, time forfeits %s" % (name, len(games), forfeits))
            for g in games:
                print("   ", g)
    else:
        unittest.main(argv=[sys.argv[0]])
