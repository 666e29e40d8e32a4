"""Process tests of tolvane's program entry: protocol word, end of input, exit status."""
import unittest

from engine_driver import Engine, binary_from_argv

BINARY = None


def run(lines, args=(), timeout=10.0):
    """Starts the engine, sends the lines, closes its input; returns (status, output lines)."""
    with Engine(BINARY, args) as engine:
        if lines:
            engine.send(*lines)
        engine.close_input()
        out = []
        while True:
            line = engine.readline(timeout)
            if line is None:
                break
            out.append(line)
        status = engine.wait(timeout)
        return status, out, engine.stderr


class EntryTest(unittest.TestCase):
    def test_quit_first_exits_zero_silently(self):
        status, out, _ = run(["quit"])
        self.assertEqual(status, 0)
        self.assertEqual(out, [])

    def test_quit_ends_before_later_lines(self):
        with Engine(BINARY) as engine:
            engine.send("quit")
            self.assertEqual(engine.wait(), 0)

    def test_end_of_input_without_protocol_word(self):
        status, out, _ = run([])
        self.assertEqual(status, 0)
        self.assertEqual(out, [])

    def test_other_words_and_blank_lines_are_ignored(self):
        status, out, _ = run(["hello", "", "   ", "\tfoo bar", "quit"])
        self.assertEqual(status, 0)
        self.assertEqual(out, [])

    def test_each_protocol_word_runs_its_front_end_then_exits_zero(self):
        for word in ("uci", "xboard", "console"):
            with self.subTest(word=word):
                status, _, _ = run(["hello", word])
                self.assertEqual(status, 0)

    def test_protocol_word_must_be_the_whole_first_word(self):
        status, out, _ = run(["ucinewgame", "xboardx", "quitter"])
        self.assertEqual(status, 0)
        self.assertEqual(out, [])

    def test_long_lines_are_read_in_pieces(self):
        status, out, _ = run(["x" * 1000, "y" * 255 + "quit", "uci"])
        self.assertEqual(status, 0)

    def test_command_line_pairs(self):
        args = ["foo", "hash", "128", "noise", "5000", "bogus", "use_egtb", "0", "book"]
        status, _, err = run(["quit"], args)
        self.assertEqual(status, 0)
        self.assertEqual(err, "")

    def test_overlong_text_value_is_refused(self):
        status, _, err = run(["quit"], ["book", "b" * 200, "ownbook", "t" * 31])
        self.assertEqual(status, 0)
        self.assertIn("value of book longer than 63 characters", err)
        self.assertNotIn("ownbook", err)


if __name__ == "__main__":
    BINARY = binary_from_argv()
    unittest.main()
