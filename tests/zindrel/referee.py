"""Independent legality referee for zindrel's process tests: Debian's stockfish lists the legal
moves of a position ("go perft 1")."""
import subprocess

STOCKFISH = "/usr/games/stockfish"


class Referee:
    def __init__(self):
        self.proc = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     universal_newlines=True, bufsize=1)
        self._send("uci")
        self._until("uciok")
        self.cache = {}

    def send(self, line):
        self._send(line)

    def until(self, prefix):
        return self._until(prefix)[-1]

    def _send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def _until(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("referee ended")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def legal_moves(self, position):
        """The legal moves (coordinate text) after a "position ..." command's text."""
        if position not in self.cache:
            self._send(position)
            self._send("go perft 1")
            lines = self._until("Nodes searched")
            self.cache[position] = {l.split(":")[0] for l in lines if ":" in l and
                                    not l.startswith("Nodes")}
        return self.cache[position]

    def close(self):
        try:
            self._send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
