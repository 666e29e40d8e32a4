"""tolvane under a real xboard interface: Debian's xboard, headless under xvfb-run, plays short
match games of tolvane against Debian's fairymax. The games must end without a crash, an illegal
move, a false claim or a lost clock, and xboard must see no error from tolvane."""
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest
import warnings

from engine_driver import binary_from_argv

BINARY = None
XBOARD = "/usr/games/xboard"
FAIRYMAX = "/usr/games/fairymax"

# Result comments that a sound game never ends with.
BAD_ENDING = re.compile(r"time|illegal|forfeit|crash|stall|exit|abort|disconnect|false|dies",
                        re.IGNORECASE)

# Clock set-ups: moves per control with a base time, and an increment game.
MATCHES = [
    ("40 moves in 10 s", ["-tc", "0:10", "-mps", "40"]),
    ("5 s and 1 s a move", ["-tc", "0:05", "-inc", "1"]),
]


def games_of(pgn):
    """(tags, result comment, result) of each game in the PGN text."""
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn.strip()):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', block, re.MULTILINE))
        body = "\n".join(l for l in block.splitlines() if not l.startswith("["))
        m = re.search(r"(?:\{([^{}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$", body)
        games.append((tags, m.group(1) if m else None, m.group(2) if m else None))
    return games


class GuiGames(unittest.TestCase):
    def play(self, clock, games=2):
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, HOME=tmp)
            cmd = (["xvfb-run", "-a", XBOARD, "-fcp", BINARY, "-fd", tmp, "-scp", FAIRYMAX,
                    "-sd", tmp, "-mg", str(games), "-sgf", os.path.join(tmp, "games.pgn"),
                    "-debug", "-xexit", "-saveSettingsOnExit", "false", "-noGUI", "-ponder",
                    "-adjudicateDrawMoves", "60", "-testClaims", "true"] + clock)
            proc = subprocess.Popen(cmd, cwd=tmp, env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, start_new_session=True)
            try:
                out, _ = proc.communicate(timeout=600)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                out, _ = proc.communicate()
                self.fail("xboard did not finish: " + out.decode(errors="replace")[-2000:])
            out = out.decode(errors="replace")
            with open(os.path.join(tmp, "games.pgn")) as f:
                pgn = f.read()
            with open(os.path.join(tmp, "xboard.debug"), errors="replace") as f:
                debug = f.read()
        self.assertEqual(proc.returncode, 0, out[-2000:])
        played = games_of(pgn)
        self.assertEqual(len(played), games, pgn)
        for tags, comment, result in played:
            summary = "%s - %s: %s {%s}" % (tags.get("White"), tags.get("Black"), result, comment)
            print(summary, file=sys.stderr)
            self.assertIn(result, ("1-0", "0-1", "1/2-1/2"), summary)
            self.assertFalse(comment is None or BAD_ENDING.search(comment), summary)
        # What tolvane said to xboard: moves, and never an error or a refused move.
        said = re.findall(r"^\d+ <first : (.*)$", debug, re.MULTILINE)
        self.assertGreater(sum(1 for l in said if l.startswith("move ")), 10)
        for line in said:
            self.assertFalse(line.startswith(("Illegal move", "Error")), line)

    def test_matches(self):
        for name, clock in MATCHES:
            with self.subTest(name):
                self.play(clock)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = os.path.abspath(binary_from_argv())
    unittest.main()
