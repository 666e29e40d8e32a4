"""UCI transcripts of tolvane with test tablebases: the prober's report and the availability
lines at "isready", mate scores from the tables, restarts, stop and start again.

Runs in a directory prepared by tb_make_tables: "three" holds the solved 3-man tables and
"partial" kqk and a kqkq table; samples.txt lists positions with their solved values."""
import re
import unittest
import warnings

from engine_driver import Engine, binary_from_argv

BINARY = None

THREE_COMPLETE = ["Some 3-pc TBs available", "3-pc TBs complete",
                  "No 4-pc TBs available", "No 5-pc TBs available"]
AVAILABILITY = re.compile(r"^(Some|No) \d-pc TBs available$|^\d-pc TBs complete$")
PARTIAL = ["Some 3-pc TBs available", "Some 4-pc TBs available", "No 5-pc TBs available"]


def load_samples():
    """{endgame: [(fen, info, plies)]} from samples.txt."""
    samples = {}
    with open("samples.txt") as f:
        for line in f:
            endgame, fen, info, plies = line.rstrip("\n").split(";")
            samples.setdefault(endgame, []).append((fen, int(info), int(plies)))
    return samples


def expected_score(white_to_move, info, plies):
    """UCI score text of a solved value from the side to move's view."""
    if info == 0:
        return "cp 0"
    # White mates: odd plies with White to move, even with Black to move.
    return "mate %d" % ((plies + 1) // 2) if white_to_move else "mate -%d" % (plies // 2)


def white_to_move(fen):
    return fen.split()[1] == "w"


def longest(samples, side):
    wins = [s for s in samples if s[1] == 1 and s[0].split()[1] == side]
    return max(wins, key=lambda s: s[2])


class UciTablebases(unittest.TestCase):
    samples = None

    @classmethod
    def setUpClass(cls):
        cls.samples = load_samples()

    def start(self):
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        e.send("setoption name Hash value 16")
        return e

    def isready(self, e):
        """Sends "isready"; returns the prober's report lines and the availability lines
        printed before "readyok" (lines of other set-up steps are left out)."""
        e.send("isready")
        _, lines = e.expect("^readyok$", timeout=30)
        report = [l for l in lines if l.startswith("info string GTB")]
        return report, [l for l in lines if AVAILABILITY.match(l)]

    def final_score(self, e, position, depth):
        """Score text of the last "info depth" line of a search to depth, and the best move."""
        e.send(position, "go depth %d" % depth)
        _, lines = e.expect("^bestmove ", timeout=60)
        best = lines[-1].split()[1]
        scores = [re.search(r" score (cp -?\d+|mate -?\d+) ", l) for l in lines
                  if l.startswith("info depth")]
        scores = [m.group(1) for m in scores if m]
        self.assertTrue(scores or best == "0000", lines)
        return (scores[-1] if scores else None), best

    def test_availability_lines_and_table_mates(self):
        e = self.start()
        e.send("setoption name GtbTbPath value three", "setoption name GtbTbCache value 16")
        report, lines = self.isready(e)
        self.assertEqual(lines, THREE_COMPLETE)
        self.assertIn("info string GTB main path: three", report)
        self.assertIn("info string GTB Compression Indexes (3-pc) = PASSED", report)

        kqk, krk = self.samples["kqk"], self.samples["krk"]
        chosen = [longest(kqk, "w"), longest(kqk, "b"), longest(krk, "w"), longest(krk, "b")]
        chosen += [s for s in kqk if s[1] == 0][:3]
        chosen += [s for s in kqk + krk if s[1] == 1 and s[2] > 0][::40][:6]
        self.assertEqual(longest(kqk, "w")[2], 19)
        for fen, info, plies in chosen:
            score, best = self.final_score(e, "position fen " + fen, 4)
            if best == "0000":
                self.assertEqual(info, 0, fen)  # stalemate
                continue
            self.assertEqual(score, expected_score(white_to_move(fen), info, plies), fen)
            if info == 1 and plies > 1:
                # The announced move keeps the table's distance: one ply less after it.
                score, _ = self.final_score(e, "position fen %s moves %s" % (fen, best), 4)
                self.assertEqual(score, expected_score(not white_to_move(fen), 1, plies - 1),
                                 (fen, best))

        # The caches emptied, the tables still answer.
        e.send("setoption name Clear Tablebases Cache")
        fen, info, plies = longest(krk, "w")
        self.assertEqual(self.final_score(e, "position fen " + fen, 4)[0], "mate 16")
        e.close_input()
        self.assertEqual(e.wait(), 0)

    def test_restart_stop_and_start_again(self):
        e = self.start()
        e.send("setoption name GtbTbPath value three")
        report, lines = self.isready(e)
        self.assertEqual(lines, THREE_COMPLETE)
        fen = longest(self.samples["kqk"], "w")[0]
        self.assertEqual(self.final_score(e, "position fen " + fen, 4)[0], "mate 10")

        # A restart on a directory without the whole 3-man set: the lines say what it found
        # and the search no longer probes.
        e.send("setoption name GtbTbPath value partial")
        report, lines = self.isready(e)
        self.assertEqual(lines, PARTIAL)
        self.assertIn("info string GTB main path: partial", report)
        self.assertNotEqual(self.final_score(e, "position fen " + fen, 4)[0], "mate 10")

        # Switched off: stopped without a word; an "isready" with nothing changed is quiet.
        e.send("setoption name EndGames Tablebases value None")
        self.assertEqual(self.isready(e), ([], []))
        self.assertEqual(self.isready(e), ([], []))
        self.assertNotEqual(self.final_score(e, "position fen " + fen, 4)[0], "mate 10")

        # On again with the full set.
        e.send("setoption name EndGames Tablebases value GTB",
               "setoption name GtbTbPath value three")
        report, lines = self.isready(e)
        self.assertEqual(lines, THREE_COMPLETE)
        self.assertEqual(self.final_score(e, "position fen " + fen, 4)[0], "mate 10")
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)

    def test_missing_directory(self):
        e = self.start()
        e.send("setoption name GtbTbPath value no_such_directory;three")
        report, lines = self.isready(e)
        self.assertEqual(lines, THREE_COMPLETE)
        self.assertIn("info string GTB path #1: three", report)
        e.send("setoption name GtbTbPath value no_such_directory")
        report, lines = self.isready(e)
        self.assertEqual(lines, ["No 3-pc TBs available", "No 4-pc TBs available",
                                 "No 5-pc TBs available"])
        e.close_input()
        self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
