"""xboard transcripts of tolvane: feature negotiation, replies, result claims, thinking output,
time limits, hints, "?" and analysis; every move the engine announces is checked legal by an
independent referee."""
import re
import time
import unittest
import warnings

from engine_driver import Engine, binary_from_argv, SLOWDOWN
from referee import RefereeCase

BINARY = None

FEATURES = ('feature colors=0 draw=0 ics=1 myname="Tolvane 7.9" ping=1 setboard=1 sigint=0 '
            'sigterm=0 variants="normal,nocastle,fischerandom"')
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+)((?: \S+)*)$")

# Commands sent in force mode from the start position, and the exact replies before a "pong".
REPLIES = [
    ("ping", ["ping 7"], ["pong 7"]),
    ("unknown command", ["foo"], ["Error (unknown command): foo"]),
    ("illegal move", ["e2e5"], ["Illegal move: e2e5"]),
    ("off-board square", ["e2e9"], ["Illegal move: e2e9"]),
    ("quiet commands", ["xboard", "accepted ping", "random", "otim 100", "post", "nopost", "hard",
                        "easy", "name x", "rating 1 2", "computer", "ics -", ".", "exit", "bk",
                        "edit", "?", "result 1-0 {x}", "level 40 5 0", "st 5", "sd 3",
                        "time 100"], []),
    ("rejected", ["rejected foo"], ["feature rejected"]),
    ("fool's mate", ["f2f3", "e7e5", "g2g4", "d8h4"], ["0-1 {Black mates}"]),
    ("scholar's mate", ["e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"],
     ["1-0 {White mates}"]),
    ("stalemate", ["setboard 7k/8/6Q1/6K1/8/8/8/8 w - - 0 1", "g6f7"], ["1/2-1/2 {Stalemate}"]),
    ("insufficient material", ["setboard 7k/8/8/8/8/8/1r4K1/B7 w - - 0 1", "a1b2"],
     ["1/2-1/2 {Draw by insufficient material}"]),
    ("undo and remove", ["e2e4", "e7e5", "remove", "e2e4", "undo", "e2e4", "remove", "undo",
                         "e2e4"], []),
    ("overlong setboard words", ["setboard " + "p" * 300 + " w - -", "e2e4"],
     ["Error (illegal position): .*", "Illegal move: e2e4"]),
    ("overlong variant name", ["variant " + "v" * 300, "new", "force", "e2e4"], []),
    ("setboard fields and counters", ["setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 10 60", "e8d7",
                                      "e2e4"], []),
    ("white and black set the side to move", ["setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
                                              "white", "force", "e2e4", "white", "force",
                                              "e4e5", "black", "force", "e8e7", "black",
                                              "force", "e7e6"], []),
    ("castling in normal chess", ["e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"], []),
    ("no castling in nocastle", ["variant nocastle", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4",
                                 "g8f6", "e1g1"], ["Illegal move: e1g1"]),
    ("nocastle from setboard", ["variant nocastle",
                                "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1"],
     ["Illegal move: e1c1"]),
]


# Lines sent while the engine searches. Each case is a list of steps: ("send", lines);
# ("deep", n): wait until the search shows depth n (its clock and input polling are on);
# ("game", moves): the interface's game from the start position; ("replies", patterns): the
# engine's next protocol replies ("move", "pong", "Hint", "Illegal", "Error" lines; thinking
# lines aside), exactly and in order, each "move" legal in the interface's game and added to
# it; ("thinks",): one more thinking line. After each case the interface makes a move and the
# engine answers.
MOVE = r"move [a-h][1-8][a-h][1-8][qrbn]?"
HINT = r"Hint: [a-h][1-8][a-h][1-8][qrbn ]?"
BURST = 3000
DURING_SEARCH = [
    ("a move during a hint",
     [("send", ["new", "level 40 5 0", "hint"]), ("deep", 3),
      ("send", ["time 3000", "otim 3000", "e2e4"]), ("replies", [HINT]), ("game", ["e2e4"]),
      ("replies", [MOVE])]),
    ("the game ends while the engine thinks",
     [("send", ["new", "st 5", "e2e4"]), ("deep", 5),
      ("send", ["result 1-0 {White wins on time}", "force", "new", "ping 11", "st 1", "d2d4"]),
      ("game", ["d2d4"]), ("replies", ["pong 11", MOVE])]),
    ("force and undo during the search",
     [("send", ["new", "st 5", "e2e4"]), ("deep", 5),
      ("send", ["force", "undo", "ping 12", "st 1", "d2d4", "go"]), ("game", ["d2d4"]),
      ("replies", ["pong 12", MOVE])]),
    ("ping during the search",
     [("send", ["new", "st 2", "e2e4"]), ("game", ["e2e4"]), ("deep", 5), ("send", ["ping 4"]),
      ("replies", [MOVE, "pong 4"])]),
    ("a burst of pings during the search",
     [("send", ["new", "st 2", "e2e4"]), ("game", ["e2e4"]), ("deep", 5),
      ("send", ["ping %d" % i for i in range(1, BURST + 1)]),
      ("replies", [MOVE] + ["pong %d" % i for i in range(1, BURST + 1)])]),
    ("ping during an analysis",
     [("send", ["new", "force", "analyze"]), ("deep", 3), ("send", ["ping 6"]),
      ("replies", ["pong 6"]), ("thinks",), ("send", ["exit", "st 1", "e2e4", "go"]),
      ("game", ["e2e4"]), ("replies", [MOVE])]),
]
REPLY = re.compile(r"^(move |pong |Hint: |Illegal move|Error)")


