"""Files that are not what they claim, as a user's disk holds them: a named pipe or a device in
place of the configuration file, the book, a table or the bitbase library; a partial copy of
the library and one that lacks a symbol; one table in two folders; a table cache too big to
allocate; option values with blanks and tabs; a book past 2 GiB. Each case runs tolvane in a
fresh working directory: the engine answers at once, plays a legal move, gives the score its
tables give, and lives on.

Arguments: the binary, the stand-in bitbase library, the stand-in built with an unresolved
symbol, and the directory of test tables from tb_make_tables ("three", the solved 3-man set;
"draw", a kqk that scores every position a draw)."""
import os
import re
import resource
import shutil
import struct
import sys
import tempfile
import unittest
import warnings

from engine_driver import Engine, binary_from_argv
from referee import RefereeCase

BINARY = STANDIN = UNRESOLVED = TABLES = None
PLAIN_NATIVE = False

START_KEY = 0x463B96181691FC9C  # Polyglot key of the start position
A2A3 = 0 | 2 << 3 | 0 << 6 | 1 << 9  # book move field: to a3, from a2
KQK_MATE_10 = "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1"  # the tables give White mate in 19 plies
TABLE_SCORE = {"uci": "mate 10", "xboard": "9980"}


def book_entry(key, move, weight=1):
    return struct.pack(">QHHI", key, move, weight, 0)


def write_book(path, size=0):
    """A book whose one position, the start, has the single move a2a3. With a size, the file is
    that long and sparse: entries of key 0 (no position) up to the last, the start's."""
    with open(path, "wb") as f:
        if size:
            f.truncate(size - 16)
            f.seek(size - 16)
        f.write(book_entry(START_KEY, A2A3))


def fifo(work, name):
    os.mkfifo(os.path.join(work, name))


def tables(work, folder, cut_kqk=None):
    """Copies the solved 3-man tables into work/folder; cut_kqk keeps that many bytes of kqk."""
    dest = os.path.join(work, folder)
    shutil.copytree(os.path.join(TABLES, "three"), dest)
    if cut_kqk is not None:
        kqk = os.path.join(dest, "kqk.gtb.cp4")
        with open(kqk, "rb") as f:
            data = f.read(cut_kqk)
        with open(kqk, "wb") as f:
            f.write(data)
    return dest


def library(work, source, keep=None):
    """Copies a stand-in as egbbso.so; keep cuts it to that share of its bytes."""
    with open(source, "rb") as f:
        data = f.read()
    if keep:
        data = data[:int(len(data) * keep)]
    with open(os.path.join(work, "egbbso.so"), "wb") as f:
        f.write(data)


def config(work, text):
    with open(os.path.join(work, "tolvcfg.txt"), "w") as f:
        f.write(text)


def second_folder_kqk(work, cut):
    """tbA holds the whole 3-man set; tbB a kqk that is another table (every position a draw)
    or a cut copy of tbA's."""
    tables(work, "tbA")
    os.makedirs(os.path.join(work, "tbB"))
    source = os.path.join(TABLES, "three" if cut else "draw", "kqk.gtb.cp4")
    with open(source, "rb") as f:
        data = f.read()
    with open(os.path.join(work, "tbB", "kqk.gtb.cp4"), "wb") as f:
        f.write(data[:2000] if cut else data)


def sparse_book(work):
    path = os.path.join(work, "big.bin")
    write_book(path, 3 << 30)
    return os.stat(path).st_blocks * 512 < (16 << 20)


def few_files():
    """An open-file limit of 20 gives the prober a pool of 4 files: the five 3-man tables do not
    all stay open, kqk is closed and opened again."""
    resource.setrlimit(resource.RLIMIT_NOFILE, (20, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))


