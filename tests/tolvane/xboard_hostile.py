"""Seeded hostile input to tolvane in xboard mode. The test keeps the game as the interface sees
it (new, setboard, moves, undo, remove, white, black, go, force, analyze, exit) and mixes in
noise: junk words, illegal moves, refused positions, odd numbers, long lines, tabs and high
bytes. Every move the engine announces must be legal in the interface's position (stockfish
referees), every legal move the interface sends must be accepted, and the engine never hangs or
crashes. FUZZ_SEED and FUZZ_LINES set the run (defaults: a short run for the suite)."""
import os
import random
import re
import time
import unittest
import warnings

from engine_driver import Engine, binary_from_argv, SLOWDOWN
from referee import Referee

BINARY = None

# Positions the interface sets up; their castling rights match their rooks.
FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/ppp2ppp/2n1bn2/3qp3/3P4/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 4 9",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/P6k/8/8/8/8/6Kp/8 w - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "7k/8/6Q1/6K1/8/8/8/8 w - - 0 1",
    "4k3/4R3/8/8/8/8/8/4K3 b - - 0 1",
]
# Set-ups the engine refuses: it then holds no game until "new", a set-up it accepts or
# "variant".
BAD_FENS = ["", "8/8/8 w - -", "4k3/8/8/8/8/8/8/3KK3 w - -", "xyz", "4k3/9/8/8/8/8/8/4K3 w - -",
            "4k3/8/8/8/8/8/8/4K3 x - -", "p" * 80 + " w - -"]
# Move words that are no legal move in any position.
BAD_MOVES = ["a1a1", "e2e9", "h0h1", "e9e8q"]
# Commands that leave the game alone, with the words that may follow them.
NEUTRAL = ["ping", "level", "st", "sd", "time", "otim", "post", "nopost", "hard", "easy",
           "random", "accepted", "rejected", "name", "rating", "computer", "ics", "bk", "edit",
           ".", "xboard", "protover", "variant normal", "?"]
NUMBERS = ["0", "1", "2", "3", "-1", "-7", "40", "100", "999", "99999999999", "2147483648",
           "0x10", "3.5", "abc", ""]
JUNK = ["foo", "#", "Pa2", "c", "O-O-O-O", "usermove", "\t", "e2", "ZZ", "1-0", "{x}"]
PING = re.compile(r"^pong (\d+)$")


class Game:
    """The game as the interface sees it."""

    def __init__(self):
        self.fen, self.moves = None, []
        self.computer = "b"      # the side the engine plays, None in force mode
        self.analysing = False
        self.no_game = False     # after a refused set-up

    def side(self):
        first = "w" if self.fen is None else self.fen.split()[1]
        return first if len(self.moves) % 2 == 0 else {"w": "b", "b": "w"}[first]


