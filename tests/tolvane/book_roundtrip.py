"""Books written by Debian's polyglot: for every book position that "polyglot dump-book" lists,
tolvane (UCI, OwnBook on) prints the same moves with the same shares and plays one of them."""
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

from engine_driver import Engine, binary_from_argv

BINARY = None
POLYGLOT = shutil.which("polyglot") or "/usr/games/polyglot"
# polyglot reads uninitialised memory (valgrind shows it in dump-book); with address
# randomization off for it, what it finds there is the same in every run.
FIXED_LAYOUT = ["setarch", platform.machine(), "-R"]

# Games as (SAN, coordinate move) pairs, with their results. Castling appears as the king's
# move; the book stores it as the king taking its rook.
GAMES = [
    ("1-0", "e4 e2e4 e5 e7e5 Nf3 g1f3 Nc6 b8c6 Bc4 f1c4 Bc5 f8c5 O-O e1g1 Nf6 g8f6"),
    ("1-0", "e4 e2e4 e5 e7e5 Nf3 g1f3 Nf6 g8f6"),
    ("1/2-1/2", "e4 e2e4 c5 c7c5 Nf3 g1f3 d6 d7d6"),
    ("1-0", "d4 d2d4 d5 d7d5 c4 c2c4 e6 e7e6"),
    ("0-1", "d4 d2d4 Nf6 g8f6 c4 c2c4 g6 g7g6"),
    ("0-1", "e4 e2e4 e5 e7e5 Bc4 f1c4 Nf6 g8f6"),
    ("1/2-1/2", "e4 e2e4 e6 e7e6 d4 d2d4 d5 d7d5"),
    ("1/2-1/2", "e4 e2e4 e6 e7e6 d4 d2d4 c5 c7c5"),
    ("1-0", "e4 e2e4 e5 e7e5 Nf3 g1f3 Nc6 b8c6 Bb5 f1b5 a6 a7a6 Ba4 b5a4 Nf6 g8f6 O-O e1g1 Be7 f8e7"),
]


def game_moves(text):
    words = text.split()
    return list(zip(words[0::2], words[1::2]))


def write_pgn(path):
    with open(path, "w") as f:
        for result, text in GAMES:
            moves = game_moves(text)
            body = []
            for i, (san, _) in enumerate(moves):
                if i % 2 == 0:
                    body.append("%d." % (i // 2 + 1))
                body.append(san)
            f.write('[Event "t"]\n[Result "%s"]\n\n%s %s\n\n' % (result, " ".join(body), result))


def coordinates(sans):
    """Coordinate moves of a SAN sequence that starts one of the games."""
    for _, text in GAMES:
        moves = game_moves(text)
        if [s for s, _ in moves[:len(sans)]] == list(sans):
            return [c for _, c in moves[:len(sans)]]
    raise AssertionError("no game starts with %s" % " ".join(sans))


def book_positions(dump_text):
    """{coordinate moves to the position: {SAN move: percent}} from a dump-book file."""
    positions = {}
    for line in dump_text.splitlines():
        m = re.match(r"\d+: (.*)$", line)
        if not m:
            continue
        sans = []
        for word in m.group(1).split():
            if re.match(r"\d+\.$", word):
                continue
            share = re.match(r"(\S+)\{(\d+)%\}$", word)
            san = share.group(1) if share else word
            if share:
                positions.setdefault(tuple(sans), {})[san] = int(share.group(2))
            sans.append(san)
    return {tuple(coordinates(k)): {coordinates(list(k) + [san])[-1]: pct for san, pct in v.items()}
            for k, v in positions.items()}


class BookRoundTrip(unittest.TestCase):
    def test_engine_agrees_with_polyglot_dump(self):
        work = tempfile.mkdtemp(prefix="tolvane_book_")
        self.addCleanup(shutil.rmtree, work, True)
        pgn, book = os.path.join(work, "games.pgn"), os.path.join(work, "book.bin")
        write_pgn(pgn)
        subprocess.run(FIXED_LAYOUT + [POLYGLOT, "make-book", "-pgn", pgn, "-bin", book,
                                       "-min-game", "1"], check=True, stdout=subprocess.DEVNULL,
                       cwd=work)
        expected = {}
        for colour in ("white", "black"):
            out = os.path.join(work, colour + ".txt")
            subprocess.run(FIXED_LAYOUT + [POLYGLOT, "dump-book", "-bin", book, "-color", colour,
                                           "-out", out], check=True, stdout=subprocess.DEVNULL,
                           cwd=work)
            with open(out) as f:
                expected.update(book_positions(f.read()))
        self.assertGreaterEqual(len(expected), 8)
        # The castling entry is read as castling.
        self.assertTrue(any("e1g1" in shares for shares in expected.values()))

        e = Engine(BINARY, cwd=work)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        e.send("setoption name OwnBook value true", "setoption name Book File value " + book,
               "setoption name Hash value 8", "isready")
        _, lines = e.expect("^readyok$", timeout=30)
        self.assertIn("info Opening book loaded.", lines)
        for moves, shares in sorted(expected.items()):
            with self.subTest(moves=" ".join(moves)):
                e.send("position startpos" + (" moves " + " ".join(moves) if moves else ""),
                       "go wtime 60000 btime 60000")
                _, lines = e.expect("^bestmove ", timeout=30)
                printed = {}
                for line in lines:
                    m = re.match(r"move=(\S+) weight=\s*([\d.]+)%$", line)
                    if m:
                        printed[m.group(1)] = float(m.group(2))
                self.assertEqual(set(printed), set(shares), lines)
                for move, pct in shares.items():
                    self.assertLessEqual(abs(printed[move] - pct), 0.5, (move, lines))
                self.assertIn("info string Book move", lines)
                self.assertIn(lines[-1].split()[1], shares)
                self.assertTrue(any(re.match(r"y: [ \d]\d\.\d\d%$", l) for l in lines), lines)
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
