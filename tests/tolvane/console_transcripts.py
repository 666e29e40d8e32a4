"""Console transcripts of tolvane: banner and prompt, "perft", "help", "bench", "quit"."""
import re
import sys
import unittest
import warnings

from engine_driver import Engine, binary_from_argv

BINARY = None
PROMPT = "tolvane> "

# Leaf counts of the start position, depths 0 to 5.
START_PERFT = [1, 20, 400, 8902, 197281, 4865609]

HELP = [
    "",
    "# perft number - Total nodes account for a given depth from the position Start",
    "# test - Test 25 positions 20 s, used to build a profile guided optimization",
    "# bench - Run the built-in benchmark",
    "# quit - Exit the program",
    "",
]


class Console(unittest.TestCase):
    def start(self):
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("console")
        return e

    def command(self, e, line, timeout=60):
        """Output lines of one command. The prompt has no newline, so a "help" follows each
        command: its leading empty line completes the prompt line, its last line marks the end."""
        e.send(line, "help")
        seen = []
        for _ in range(2 if line.split() == ["help"] else 1):
            seen += e.expect("^# quit - Exit the program$", timeout=timeout)[1]
        lines = seen[:-4]
        if lines and lines[0] == "":
            lines = lines[1:]  # the empty line that ended the previous output
        out = []
        for l in lines:
            while l.startswith(PROMPT):
                l = l[len(PROMPT):]
            out.append(l)
        return out[:-1]  # the marker's leading empty line

    def test_banner_and_prompt(self):
        e = self.start()
        self.assertEqual(e.readline(30), "# Tolvane 7.9 is a chess engine with xboard and uci protocol.")
        _, seen = e.expect('^# "help" displays a list of commands.$', timeout=30)
        self.assertEqual(seen[-2], "# ")
        self.assertEqual(e.readline(30), "")
        e.expect("^# Cfg file tolvcfg.txt", timeout=30)
        e.send("quit")
        self.assertEqual(e.wait(30), 0)

    def test_commands(self):
        e = self.start()
        e.expect("^# Noise for PV: ", timeout=30)
        perft = ["# Variante = normal", "# Performance Test", "# Ply\tSeconds\tNodes"]
        cases = [
            ("help", HELP),
            ("perft 5", perft + [r"# %d:\t\d+\t%d" % (d, n) for d, n in enumerate(START_PERFT)]
             + [""]),
            ("perft -1", perft + [""]),
            ("perft", []),
            ("perft x", []),
            ("unknown words", []),
            ("   ", []),
        ]
        for line, expected in cases:
            with self.subTest(line):
                out = self.command(e, line)
                self.assertEqual(len(out), len(expected), out)
                for got, pattern in zip(out, expected):
                    self.assertRegex(got, "^" + pattern + "$")
        e.send("quit")
        self.assertEqual(e.wait(30), 0)

    def test_bench(self):
        e = self.start()
        e.expect("^# Noise for PV: ", timeout=30)
        e.send("bench")
        _, seen = e.expect("^# Nodes: ", timeout=600)
        # A line typed during the second search is kept for the prompt; it also pressed the key.
        e.send("help")
        seen += e.expect("^# Score: 1.000 on AthlonII X2 250$", timeout=600)[1]
        seen += e.expect("^# Press Return key to continue $", timeout=30)[1]
        help_lines = [l.replace(PROMPT, "") for l in e.expect("^# quit - Exit", timeout=30)[1]]
        self.assertEqual(help_lines[-4:], HELP[1:-1])
        text = "\n".join(seen)
        self.assertIn("# Searching Mate in 7... \n"
                      "# r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - - \n", text)
        blocks = re.findall(r"\n\n# Time: (\d+) ms\n# Nodes: (\d+)\n# \n", text)
        self.assertEqual(len(blocks), 2, text[-2000:])
        m = re.search(r"\n# Best Nodes per second: (\d+) \(Score: (\d+\.\d{3})\)\n"
                      r"# Score: 1\.000 on AthlonII X2 250\n\n# Press Return key to continue ",
                      text)
        self.assertTrue(m, text[-1000:])
        best = max(int(n) * 1000 // max(int(t), 1) for t, n in blocks)
        self.assertLessEqual(abs(int(m.group(1)) - best), 1)
        self.assertAlmostEqual(float(m.group(2)), int(m.group(1)) / 753903.0, places=3)
        for t, n in blocks:
            print("bench: %s ms, %s nodes" % (t, n), file=sys.stderr)
        e.send("quit")
        self.assertEqual(e.wait(30), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