def huge_cache_env():
    """The sanitizers' allocator returns null for a table of more than 1 GiB."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "allocator_may_return_null=1:max_allocation_size_mb=1024"
    return env


def plain_native():
    """Neither emulated nor built with the sanitizers (whose shadow memory needs a whole address
    space)."""
    with open(BINARY, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    return not os.environ.get("ENGINE_PREFIX", "").strip() and not sanitized


def limit_address_space():
    """Natively, a 2 GiB address space refuses any cache the machine could not give at once."""
    if PLAIN_NATIVE:
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, resource.RLIM_INFINITY))


MISSING_CONFIG = "# Cfg file tolvcfg.txt no found."
NOT_LOADED = "EgbbProbe not Loaded!"
COMPLETE = "3-pc TBs complete"

# name, protocol, prepare(work) (False: the case cannot be made here), UCI options, lines the
# start-up must print (a text ending in "$" is a pattern), lines it must not print, FEN to
# search (None: the start position), expected move or table score (None: any legal move),
# function run in the child before the engine (None), environment (None).
CASES = [
    ("pipe as tolvcfg.txt", "xboard", lambda w: fifo(w, "tolvcfg.txt"), [],
     [MISSING_CONFIG], [], None, None, None, None),
    ("tolvcfg.txt linked to /dev/zero", "xboard",
     lambda w: os.symlink("/dev/zero", os.path.join(w, "tolvcfg.txt")), [],
     [MISSING_CONFIG], [], None, None, None, None),
    ("pipe as the book", "xboard",
     lambda w: (fifo(w, "book.bin"), config(w, "ownbook true\nbook book.bin\n")), [],
     ["# Opening book missing."], [], None, None, None, None),
    ("pipe as a table file", "uci",
     lambda w: (tables(w, "tb"), os.remove(os.path.join(w, "tb", "kqk.gtb.cp4")),
                fifo(w, os.path.join("tb", "kqk.gtb.cp4"))),
     [("GtbTbPath", "tb")], ["Some 3-pc TBs available"], [COMPLETE], None, None, None, None),
    ("pipe as egbbso.so", "uci", lambda w: fifo(w, "egbbso.so"),
     [("EndGames Tablebases", "Scorpio")], [NOT_LOADED], [], None, None, None, None),
    ("partial copy of egbbso.so", "uci", lambda w: library(w, STANDIN, keep=0.5),
     [("EndGames Tablebases", "Scorpio")], [NOT_LOADED], [], None, None, None, None),
    ("egbbso.so with an unresolved symbol", "uci", lambda w: library(w, UNRESOLVED),
     [("EndGames Tablebases", "Scorpio")], [NOT_LOADED], [], None, None, None, None),
    ("kqk in two folders, another table in the second", "uci",
     lambda w: second_folder_kqk(w, cut=False), [("GtbTbPath", "tbA;tbB")], [COMPLETE], [],
     KQK_MATE_10, "table", few_files, None),
    ("kqk in two folders, a cut copy in the second", "uci",
     lambda w: second_folder_kqk(w, cut=True), [("GtbTbPath", "tbA;tbB")], [COMPLETE], [],
     KQK_MATE_10, "table", few_files, None),
    ("GtbTbCache beyond its range", "uci", lambda w: tables(w, "tb"),
     [("GtbTbPath", "tb"), ("GtbTbCache", "2000000000")], [COMPLETE], [], KQK_MATE_10,
     "table", None, None),
    ("egtb_cache_size too big in tolvcfg.txt", "xboard",
     lambda w: (tables(w, "tb"), config(w, "egtb_path tb\negtb_cache_size 2147483647\n")), [],
     [r"^# Tablebases cache of 2147483647 Mb cannot be allocated, [1-9]\d* Mb used\.$", COMPLETE],
     [], KQK_MATE_10, "table", limit_address_space, huge_cache_env()),
    ("Book File with two blanks", "uci", lambda w: write_book(os.path.join(w, "my  book.bin")),
     [("OwnBook", "true"), ("Book File", "my  book.bin")], ["info Opening book loaded."], [],
     None, "a2a3", None, None),
    ("GtbTbPath with a tab", "uci", lambda w: tables(w, "tb\tA"),
     [("GtbTbPath", "tb\tA")], [COMPLETE], [], KQK_MATE_10, "table", None, None),
    ("book of 3 GiB", "uci", sparse_book,
     [("OwnBook", "true"), ("Book File", "big.bin")], ["info Opening book loaded."], [], None,
     "a2a3", None, None),
]


class FileCases(RefereeCase):
    def start(self, work, protocol, options, preexec, env):
        e = Engine(BINARY, cwd=work, env=env, preexec_fn=preexec)
        self.addCleanup(e.kill)
        if protocol == "uci":
            e.send("uci")
            e.expect("^uciok$")
            e.send("setoption name Hash value 8")
            for name, value in options:
                e.send("setoption name %s value %s" % (name, value))
            e.send("isready")
            _, lines = e.expect("^readyok$", timeout=30)
        else:
            e.send("xboard", "protover 2")
            _, lines = e.expect("^feature done=1$", timeout=30)
        return e, lines

    def search(self, e, protocol, fen):
        """Best move and the score of the deepest search line, to depth 4."""
        if protocol == "uci":
            e.send("position " + ("fen " + fen if fen else "startpos"), "go depth 4")
            _, lines = e.expect("^bestmove ", timeout=60)
            scores = [re.search(r" score (cp -?\d+|mate -?\d+) ", l) for l in lines
                      if l.startswith("info depth")]
            scores = [m.group(1) for m in scores if m]
            return lines[-1].split()[1], scores[-1] if scores else None
        e.send("new", "force", "post", "sd 4")
        if fen:
            e.send("setboard " + fen)
        e.send("go")
        _, lines = e.expect("^move ", timeout=60)
        scores = [l.split()[1] for l in lines if l.split()[:1] == ["4"]]
        return lines[-1].split()[1], scores[-1] if scores else None

    def lives(self, e, protocol):
        if protocol == "uci":
            e.send("isready")
            e.expect("^readyok$", timeout=30)
            e.send("quit")
            e.expect("^info Bye$")
        else:
            e.send("ping 7")
            e.expect("^pong 7$", timeout=30)
            e.send("quit")
        self.assertEqual(e.wait(30), 0)

    def test_cases(self):
        for name, protocol, prepare, options, present, absent, fen, want, preexec, env in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="tolvane_files_") as work:
                if prepare(work) is False:
                    print("%s: no sparse file here, left out" % name, file=sys.stderr)
                    continue
                e, lines = self.start(work, protocol, options, preexec, env)
                for line in present:
                    if line.endswith("$"):
                        self.assertTrue(any(re.match(line, l) for l in lines), (line, lines))
                    else:
                        self.assertIn(line, lines)
                for line in absent:
                    self.assertNotIn(line, lines)
                move, score = self.search(e, protocol, fen)
                self.assertIn(move, self.referee.legal_moves(fen), e.dump())
                if want == "table":
                    self.assertEqual(score, TABLE_SCORE[protocol], e.dump())
                elif want:
                    self.assertEqual(move, want, e.dump())
                self.lives(e, protocol)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    STANDIN, UNRESOLVED, TABLES = sys.argv[1:4]
    del sys.argv[1:4]
    PLAIN_NATIVE = plain_native()
    unittest.main()
