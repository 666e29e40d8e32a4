"""Seeded runs of hostile but well-formed UCI input: position commands whose move lists end in
texts of impossible moves (the king onto its own rook across held squares, a pawn of the side
not to move taking en passant, pieces of the wrong side, odd promotion letters), which are
played up to the refused text, searchmoves lists of such texts, usermove, short searches of
every kind. A model of what the engine must accept, refereed by stockfish, says which position
the engine holds; every "bestmove" must be legal there (and inside the searchmoves that were
accepted), and the engine must neither crash nor hang. ZINDREL_HOSTILE_ROUNDS and
ZINDREL_HOSTILE_SEED choose a longer or another run."""
import os
import random
import re
import sys
import time
import unittest

from engine_driver import Engine, SLOWDOWN, binary_from_argv
from referee import Referee

BINARY = os.path.abspath(binary_from_argv())
ROUNDS = int(os.environ.get("ZINDREL_HOSTILE_ROUNDS", "60" if SLOWDOWN == 1 else "20"))
SEED = int(os.environ.get("ZINDREL_HOSTILE_SEED", "18"))

STARTS = [
    "position startpos",
    "position fen rnbqkbnr/ppppppPp/8/8/8/P7/1PPPPP1P/RNBQKBNR b KQkq - 0 1",
    "position fen r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "position fen 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
    "position fen 8/P6k/8/8/8/8/p6K/8 w - - 0 1",
    "position fen r3k2r/8/8/8/8/5r2/8/R3K2R w KQkq - 0 1",
    "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
]
REFUSED_SETUPS = ["position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen garbage",
                  "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
                  "position", "position fen"]
NOISE = ["", "   ", "stop", "ponderhit", "setoption name MultiPV value 2",
         "setoption name MultiPV value 1", "setoption name Hash value -1", "setoption name",
         "usermove", "isready"]
GARBAGE = ["0000", "e2", "e2e4e5", "zz99", "E2E4", "@@@@", "e9e1", "a1a1", "h8h8q"]
CASTLES = {"e1g1": "e1h1", "e1c1": "e1a1", "e8g8": "e8h8", "e8c8": "e8a8"}
SQUARE = re.compile(r"^[a-h][1-8]$")


def board_of(fen):
    """Square name -> piece letter of a FEN placement."""
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return board


class Model:
    """What the engine must make of move texts, from stockfish's legal moves and the board."""

    def __init__(self, referee):
        self.referee = referee
        self.boards = {}

    def legal(self, position):
        return self.referee.legal_moves_at(position)

    def board(self, position):
        if position not in self.boards:
            fen = self.referee.fen(*self.split(position))
            self.boards[position] = board_of(fen)
        return self.boards[position]

    @staticmethod
    def split(position):
        w = position.split(" moves ")
        moves = w[1].split() if len(w) > 1 else []
        head = w[0].split()
        fen = " ".join(head[2:]) if head[1] == "fen" else None
        return fen, moves

    def accept(self, position, text):
        """The legal move (stockfish's text) that the engine makes of the text, or None."""
        if len(text) not in (4, 5) or not SQUARE.match(text[:2]) or not SQUARE.match(text[2:4]):
            return None
        if text[:2] == text[2:4]:
            return None
        board = self.board(position)
        frm, to, letter = text[:2], text[2:4], text[4:].lower()
        piece = board.get(frm)
        four = text[:4]
        # A standard castling text means the king onto its rook when the board allows it.
        if four in CASTLES and piece in ("K", "k") and to not in board:
            corner = CASTLES[four][2:]
            if board.get(corner) == ("R" if piece == "K" else "r"):
                four = CASTLES[four]
        last_rank = (piece == "P" and to[1] == "8") or (piece == "p" and to[1] == "1")
        if letter not in ("q", "r", "b", "n"):
            letter = ""
        if last_rank and not letter:
            return None
        if not last_rank:
            letter = ""
        legal = self.legal(position)
        for m in legal:
            engine_form = m
            if m in CASTLES and board.get(m[:2]) in ("K", "k"):
                engine_form = CASTLES[m]
            if engine_form == four + letter:
                return m
        return None


def after(position, move):
    return position + (" " if " moves " in position else " moves ") + move


