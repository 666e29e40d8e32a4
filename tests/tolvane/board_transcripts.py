"""tolvane plays on the interface's board: UCI with Ponder off (the game continued, taken back,
replaced by another), "ponderhit" after a ponder search that ran out of depth, an xboard game
longer than the move record, and Fischer random castling in the xboard "move" line. Stockfish
checks every move the engine announces, in its answer and in its thinking lines."""
import re
import unittest
import warnings

from engine_driver import Engine, binary_from_argv
from referee import RefereeCase, check_pv_legal

BINARY = None

PONDER_OFF = ["setoption name Ponder value false"]
PONDER_ON = ["setoption name Ponder value true"]
# A knight tour of both sides that comes back to its start every 8 plies.
CYCLE = "g1f3 g8f6 b1c3 b8c6 f3g1 f6g8 c3b1 c6b8".split()
LONG_GAME = "e2e4 e7e5".split() + CYCLE * 550  # 4402 plies, beyond the 4096 records

# Each case: protocol, set-up lines, then steps. A step is (lines, check): the lines go out,
# the engine's move comes back, and check says where it must be legal: a move list from the
# start position, or (FEN, moves). In the lines and the move lists "{game}" stands for the
# moves of the last step and the engine's answer, and "{reply}" for a legal move stockfish picks
# after the moves before it (a lone "{reply}" line follows "{game}"). "{wait}" makes sure nothing
# is announced for a moment. A check ("line", text, mated FEN) wants that exact line and a mated
# side after the move.
CASES = [
    ("ponder off: the game goes on", "uci", PONDER_OFF + ["ucinewgame"], [
        (["position startpos moves e2e4 e7e5", "go depth 3"], "e2e4 e7e5"),
        (["position startpos moves {game} {reply}", "go depth 3"], "{game} {reply}"),
        (["position startpos moves {game} {reply}", "go depth 3"], "{game} {reply}"),
    ]),
    ("ponder off: another opening", "uci", PONDER_OFF + ["ucinewgame"], [
        (["position startpos moves e2e4 e7e5", "go depth 3"], "e2e4 e7e5"),
        (["position startpos moves d2d4", "go depth 3"], "d2d4"),
    ]),
    ("ponder off: take-backs", "uci", PONDER_OFF + ["ucinewgame"], [
        (["position startpos moves e2e4 e7e5", "go depth 3"], "e2e4 e7e5"),
        (["position startpos moves e2e4 e7e5", "go depth 3"], "e2e4 e7e5"),
        (["position startpos moves e2e4", "go depth 3"], "e2e4"),
        (["position startpos moves e2e4 {reply} {reply}", "go depth 3"], "e2e4 {reply} {reply}"),
    ]),
    ("ponder off: a new game without ucinewgame", "uci", PONDER_OFF + ["ucinewgame"], [
        (["position startpos moves d2d4 d7d5 c2c4", "go depth 3"], "d2d4 d7d5 c2c4"),
        (["position startpos", "go depth 3"], ""),
        (["position startpos moves g1f3", "go depth 3"], "g1f3"),
    ]),
    ("ponder off: start position after a FEN", "uci", PONDER_OFF + ["ucinewgame"], [
        (["position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "go depth 3"],
         ("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "")),
        (["position startpos moves e2e4", "go depth 3"], "e2e4"),
    ]),
    ("ponderhit after the ponder search ran out of depth", "uci", PONDER_ON, [
        (["position startpos moves e2e4 e7e5", "go ponder depth 2", "{wait}", "ponderhit"],
         "e2e4 e7e5"),
        # The move was made on the engine's own board: it now answers for the other side.
        (["go depth 1"], "{game}"),
        (["position startpos moves e2e4 e7e5 g1f3", "go depth 3"], "e2e4 e7e5 g1f3"),
    ]),
    ("ponderhit after a ponder search with ponder off", "uci", PONDER_OFF + ["ucinewgame"], [
        (["position startpos moves e2e4", "go ponder depth 3"], "e2e4"),
        (["ponderhit", "position startpos moves {game} {reply}", "go depth 3"],
         "{game} {reply}"),
    ]),
    ("xboard game beyond the move record", "xboard", ["new", "force", "easy", "sd 3"], [
        (LONG_GAME + ["go"], " ".join(LONG_GAME)),
        (["{reply}"], "{game} {reply}"),
    ]),
    ("fischer random short castling", "xboard",
     ["new", "variant fischerandom", "force", "easy", "sd 3"], [
         (["setboard 4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1", "go"],
          ("line", "move O-O", "4rkr1/4p1p1/8/8/8/8/8/5RK1 b - - 1 1")),
     ]),
    ("fischer random long castling", "xboard",
     ["new", "variant fischerandom", "force", "easy", "sd 3"], [
         (["setboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "go"],
          ("line", "move O-O-O", "2rkr3/2p1p3/8/8/8/8/8/2KR4 b - - 1 1")),
     ]),
]

XBOARD_THINKING = re.compile(r"^-?\d+ -?\d+ \d+ \d+((?: \S+)*)$")


class OwnBoard(RefereeCase):
    def start(self, protocol):
        e = Engine(BINARY, ["hash", "16"])
        self.addCleanup(e.kill)
        if protocol == "uci":
            e.send("uci")
            e.expect("^uciok$")
            e.send("setoption name Hash value 16", "isready")
            e.expect("^readyok$", timeout=30)
        else:
            e.send("xboard", "protover 2")
            e.expect("^feature done=1$", timeout=30)
        return e

    def resolve(self, text, played, context=()):
        """Move list of a text with "{game}" and "{reply}" filled in; a reply follows the
        context and the text's own moves before it."""
        moves = list(context)
        for word in text.split():
            if word == "{game}":
                moves += played
            elif word == "{reply}":
                moves.append(sorted(self.referee.legal_moves(None, moves))[0])
            else:
                moves.append(word)
        return moves[len(context):]

    def fill(self, line, played):
        """A line to send: a position command's list stands on its own, a lone move word
        follows the game played so far."""
        if "{" not in line:
            return line
        head, _, tail = line.partition(" moves ")
        if tail:
            return head + " moves " + " ".join(self.resolve(tail, played))
        return " ".join(self.resolve(line, played, played))

    def run_step(self, e, protocol, lines, check, played):
        """Sends a step's lines and checks the move that comes back; returns the game with it."""
        for line in lines:
            if line == "{wait}":
                early = e.quiet(0.5)
                self.assertFalse([l for l in early if l.startswith("bestmove")], early)
            else:
                e.send(self.fill(line, played))
        _, out = e.expect("^bestmove " if protocol == "uci" else "^move ", timeout=60)
        answer = out[-1]
        self.assertFalse([l for l in out if l.startswith(("Illegal move", "Error"))], out)
        if isinstance(check, tuple) and check[0] == "line":
            self.assertEqual(answer, check[1])
            self.assertEqual(self.referee.legal_moves(check[2]), set())
            self.assertTrue(self.referee.in_check(check[2]))
            return []
        fen, text = check if isinstance(check, tuple) else (None, check)
        moves = self.resolve(text, played)
        move = answer.split()[1]
        check_pv_legal(self.referee, fen, moves, [move])
        for line in out[:-1]:
            if protocol == "uci":
                m = re.search(r" pv((?: \S+)*)$", line)
            else:
                m = XBOARD_THINKING.match(line)
            if m:
                check_pv_legal(self.referee, fen, moves, m.group(1).split())
        return moves + [move]

    def test_case_table(self):
        for name, protocol, setup, steps in CASES:
            with self.subTest(case=name):
                e = self.start(protocol)
                e.send(*setup)
                played = []
                for lines, check in steps:
                    played = self.run_step(e, protocol, lines, check, played)
                e.send("quit")
                if protocol == "uci":
                    e.expect("^info Bye$")
                self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