class Xboard(RefereeCase):
    def start(self, hash_mb=16):
        e = Engine(BINARY, ["hash", str(hash_mb)])
        self.addCleanup(e.kill)
        e.send("xboard", "protover 2")
        e.expect("^feature done=1$", timeout=30)
        self.pings = 0
        return e

    def sync(self, e, *lines, timeout=30):
        """Sends the lines and a ping; returns the output before the pong."""
        self.pings += 1
        e.send(*lines)
        e.send("ping %d" % self.pings)
        _, seen = e.expect("^pong %d$" % self.pings, timeout=timeout)
        return seen[:-1]

    def think(self, e, *lines, timeout=30):
        """Sends the lines; returns the thinking lines before the "move" line and the move."""
        e.send(*lines)
        _, seen = e.expect("^move ", timeout=timeout)
        return [l for l in seen[:-1] if THINKING.match(l)], seen[-1].split()[1]

    def assert_legal(self, move, fen=None, moves=()):
        self.assertIn(move, self.referee.legal_moves(fen, moves),
                      "illegal move %s after %s" % (move, " ".join(moves)))

    def test_feature_negotiation(self):
        e = Engine(BINARY)
        self.addCleanup(e.kill)
        e.send("xboard")
        self.assertEqual(e.readline(30), "feature done=0")
        e.send("protover 2")
        _, seen = e.expect("^feature done=1$", timeout=30)
        self.assertEqual(seen[-2], FEATURES)
        # Before the features: comments, and the bitbase and tablebase set-up lines, which carry
        # no prefix in any mode.
        def setup_line(l):
            return (l.startswith("#") or l == "" or l in ("EgbbProbe not Loaded!", "Path not found!")
                    or l.startswith("info string GTB") or "TBs" in l)
        self.assertTrue(all(setup_line(l) for l in seen[:-2]), seen)
        e.send("quit")
        self.assertEqual(e.wait(), 0)

    def test_replies(self):
        e = self.start()
        for name, lines, replies in REPLIES:
            with self.subTest(name):
                self.sync(e, "new", "force")
                out = self.sync(e, *lines)
                self.assertEqual(len(out), len(replies), out)
                for line, pattern in zip(out, replies):
                    self.assertRegex(line, "^" + re.escape(pattern).replace(r"\.\*", ".*") + "$")
        e.send("quit")
        self.assertEqual(e.wait(), 0)

    def test_repetition_claim_on_the_third_occurrence(self):
        # Plies 8 to 11 reach a position for the third time; ply 12 the start position a fourth.
        e = self.start()
        self.sync(e, "new", "force")
        cycle = ["g1f3", "g8f6", "f3g1", "f6g8"]
        for ply, move in enumerate(cycle * 3, 1):
            out = self.sync(e, move)
            claim = ["1/2-1/2 {Draw by repetition}"] if 8 <= ply <= 11 else []
            self.assertEqual(out, claim, "after ply %d" % ply)

    def test_depth_limit_gives_thinking_lines_for_each_depth(self):
        e = self.start()
        self.sync(e, "new", "easy", "sd 2")
        thinking, move = self.think(e, "go")
        depths = sorted({int(THINKING.match(l).group(1)) for l in thinking})
        self.assertEqual(depths, [1, 2])
        self.assert_legal(move)
        # Depths of 0 or less search one ply: a real move, never the empty one.
        self.sync(e, "new", "sd 0")
        thinking, move = self.think(e, "go")
        self.assertEqual({int(THINKING.match(l).group(1)) for l in thinking}, {1})
        self.assert_legal(move)
        for l in thinking:
            pv = THINKING.match(l).group(5).split()
            self.assertTrue(pv and pv[0] in self.referee.legal_moves(), l)

    def test_time_per_move(self):
        e = self.start()
        self.sync(e, "new", "easy", "st 1")
        t0 = time.monotonic()
        _, move = self.think(e, "go", timeout=20)
        spent = time.monotonic() - t0
        self.assert_legal(move)
        self.assertGreater(spent, 0.8)
        self.assertLess(spent, 1 + 2 * SLOWDOWN)

    def test_clock_with_negative_move_count(self):
        e = self.start()
        self.sync(e, "new", "easy", "level -1 1 0", "time 500", "otim 500")
        _, move = self.think(e, "go", timeout=30)
        self.assert_legal(move)

    def test_game_moves_and_pondering(self):
        # The engine plays Black, ponders after its move, and answers every move of White.
        e = self.start()
        self.sync(e, "new", "hard", "level 40 1 0")
        moves = []
        for white in ("e2e4", "d2d4", "g1f3"):
            if white not in self.referee.legal_moves(None, moves):
                break
            moves.append(white)
            _, reply = self.think(e, "time 3000", "otim 3000", white, timeout=30)
            self.assert_legal(reply, None, moves)
            moves.append(reply)

    def test_move_now_keeps_the_engine_playing(self):
        e = self.start()
        self.sync(e, "new", "easy", "level 0 5 0", "time 30000", "otim 30000")
        e.send("go")
        e.expect(r"^4 ", timeout=30)
        t0 = time.monotonic()
        _, move = self.think(e, "?", timeout=30)
        self.assertLess(time.monotonic() - t0, 1 + 2 * SLOWDOWN)
        self.assert_legal(move)
        reply = sorted(self.referee.legal_moves(None, [move]))[0]
        _, second = self.think(e, "time 29000", "otim 29000", reply, timeout=60)
        self.assert_legal(second, None, [move, reply])

    def test_side_change_refused_while_the_other_side_is_in_check(self):
        # White to move with Black in check is no position: Black stays to move, and the
        # engine, told to play Black, answers with a legal move.
        fen = "4k3/4R3/8/8/8/8/8/4K3 b - - 0 1"
        e = self.start()
        self.sync(e, "new", "force", "easy", "sd 3", "setboard " + fen)
        e.send("white")
        e.expect(r"^Error \(illegal position\): ")
        _, move = self.think(e)
        self.assert_legal(move, fen)

    def test_hint_leaves_the_board(self):
        e = self.start()
        self.sync(e, "new", "force")
        e.send("hint")
        m, _ = e.expect(r"^Hint: ([a-h][1-8][a-h][1-8][qrbn ]?)$", timeout=30)
        self.assert_legal(m.group(1).strip())
        self.assertEqual(self.sync(e, "e2e4", "e7e5"), [])

    def test_no_move_without_legal_moves(self):
        e = self.start()
        out = self.sync(e, "new", "force", "f2f3", "e7e5", "g2g4", "d8h4", "go")
        self.assertEqual(out, ["0-1 {Black mates}"])
        self.assertEqual(self.sync(e, "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go"), [])
        self.assertFalse(any(l.startswith("move") for l in e.quiet(0.5)))

    def replies(self, e, patterns, game):
        """Reads the engine's next protocol replies and checks them against the patterns."""
        got = []
        while len(got) < len(patterns):
            line = e.readline(60)
            self.assertIsNotNone(line, e.dump())
            if REPLY.match(line):
                got.append(line.strip())
        for line, pattern in zip(got, patterns):
            self.assertRegex(line, "^" + pattern + "$", e.dump())
            if line.startswith("move "):
                self.assert_legal(line.split()[1], None, game)
                game.append(line.split()[1])
            elif line.startswith("Hint: "):
                self.assert_legal(line.split()[1], None, game)

    def test_lines_during_a_search_are_acted_on(self):
        for name, steps in DURING_SEARCH:
            with self.subTest(name):
                e = self.start()
                self.sync(e, "easy")
                game = []
                for step in steps:
                    if step[0] == "send":
                        e.send(*step[1])
                    elif step[0] == "deep":
                        e.expect(r"^(?:[%d-9]|\d\d+) -?\d+ " % step[1], timeout=60)
                    elif step[0] == "game":
                        game = list(step[1])
                    elif step[0] == "replies":
                        self.replies(e, step[1], game)
                    else:
                        e.expect(THINKING.pattern, timeout=60)
                # The interface's next move, and the engine's answer.
                reply = sorted(self.referee.legal_moves(None, game))[0]
                game.append(reply)
                e.send(reply)
                self.replies(e, [MOVE], game)
                e.send("quit")
                self.assertEqual(e.wait(), 0)

    def test_refused_position_holds_no_game(self):
        e = self.start()
        start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"
        for refused in ("8/8/8/8/8/8/8/8 w - - 0 1", start):
            with self.subTest(refused):
                out = self.sync(e, "new", "force", "e2e4", "setboard " + refused)
                self.assertRegex(out[0], r"^Error \(illegal position\): ")
                # Neither the old game nor the start position: every move is refused, and
                # nothing is searched or taken back.
                out = self.sync(e, "e7e5", "e2e4", "undo", "remove", "go", "hint", "white")
                self.assertEqual(out, ["Illegal move: e7e5", "Illegal move: e2e4",
                                       "Error (no position): go", "Error (no position): hint"])
                self.assertFalse([l for l in e.quiet(0.5) if l.startswith("move")])
        # A position it accepts is a game again.
        fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
        self.assertEqual(self.sync(e, "setboard " + fen, "easy", "sd 3", "e2e4", "e8d7"), [])
        _, move = self.think(e, "go")
        self.assert_legal(move, fen, ["e2e4", "e8d7"])

    def test_hint_and_analysis_keep_the_game_limits(self):
        e = self.start()
        # The depth limit outlives a hint.
        self.sync(e, "new", "force", "easy", "sd 3")
        e.send("hint")
        e.expect("^Hint: ", timeout=30)
        thinking, move = self.think(e, "time 100000", "otim 100000", "go")
        self.assertEqual(max(int(THINKING.match(l).group(1)) for l in thinking), 3)
        self.assert_legal(move)
        # After an analysis the level and the last clock hold again: a move comes in time.
        self.sync(e, "new", "force", "sd 100", "level 40 5 0", "time 3000", "otim 3000")
        e.send("analyze")
        e.expect(r"^3 ", timeout=30)
        e.send("exit")
        _, move = self.think(e, "go", timeout=30)
        self.assert_legal(move)

    def test_fractional_increment(self):
        # Half a second a move on a one-second clock: the plan holds more than the clock alone
        # (its soft limit 187 ms against 10 ms).
        e = self.start()
        self.sync(e, "new", "easy", "level 0 1 0.5", "time 100", "otim 100")
        t0 = time.monotonic()
        _, move = self.think(e, "go", timeout=30)
        self.assertGreater(time.monotonic() - t0, 0.187)
        self.assert_legal(move)

    def test_analysis_follows_the_board(self):
        e = self.start()
        self.sync(e, "new", "force", "post")
        e.send("analyze")
        e.expect(r"^3 ", timeout=30)
        # Lines of the new position only: its first moves are Black's.
        e.send("e2e4")
        after = ["e2e4"]
        m, _ = e.expect(r"^1 ", timeout=30)
        seen = [m.string] + [l for l in e.quiet(1.0) if THINKING.match(l)]
        for line in seen:
            pv = THINKING.match(line).group(5).split()
            if pv:
                self.assert_legal(pv[0], None, after)
        # "." is answered by nothing and does not restart the search.
        e.send(".")
        self.assertFalse(any(l.startswith("1 ") for l in e.quiet(0.5)))
        e.send("undo")
        m, _ = e.expect(r"^1 ", timeout=30)
        pv = THINKING.match(m.string).group(5).split()
        self.assert_legal(pv[0])
        e.send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1")
        m, _ = e.expect(r"^1 ", timeout=30)
        pv = THINKING.match(m.string).group(5).split()
        self.assert_legal(pv[0], "4k3/8/8/8/8/8/8/R3K3 w - - 0 1")
        # The ping after "exit" is answered by the command loop: lines of the ended analysis
        # come before its pong.
        self.sync(e, "new", "e2e4", "exit")
        # After the analysis the board holds 1.e4, in force mode.
        out = self.sync(e, "e2e4", "e7e5")
        self.assertEqual(out, ["Illegal move: e2e4"])
        self.sync(e, "easy", "sd 2")
        _, move = self.think(e, "go")
        self.assert_legal(move, None, ["e2e4", "e7e5"])

    def test_quit_during_analysis(self):
        e = self.start()
        self.sync(e, "new", "force")
        e.send("analyze")
        e.expect(r"^2 ", timeout=30)
        e.send("quit")
        e.expect("^Quitting during analyze, bye$")
        self.assertEqual(e.wait(), 0)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