class Hostile(unittest.TestCase):
    def test_seeded_hostile_rounds(self):
        rng = random.Random(SEED)
        referee = Referee()
        model = Model(referee)
        try:
            with Engine(BINARY) as e:
                position = "position startpos"
                e.send(position)
                for r in range(ROUNDS):
                    position = self.round(e, rng, model, position, r)
                e.send("isready")
                e.expect("^readyok$", 30)
                e.send("quit")
                self.assertEqual(e.wait(), 0)
        finally:
            referee.close()

    def hostile_text(self, rng, model, position):
        legal = sorted(model.legal(position))
        kind = rng.randrange(7)
        if kind == 0 and legal:
            return rng.choice(legal)
        if kind == 1:
            return rng.choice(list(CASTLES) + list(CASTLES.values()))
        if kind == 2:  # pawn diagonals onto ranks 3 and 6, of either side
            f = rng.randrange(8)
            g = f + rng.choice((-1, 1))
            if not 0 <= g < 8:
                g = f - (g - f)
            rank = rng.choice(("56", "43"))
            return "abcdefgh"[f] + rank[0] + "abcdefgh"[g] + rank[1]
        if kind == 3:
            sq = lambda: "abcdefgh"[rng.randrange(8)] + "12345678"[rng.randrange(8)]
            return sq() + sq()
        if kind == 4 and legal:
            return rng.choice(legal)[:4] + rng.choice("qrbnQxk1")
        if kind == 5:
            return rng.choice(GARBAGE)
        return rng.choice(legal) if legal else "e2e4"

    def round(self, e, rng, model, position, r):
        """Sends one round of input; returns the position the engine holds afterwards."""
        what = rng.randrange(10)
        if what < 5:
            # The held position plus a move text (the one-move form), or plus a legal move and
            # then a text.
            text = self.hostile_text(rng, model, position)
            cmd = after(position, text)
            move = model.accept(position, text)
            new = after(position, move) if move else position
            if move and rng.random() < 0.5:
                text2 = self.hostile_text(rng, model, new)
                cmd = after(cmd, text2)
                move2 = model.accept(new, text2)
                new = after(new, move2) if move2 else new
            e.send(cmd)
            position = new
        elif what == 5:
            position = rng.choice(STARTS)
            e.send(position)
        elif what == 6:
            e.send(rng.choice(REFUSED_SETUPS))
        elif what == 7:
            text = self.hostile_text(rng, model, position)
            e.send("usermove " + text)
            move = model.accept(position, text)
            if move:
                position = after(position, move)
        else:
            e.send(rng.choice(NOISE))
        return self.search(e, rng, model, position, r)

    def search(self, e, rng, model, position, r):
        kind = rng.randrange(7)
        searchmoves = []
        if kind == 0:
            go = "go depth %d" % rng.randint(1, 3)
        elif kind == 6:
            go = rng.choice(("go wtime abc btime -5", "go wtime 100 btime 100 movestogo -1",
                             "go depth x nodes", "go mate 1"))
        elif kind == 1:
            go = "go nodes %d" % rng.choice((0, 1, 2, 3, 50, 500))
        elif kind == 2:
            go = "go movetime %d" % rng.choice((1, 20, 60))
        elif kind == 3:
            texts = [self.hostile_text(rng, model, position) for _ in range(rng.randint(1, 4))]
            searchmoves = [m for m in (model.accept(position, t) for t in texts) if m]
            go = "go %s searchmoves %s" % (rng.choice(("depth 2", "nodes 2", "nodes 0")),
                                           " ".join(texts))
        elif kind == 4:
            e.send("go infinite")
            time.sleep(rng.choice((0, 0.002, 0.02)))
            go = "stop"
        else:
            e.send("go ponder depth 2")
            time.sleep(rng.choice((0, 0.01)))
            go = rng.choice(("ponderhit", "stop"))
        e.send(go)
        m, _ = e.expect(r"^bestmove (\S+)(?: ponder (\S+))?$", 30)
        move, ponder = m.group(1), m.group(2)
        legal = model.legal(position)
        where = "round %d: %s / %s" % (r, position, go)
        if not legal:
            self.assertEqual(move, "0000", where)
            return position
        self.assertIn(move, legal, where + "\n" + e.dump())
        if searchmoves:
            self.assertIn(move, searchmoves, where)
        if ponder:
            self.assertIn(ponder, model.legal(after(position, move)), where)
        return after(position, move)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
