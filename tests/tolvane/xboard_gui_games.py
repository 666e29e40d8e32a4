"""tolvane under a real xboard interface: Debian's xboard, on a virtual display of its own, plays
short match games of tolvane against Debian's fairymax. The games must end without a crash, an
illegal move, a false claim or a lost clock of tolvane's, and xboard must see no error from
tolvane.

fairymax runs with address randomization off (xboard_opponent.py): it reads uninitialised memory
and, with randomization on, dies in about half of its starts. A match that its crash cuts short
anyway is played again, a bounded number of times; it never counts as a pass. A game fairymax
loses on its own clock is a sound game."""
import os
import re
import select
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
ENGINE_NAME = "Tolvane"  # the start of tolvane's name in the PGN tags
LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xboard_opponent.py")
ATTEMPTS = 3  # plays of a match when the opponent dies during it

# Result comments that a sound game never ends with.
BAD_ENDING = re.compile(r"time|illegal|invalid|forfeit|crash|stall|exit|abort|disconnect|false|"
                        r"dies|error", re.IGNORECASE)
ON_TIME = re.compile(r"^(White|Black) wins on time$")
# What xboard says when a program's pipe is gone.
PROGRAM_GONE = re.compile(r"Error (?:writing to|reading from) (first|second) chess program|"
                          r"Error: (first|second) chess program \(.*\) exited unexpectedly")
# How the opponent may end when xboard closes it; any other end is its own crash.
CLOSED_BY_XBOARD = {"signal %d" % s for s in (signal.SIGTERM, signal.SIGKILL, signal.SIGINT,
                                              signal.SIGHUP, signal.SIGPIPE)} | {"exit 0"}

# Clock set-ups: moves per control with a base time, and an increment game.
MATCHES = [
    ("40 moves in 10 s", ["-tc", "0:10", "-mps", "40"]),
    ("5 s and 1 s a move", ["-tc", "0:05", "-inc", "1"]),
]


def games_of(pgn):
    """(tags, result comment, result) of each game in the PGN text."""
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn.strip()):
        if not block:
            continue
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', block, re.MULTILINE))
        body = "\n".join(l for l in block.splitlines() if not l.startswith("["))
        m = re.search(r"(?:\{([^{}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$", body)
        games.append((tags, m.group(1) if m else None, m.group(2) if m else None))
    return games


def status_text(status):
    """ "signal 11" -> "signal 11 (SIGSEGV)"; other lines as they are."""
    m = re.match(r"^signal (\d+)$", status)
    if m:
        try:
            return "%s (%s)" % (status, signal.Signals(int(m.group(1))).name)
        except ValueError:
            pass
    return status


def quoted(path):
    """A path as one word of an xboard engine command."""
    return "'%s'" % path if " " in path else path


class Display:
    """A virtual X display of its own: Xvfb picks a free display number and says which."""

    def __init__(self, tmp):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(tmp, "xvfb.log"), "w")
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                      "-screen", "0", "1280x1024x24"],
                                     pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log, start_new_session=True)
        os.close(write_end)
        number = b""
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], 120)
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read_end)
        if not number.strip().isdigit():
            self.close()
            raise AssertionError("Xvfb did not start: " + self.text())
        self.name = ":" + number.strip().decode()

    def text(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()[-2000:]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class GuiGames(unittest.TestCase):
    def run_match(self, clock, games, tmp):
        """One xboard match in tmp; returns (exit status, output, PGN, debug log, opponent
        ends)."""
        env = dict(os.environ, HOME=tmp)
        status_file = os.path.join(tmp, "opponent.status")
        opponent = " ".join(quoted(p) for p in (sys.executable, LAUNCHER, status_file, FAIRYMAX))
        cmd = [XBOARD, "-fcp", quoted(BINARY), "-fd", tmp, "-scp", opponent, "-sd", tmp,
               "-mg", str(games), "-sgf", os.path.join(tmp, "games.pgn"), "-debug", "-xexit",
               "-saveSettingsOnExit", "false", "-noGUI", "-ponder", "-adjudicateDrawMoves",
               "60", "-testClaims", "true"] + clock
        display = Display(tmp)
        try:
            env["DISPLAY"] = display.name
            proc = subprocess.Popen(cmd, cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    start_new_session=True)
            try:
                out, _ = proc.communicate(timeout=600)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                out, _ = proc.communicate()
                self.fail("xboard did not finish: " + out.decode(errors="replace")[-2000:])
        finally:
            display.close()
        texts = []
        for name in ("games.pgn", "xboard.debug", "opponent.status"):
            try:
                with open(os.path.join(tmp, name), errors="replace") as f:
                    texts.append(f.read())
            except FileNotFoundError:
                texts.append("")
        pgn, debug, status = texts
        return proc.returncode, out.decode(errors="replace"), pgn, debug, status.split("\n")

    def judge(self, tags, comment, result):
        """Fails on a game that tolvane did not end soundly; returns the opponent's fault that cut
        the game short, or None for a sound game."""
        summary = "%s - %s: %s {%s}" % (tags.get("White"), tags.get("Black"), result, comment)
        print(summary, file=sys.stderr)
        self.assertIn(result, ("1-0", "0-1", "1/2-1/2"), summary)
        self.assertIsNotNone(comment, summary)
        if not BAD_ENDING.search(comment):
            return None
        self.assertNotEqual(result, "1/2-1/2", summary)
        loser = tags.get("Black" if result == "1-0" else "White", "")
        self.assertFalse(loser.startswith(ENGINE_NAME), "tolvane lost: " + summary)
        return None if ON_TIME.match(comment) else summary

    def play(self, clock, games=2):
        faults = []
        for attempt in range(1, ATTEMPTS + 1):
            with tempfile.TemporaryDirectory() as tmp:
                rc, out, pgn, debug, ends = self.run_match(clock, games, tmp)
            gone = list(dict.fromkeys(m.group(0) for m in PROGRAM_GONE.finditer(out + pgn)))
            self.assertFalse([g for g in gone if "first" in g], "tolvane's pipe: %s" % gone)
            crashes = [status_text(e) for e in ends if e and e not in CLOSED_BY_XBOARD]
            played = games_of(pgn)
            cut = [fault for fault in (self.judge(*game) for game in played) if fault]
            self.check_tolvane_lines(debug)
            if not (gone or crashes or cut):
                self.assertEqual(rc, 0, out[-2000:])
                self.assertEqual(len(played), games, pgn)
                self.assertGreater(sum(1 for l in self.said(debug) if l.startswith("move ")), 10)
                return
            faults.append("attempt %d: fairymax ended %s; %s" % (
                attempt, ", ".join(crashes) or "(no status)", "; ".join(gone + cut)))
            print("opponent fault, match played again: " + faults[-1], file=sys.stderr)
        self.fail("fairymax cut the match short in each of %d attempts:\n%s"
                  % (ATTEMPTS, "\n".join(faults)))

    @staticmethod
    def said(debug):
        return re.findall(r"^\d+ <first : (.*)$", debug, re.MULTILINE)

    def check_tolvane_lines(self, debug):
        """What tolvane said to xboard: never an error or a refused move."""
        for line in self.said(debug):
            self.assertFalse(line.startswith(("Illegal move", "Error")), line)

    def test_matches(self):
        for name, clock in MATCHES:
            with self.subTest(name):
                self.play(clock)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = os.path.abspath(binary_from_argv())
    unittest.main()
