"""The "bench" command is deterministic: two runs print the same node counts and best moves."""
import os
import re
import sys
import unittest

from engine_driver import Engine, binary_from_argv

BINARY = os.path.abspath(binary_from_argv())


def bench(e):
    e.send("bench")
    results = []
    while len(results) < 3:
        m, _ = e.expect(r"^  depth=12 .* nodes=(\d+) .* bestmove (\S+)$", 300)
        results.append((int(m.group(1)), m.group(2)))
    e.expect(r"^nodes: \t(\d+)$", 10)
    return results


class Bench(unittest.TestCase):
    def test_two_runs_agree(self):
        with Engine(BINARY) as e:
            first = bench(e)
            second = bench(e)
            self.assertEqual(first, second)
            self.assertTrue(all(n > 0 for n, _ in first))
            # The engine still plays after the benchmark.
            e.send("position startpos", "go depth 3")
            e.expect(r"^bestmove \S+", 20)
        with Engine(BINARY) as e:
            e.send("setoption name UCI_LimitStrength value true")
            self.assertEqual(len(bench(e)), 3)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