class XboardHostile(unittest.TestCase):
    def setUp(self):
        self.referee = Referee()
        self.addCleanup(self.referee.close)

    def start(self):
        e = Engine(BINARY, ["hash", "8"])
        self.addCleanup(e.kill)
        e.send("xboard", "protover 2")
        e.expect("^feature done=1$", timeout=30)
        e.send("new", "easy", "sd 3")
        self.pings = 500000
        return e

    def legal(self, g):
        return self.referee.legal_moves(g.fen, g.moves)

    def read_until(self, e, pattern, seconds, slowdown=SLOWDOWN):
        """Lines read until one matches pattern (or the time is up), and whether one did."""
        rx = re.compile(pattern)
        lines = []
        deadline = time.monotonic() + seconds * slowdown
        while time.monotonic() < deadline:
            try:
                line = e.readline(timeout=0.1)
            except AssertionError:
                continue  # nothing yet
            self.assertIsNotNone(line, "engine ended\n" + e.dump()[-3000:])
            lines.append(line)
            if rx.search(line):
                return lines, True
        return lines, False

    def sync(self, e, g, bad):
        """Waits for the engine's move when it is its turn, then for a pong; checks what came:
        the engine's move is legal, and only the bad move words are refused."""
        out = []
        if not g.analysing and not g.no_game and g.computer == g.side():
            if not self.legal(g):
                g.computer = None  # nothing to play: the engine stops playing
            else:
                seen, found = self.read_until(e, r"^move ", 0.5, 1)
                if not found:
                    e.send("?")  # a long search: move now
                    more, found = self.read_until(e, r"^move ", 60)
                    self.assertTrue(found, "no move\n" + e.dump()[-3000:])
                    seen += more
                out += seen
                move = seen[-1].split()[1]
                self.assertIn(move, self.legal(g), "illegal move %s after %s %s\n%s" %
                              (move, g.fen or "startpos", " ".join(g.moves), e.dump()[-3000:]))
                g.moves.append(move)
        # Also during an analysis, which answers a ping at once.
        self.pings += 1  # numbers no noise line pings with
        e.send("ping %d" % self.pings)
        seen, found = self.read_until(e, r"^pong %d$" % self.pings, 60)
        self.assertTrue(found, "no pong\n" + e.dump()[-3000:])
        self.assertFalse([l for l in seen if l.startswith("move ")],
                         "unasked move\n" + e.dump()[-3000:])
        out += seen
        for line in out:
            if line.startswith("Illegal move: "):
                self.assertIn(line[len("Illegal move: "):], bad, e.dump()[-3000:])

    def flip(self, g, side):
        """ "white" / "black": the position with that side to move, unless the side that would
        then not be to move stands in check."""
        if g.side() == side or self.referee.in_check(g.fen, g.moves):
            return
        fields = self.referee.fen(g.fen, g.moves).split()
        g.fen, g.moves = "%s %s %s - 0 1" % (fields[0], side, fields[2]), []

    def noise(self, rng):
        r = rng.random()
        if r < 0.45:
            words = [rng.choice(NEUTRAL)] + [rng.choice(NUMBERS) for _ in range(rng.randint(0, 3))]
        elif r < 0.65:
            words = [rng.choice(JUNK)] + [rng.choice(JUNK + NUMBERS) for _ in range(rng.randint(0, 3))]
        elif r < 0.8:
            words = [rng.choice(BAD_MOVES)]
        elif r < 0.9:
            words = ["setboard", rng.choice(BAD_FENS)]
        else:
            words = ["x" * rng.randint(300, 2000), "new"]  # too long: dropped whole
        line = " ".join(words).encode()
        if rng.random() < 0.1:
            line = line.replace(b" ", b"\t") + b"\r"
        elif rng.random() < 0.05:
            line += b" \xff\xc3"
        return line

    def act(self, g, line):
        """The interface's game after it sent line; returns the move words the engine may
        refuse ("Illegal move: ...")."""
        words = line.split()
        word = words[0] if words else ""
        if word == "new":
            g.fen, g.moves, g.computer, g.no_game = None, [], "b", False
        elif word == "setboard":
            fen = line.split(None, 1)[1] if len(words) > 1 else ""
            if fen in FENS:
                g.fen, g.moves, g.computer, g.no_game = fen, [], None, False
            else:
                g.computer, g.no_game = None, True
        elif word == "variant" and len(words) > 1:
            g.no_game = False
        elif word in ("undo", "remove") and g.no_game:
            pass
        elif word == "undo":
            g.moves = g.moves[:-1]
        elif word == "remove":
            if len(g.moves) > 1:
                g.moves = g.moves[:-2]
        elif word == "go" and not g.analysing:
            if not g.no_game:
                g.computer = g.side()
        elif word in ("force", "result") and not g.analysing:
            g.computer = None
        elif word in ("white", "black") and not g.analysing:
            g.computer = "b" if word == "white" else "w"
            if not g.no_game:
                self.flip(g, word[0])
        elif word == "analyze" and not g.analysing:
            g.analysing, g.computer = True, None
        elif word == "exit" and g.analysing:
            g.analysing, g.computer = False, None
        elif re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?$", word):
            if not g.no_game and word in self.legal(g):
                g.moves.append(word)
            else:
                return {word}
        return set()

    def pick_line(self, rng, g):
        """A line of some kind, as an interface may send it while the engine searches."""
        r = rng.random()
        if r < 0.25:
            return rng.choice(["ping 3", "time 500", "otim 500", "post", "hard", "easy",
                               "level 40 5 0", ".", "bk", "random", "name x", "computer", "go",
                               "exit", "hint", "?", "st 1"])
        if r < 0.35:
            return rng.choice(JUNK[:4] + BAD_MOVES)
        if r < 0.75:
            return rng.choice(["force", "new", "result 1-0 {x}", "undo", "remove", "white",
                               "black", "setboard " + rng.choice(FENS), "analyze", "edit",
                               "variant normal"])
        legal = sorted(self.legal(g))
        return rng.choice(legal) if legal else "e2e4"

    def resolve(self, e, g, line, ping_before, check_hint):
        """Reads the engine's output up to the pong of the ping sent after line, and follows
        the interface's game through it. A move before the pong of ping_before (when given)
        came before line took effect; a move after it answers the game that line left.
        check_hint: the position that Hint lines must be legal in."""
        self.pings += 1
        e.send("ping %d" % self.pings)
        last = "^pong %d$" % self.pings
        applied, bad = ping_before is None, set()
        if applied:
            bad = self.act(g, line)
        deadline = time.monotonic() + 60 * SLOWDOWN
        while True:
            self.assertLess(time.monotonic(), deadline, "no pong\n" + e.dump()[-3000:])
            seen, found = self.read_until(e, r"^(pong \d+|move \S+ ?|Hint: .*|Illegal move: .*)$",
                                          0.5, 1)
            if not found:
                e.send("?")  # a long search: move now
                continue
            reply = seen[-1]
            if reply.startswith("move "):
                move = reply.split()[1]
                self.assertTrue(not g.analysing and g.computer == g.side(),
                                "unasked move\n" + e.dump()[-3000:])
                self.assertIn(move, self.legal(g), "illegal move %s after %s %s\n%s" %
                              (move, g.fen or "startpos", " ".join(g.moves), e.dump()[-3000:]))
                g.moves.append(move)
            elif reply.startswith("Hint: "):
                hint = reply.split()[1]
                fen, moves = check_hint if check_hint else (g.fen, g.moves)
                self.assertIn(hint, self.referee.legal_moves(fen, moves), e.dump()[-3000:])
            elif reply.startswith("Illegal move: "):
                self.assertIn(reply[len("Illegal move: "):], bad | set(BAD_MOVES),
                              e.dump()[-3000:])
            elif not applied and reply == "pong %d" % ping_before:
                applied = True
                bad = self.act(g, line)
            elif re.match(last, reply):
                self.assertTrue(applied, e.dump()[-3000:])
                return

    def during_search(self, rng, e, g):
        """The engine is told to move, and a line of some kind comes while it thinks."""
        e.send("st 30", "go")
        g.computer = g.side()
        seen, _ = self.read_until(e, r"^(?:[5-9]|\d\d+) -?\d+ |^move ", 20)
        if seen and seen[-1].startswith("move "):
            move = seen[-1].split()[1]
            self.assertIn(move, self.legal(g), e.dump()[-3000:])
            g.moves.append(move)
        line = self.pick_line(rng, g)
        self.pings += 1
        e.send("ping %d" % self.pings, line)
        self.resolve(e, g, line, self.pings, None)
        e.send("sd 3")

    def during_hint(self, rng, e, g):
        """A hint, ended by a line of some kind."""
        before = (g.fen, list(g.moves))
        line = self.pick_line(rng, g)
        e.send("hint", line)
        self.resolve(e, g, line, None, before)

    def fuzz(self, seed, count):
        rng = random.Random(seed)
        e = self.start()
        g = Game()
        self.sync(e, g, set())
        for _ in range(count):
            bad = set()
            r = rng.random()
            legal = sorted(self.legal(g))
            idle = not g.analysing and not g.no_game and g.computer != g.side() and legal
            if r < 0.06 and idle:
                self.during_search(rng, e, g)
                self.sync(e, g, set())
                continue
            if r < 0.1 and idle:
                self.during_hint(rng, e, g)
                self.sync(e, g, set())
                continue
            if r < 0.35 and legal and (g.analysing or g.computer != g.side()):
                line = rng.choice(legal)
            elif r < 0.4:
                line = "new"
            elif r < 0.45:
                line = "setboard " + rng.choice(FENS)
            elif r < 0.5:
                line = "undo"
            elif r < 0.53:
                line = "remove"
            elif r < 0.58 and not g.analysing:
                line = "go"
            elif r < 0.61 and not g.analysing:
                line = rng.choice(["force", "result 1/2-1/2 {x}"])
            elif r < 0.64 and not g.analysing:
                line = rng.choice(["white", "black"])
            elif r < 0.66 and not g.analysing:
                line = "analyze"
            elif r < 0.72 and g.analysing:
                line = "exit"
            elif g.analysing:
                continue  # during an analysis most commands are dropped: nothing to check
            else:
                raw = self.noise(rng)
                e.send_raw(raw + b"\n")
                e.transcript.append("< " + repr(raw[:80]))
                bad = set(BAD_MOVES)
                words = raw.split()
                if words[:1] in ([b"setboard"], [b"variant"]):
                    self.act(g, words[0].decode() + " -")  # a refused set-up, or a variant
                self.sync(e, g, bad)
                continue
            bad = self.act(g, line)
            e.send(line)
            self.sync(e, g, bad)
        if g.analysing:
            e.send("exit")
            g.analysing = False
        self.sync(e, g, set())
        e.send("quit")
        self.assertEqual(e.wait(), 0)

    def test_fuzz(self):
        seed = int(os.environ.get("FUZZ_SEED", "20261216"))
        count = int(os.environ.get("FUZZ_LINES", "200"))
        self.fuzz(seed, count)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
