"""Process tests of the zindrel binary: the "uci" reply, "quit" and the end of input."""
import sys
import time
import unittest

from engine_driver import Engine, SLOWDOWN, binary_from_argv

BINARY = binary_from_argv()

UCI_REPLY = [
    "id name Zindrel 0.40.1",
    None,  # the author line
    "option name Hash type spin default 128 min 6 max 4096",
    "option name Threads type spin default 1 min 1 max 2",
    "option name Ponder type check default true",
    "option name OwnBook type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2000 min 1500 max 2200",
    "option name UCI_Chess960 type check default false",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name Debug type check default false",
    "uciok",
]


class Startup(unittest.TestCase):
    def test_uci_reply_line_by_line_then_quit(self):
        with Engine(BINARY) as e:
            e.send("uci")
            for want in UCI_REPLY:
                line = e.readline()
                if want is None:
                    self.assertTrue(line.startswith("id author "), line)
                else:
                    self.assertEqual(line, want)
            e.send("isready")
            self.assertEqual(e.readline(), "readyok")
            e.send("quit")
            self.assertEqual(e.wait(), 0)
            self.assertEqual(e.quiet(0.1), [])

    def test_uci_with_carriage_return_and_spaces(self):
        with Engine(BINARY) as e:
            e.send_raw(b"uci\r\n")
            self.assertEqual(e.readline(), "id name Zindrel 0.40.1")
            e.expect("^uciok$")
            e.send("uci ")
            e.send("   ")
            e.send("isready")
            self.assertEqual(e.readline(), "readyok")
            e.send_raw(b"quit\r\n")
            self.assertEqual(e.wait(), 0)

    def test_end_of_input_ends_the_program(self):
        with Engine(BINARY) as e:
            e.send("isready")
            self.assertEqual(e.readline(), "readyok")
            start = time.monotonic()
            e.close_input()
            self.assertEqual(e.wait(timeout=1.0), 0)
            self.assertLess(time.monotonic() - start, 1.0 * SLOWDOWN)

    def test_end_of_input_without_any_line(self):
        # The time includes building the tables, so only the exit itself is tested here.
        with Engine(BINARY) as e:
            e.close_input()
            self.assertEqual(e.wait(timeout=10.0), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
