"""Independent referee for both engines' process tests: Debian's stockfish lists the legal moves
of a position ("go perft 1"), its FEN ("d") and mate scores, so that no engine's move is trusted
on its own word."""
import re
import subprocess
import unittest

STOCKFISH = "/usr/games/stockfish"


class Referee:
    def __init__(self):
        self.proc = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self._send("uci")
        self._until(lambda l: l == "uciok")
        self.cache = {}

    def _send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def _until(self, done):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("stockfish ended")
            line = line.rstrip("\n")
            lines.append(line)
            if done(line):
                return lines

    def set_options(self, **options):
        for name, value in options.items():
            self._send("setoption name %s value %s" % (name.replace("_", " "), value))
        self._send("isready")
        self._until(lambda l: l == "readyok")

    @staticmethod
    def position_command(fen=None, moves=()):
        cmd = "position fen " + fen if fen else "position startpos"
        if moves:
            cmd += " moves " + " ".join(moves)
        return cmd

    def legal_moves(self, fen=None, moves=()):
        """The legal moves (coordinate text) of a FEN (None: the start position) after moves."""
        return self.legal_moves_at(self.position_command(fen, moves))

    def legal_moves_at(self, position):
        """The legal moves after the text of a "position ..." command."""
        if position not in self.cache:
            self._send(position)
            self._send("go perft 1")
            lines = self._until(lambda l: l.startswith("Nodes searched"))
            self.cache[position] = {l.split(":")[0] for l in lines
                                    if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?: ", l)}
        return set(self.cache[position])

    def fen(self, fen=None, moves=()):
        self._send(self.position_command(fen, moves))
        self._send("d")
        lines = self._until(lambda l: l.startswith("Checkers:"))
        for l in lines:
            if l.startswith("Fen: "):
                return l[5:]
        raise AssertionError("no FEN from stockfish")

    def in_check(self, fen=None, moves=()):
        self._send(self.position_command(fen, moves))
        self._send("d")
        lines = self._until(lambda l: l.startswith("Checkers:"))
        return lines[-1].strip() != "Checkers:"

    def mate_score(self, fen=None, moves=(), depth=14):
        """Mate distance from the side to move's view (0 when mated), or None."""
        self._send(self.position_command(fen, moves))
        self._send("go depth %d" % depth)
        lines = self._until(lambda l: l.startswith("bestmove"))
        mate = None
        for l in lines:
            m = re.search(r" score mate (-?\d+)", l)
            if m:
                mate = int(m.group(1))
            elif " score cp " in l:
                mate = None
        return mate

    def best_move(self, fen=None, moves=(), movetime=50):
        self._send(self.position_command(fen, moves))
        self._send("go movetime %d" % movetime)
        line = self._until(lambda l: l.startswith("bestmove"))[-1]
        return line.split()[1]

    def close(self):
        try:
            self._send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except Exception:
                pass


class RefereeCase(unittest.TestCase):
    """A test case class with one referee for all its tests, in self.referee."""
    referee = None

    @classmethod
    def setUpClass(cls):
        cls.referee = Referee()

    @classmethod
    def tearDownClass(cls):
        cls.referee.close()


def check_pv_legal(referee, fen, moves_before, pv):
    """Raises when a move of pv is not legal after the moves before it."""
    played = list(moves_before)
    for mv in pv:
        legal = referee.legal_moves(fen, played)
        if mv not in legal:
            raise AssertionError("illegal move %s after %s %s (legal: %s)"
                                 % (mv, fen or "startpos", " ".join(played), sorted(legal)))
        played.append(mv)
