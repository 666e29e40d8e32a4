"""Independent referee for both engines' process tests: Debian's stockfish lists the legal moves
of a position ("go perft 1"), its FEN ("d") and mate scores, so that no engine's move is trusted
on its own word.

Every question is whole in itself (a position, then what to do with it), so a stockfish that
dies of its own crash is started again with the same options and asked again, a bounded number
of times; when it dies each time, the test fails and says how it ended."""
import re
import subprocess
import unittest

STOCKFISH = "/usr/games/stockfish"
ATTEMPTS = 3  # starts of stockfish for one question


class PeerEnded(Exception):
    pass


class Referee:
    def __init__(self):
        self.options = {}
        self.cache = {}
        self.ends = []  # how each stockfish that died ended
        self.proc = None
        self.ask(["isready"], lambda l: l == "readyok")

    def _start(self):
        self.proc = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self._send("uci")
        self._until(lambda l: l == "uciok")
        if self.options:
            for line in self._setoption_lines(self.options):
                self._send(line)
            self._send("isready")
            self._until(lambda l: l == "readyok")

    @staticmethod
    def _setoption_lines(options):
        return ["setoption name %s value %s" % item for item in options.items()]

    def _bury(self):
        """Ends what is left of a stockfish that stopped answering and notes how it ended."""
        self._close_pipes()
        try:
            rc = self.proc.wait(timeout=10)
            self.ends.append("signal %d" % -rc if rc < 0 else "exit status %d" % rc)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            self.ends.append("its pipes closed")

    def ask(self, lines, done):
        """Sends the lines and returns stockfish's lines up to the one that done() accepts."""
        for attempt in range(ATTEMPTS):
            try:
                if attempt or not self.proc:
                    self._start()
                for line in lines:
                    self._send(line)
                return self._until(done)
            except (PeerEnded, BrokenPipeError):
                self._bury()
        raise AssertionError("stockfish died in each of %d attempts (%s), last asked: %s"
                             % (ATTEMPTS, ", ".join(self.ends[-ATTEMPTS:]), " / ".join(lines)))

    def _send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def _until(self, done):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise PeerEnded()
            line = line.rstrip("\n")
            lines.append(line)
            if done(line):
                return lines

    def set_options(self, **options):
        """Sets UCI options (an underscore stands for a blank in the name); they are set again in
        a stockfish started after a crash."""
        named = {name.replace("_", " "): value for name, value in options.items()}
        self.options.update(named)
        self.ask(self._setoption_lines(named) + ["isready"], lambda l: l == "readyok")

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
            lines = self.ask([position, "go perft 1"], lambda l: l.startswith("Nodes searched"))
            self.cache[position] = {l.split(":")[0] for l in lines
                                    if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?: ", l)}
        return set(self.cache[position])

    def fen(self, fen=None, moves=()):
        lines = self.ask([self.position_command(fen, moves), "d"],
                         lambda l: l.startswith("Checkers:"))
        for l in lines:
            if l.startswith("Fen: "):
                return l[5:]
        raise AssertionError("no FEN from stockfish")

    def in_check(self, fen=None, moves=()):
        lines = self.ask([self.position_command(fen, moves), "d"],
                         lambda l: l.startswith("Checkers:"))
        return lines[-1].strip() != "Checkers:"

    def mate_score(self, fen=None, moves=(), depth=14):
        """Mate distance from the side to move's view (0 when mated), or None."""
        lines = self.ask([self.position_command(fen, moves), "go depth %d" % depth],
                         lambda l: l.startswith("bestmove"))
        mate = None
        for l in lines:
            m = re.search(r" score mate (-?\d+)", l)
            if m:
                mate = int(m.group(1))
            elif " score cp " in l:
                mate = None
        return mate

    def best_move(self, fen=None, moves=(), movetime=50):
        line = self.ask([self.position_command(fen, moves), "go movetime %d" % movetime],
                        lambda l: l.startswith("bestmove"))[-1]
        return line.split()[1]

    def close(self):
        try:
            self._send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        self._close_pipes()

    def _close_pipes(self):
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
