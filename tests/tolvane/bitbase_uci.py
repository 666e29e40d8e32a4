"""Bitbases under UCI: the options reach the library's load call at "isready", the search
probes it and uses its answers, and switching the bitbases off stops the probes.
The stand-in library (second argument) is copied into the engine's working directory."""
import os
import re
import shutil
import sys
import tempfile
import unittest
import warnings

from engine_driver import Engine, binary_from_argv

BINARY = None
STANDIN = None


def call_log(work):
    path = os.path.join(work, "egbb_calls.log")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()


class BitbasesUci(unittest.TestCase):
    def start(self, work):
        e = Engine(BINARY, cwd=work)
        self.addCleanup(e.kill)
        e.send("uci")
        e.expect("^uciok$")
        return e

    def test_load_probe_and_unload(self):
        work = tempfile.mkdtemp(prefix="tolvane_egbb_")
        self.addCleanup(shutil.rmtree, work, True)
        shutil.copy(STANDIN, os.path.join(work, "egbbso.so"))
        e = self.start(work)
        e.send("setoption name Hash value 8",
               "setoption name EndGames Tablebases value Scorpio",
               "setoption name Bitbases Path value /data/egbb/",
               "setoption name Bitbases Cache Size value 16", "isready")
        _, lines = e.expect("^readyok$", timeout=30)
        self.assertNotIn("EgbbProbe not Loaded!", lines)
        e.send("setoption name Bitbases Load value LOAD_5MEN", "isready")
        e.expect("^readyok$", timeout=30)
        self.assertEqual(call_log(work), ["load /data/egbb/ 16777216 1", "load /data/egbb/ 16777216 3"])

        # King and queen against king: the stand-in calls it won for the queen's side.
        e.send("position fen k7/8/8/8/8/8/8/1Q5K w - - 0 1", "go depth 4")
        _, lines = e.expect("^bestmove ", timeout=60)
        probes = [l for l in call_log(work) if l.startswith("probe ")]
        self.assertTrue(probes)
        for p in probes:
            m = re.match(r"probe ([01]) pieces ((?:\d+ )+)squares ((?:\d+ ?)+)$", p)
            self.assertTrue(m, p)
            pieces = m.group(2).split()
            self.assertEqual(pieces[-1], "0")
            # The queen may have been taken on the way.
            self.assertIn(sorted(pieces[:-1]), (["1", "2", "7"], ["1", "7"]))
            self.assertEqual(len(m.group(3).split()), len(pieces))
        scores = [l for l in lines if " score " in l]
        self.assertRegex(scores[-1], r" score mate [1-9]")

        # Switched off: unloaded at the next "isready", no more probes.
        e.send("setoption name EndGames Tablebases value None", "isready")
        e.expect("^readyok$", timeout=30)
        count = len(call_log(work))
        e.send("position fen k7/8/8/8/8/8/8/1Q5K w - - 0 1", "go depth 3")
        e.expect("^bestmove ", timeout=60)
        self.assertEqual(len(call_log(work)), count)
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)

    def test_missing_library_is_reported(self):
        work = tempfile.mkdtemp(prefix="tolvane_egbb_")
        self.addCleanup(shutil.rmtree, work, True)
        e = self.start(work)
        e.send("setoption name EndGames Tablebases value Scorpio", "isready")
        _, lines = e.expect("^readyok$", timeout=30)
        self.assertIn("EgbbProbe not Loaded!", lines)
        e.send("position fen k7/8/8/8/8/8/8/1Q5K w - - 0 1", "go depth 3")
        e.expect("^bestmove ", timeout=60)
        e.send("quit")
        e.expect("^info Bye$")
        self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    STANDIN = sys.argv.pop(1)
    unittest.main()
