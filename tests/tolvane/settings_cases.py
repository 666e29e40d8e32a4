"""tolvane settings: built-in defaults, the file "tolvcfg.txt" and command-line values, as the
xboard and console front ends list them at start. Each case runs in its own temporary working
directory."""
import os
import resource
import subprocess
import tempfile
import unittest
import warnings

from engine_driver import Engine, binary_from_argv, engine_command, SLOWDOWN, SANITIZER_MARKS

BINARY = None


def listing(hash_mb=32, **changed):
    """The "Default or Cfg. File Values..." block with the given changes."""
    values = {
        "Ownbook": "false", "Book": "/storage/sdcard1/book/book.bin",
        "Bitbases path": "/storage/sdcard1/egbb/", "Bitbases men": "4",
        "Bitbases cache size": "16", "Bitbases load type": "1", "Use Bitbases": "1",
        "Tablebases path": "/storage/sdcard1/gtb/", "Tablebases cache size": "64",
        "Use Tablebases": "1", "Noise for PV": "0",
    }
    values.update({k.replace("_", " "): v for k, v in changed.items()})
    return (["# Default or Cfg. File Values...",
             "# Table hash size: %d Mb." % hash_mb,
             "# Eval cache size: %d Mb." % (hash_mb // 8)]
            + ["# %s: %s" % (k, v) for k, v in values.items()] + [""])


FOUND = ["# Cfg file tolvcfg.txt found."]
MISSING = ["# Cfg file tolvcfg.txt no found."]
LONG_PATH = "/x" * 40

# name, protocol word, file text (None: no file), arguments, expected lines (in order, from the
# first "# Cfg file" line to the prompt or the first command reply), table size in MB (checked
# against the mapped size where that is the program's own: native builds without sanitizers).
CASES = [
    ("no file", "console", None, [], MISSING + listing(), 32),
    ("hash 128", "console", "hash 128\n", [], FOUND + listing(128), 128),
    ("comment line", "console", "# hash 256\n#hash 512\nnoise 7\n", [],
     FOUND + listing(Noise_for_PV="7"), 32),
    ("file plus command line", "console", "hash 32\nbook /f.bin\nuse_egtb 1\n",
     ["hash", "256", "book", "/c.bin", "egtb_path", "/t/", "noise", "9"],
     FOUND + listing(32, Book="/f.bin")
     + ["", "# Command Line Values...", "# Table hash size: 256 Mb.", "# Eval cache size: 32 Mb.",
        "# Opening book: /c.bin", "# Tablebases path: /t/", "# Noise for PV: 9"], 256),
    ("file plus command line, xboard", "xboard", "hash 16\negbb_men 5\n", ["hash", "64"],
     FOUND + listing(16, Bitbases_men="5")
     + ["", "# Command Line Values...", "# Table hash size: 64 Mb.", "# Eval cache size: 8 Mb."],
     64),
    ("zero values do not override", "console", "use_egtb 1\nuse_egbb 1\nnoise 3\n",
     ["use_egtb", "0", "use_egbb", "0", "noise", "0", "hash", "0", "book", ""],
     FOUND + listing(Noise_for_PV="3") + ["", "# Command Line Values..."], 32),
    ("last line wins, unknown and unreadable lines ignored", "console",
     "egbb_men 2\nfoo 1\negbb_men 3\nhash abc\negtb_cache_size\nnoise 12x\n", [],
     FOUND + listing(Bitbases_men="3", Noise_for_PV="12"), 32),
    ("text too long for its setting", "console",
     "book /%s\nownbook %s\negtb_path /g/\n" % ("b" * 80, "t" * 40), [],
     FOUND + ["# Value of book longer than 63 characters, ignored.",
              "# Value of ownbook longer than 31 characters, ignored."]
     + listing(Tablebases_path="/g/"), 32),
    # The tail of an over-long comment line is no line of its own.
    ("long comment line", "console", "#" + "x" * 300 + " hash 64\n", [], FOUND + listing(), 32),
    # Sizes outside the tables' range are clamped to what is used.
    ("hash below the smallest table", "console", "hash 2\n", [], FOUND + listing(8), 8),
    ("file read in a deep working directory", "console", "hash 64\n", [], FOUND + listing(64),
     64, LONG_PATH),
]


def mapped_mb(pid):
    """Virtual size of the process (the tables are mapped, their pages need not be touched)."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) // 1024
    return 0


def block_of(lines):
    """Lines from the first "# Cfg file" line up to the prompt or a reply to "help"/"ping"."""
    start = next(i for i, l in enumerate(lines) if l.startswith("# Cfg file"))
    end = start
    while end < len(lines) and not lines[end].startswith(("tolvane> ", "pong ")):
        end += 1
    return lines[start:end]


def sanitized():
    with open(BINARY, "rb") as f:
        return b"__asan_init" in f.read()


def plain_native():
    return not os.environ.get("ENGINE_PREFIX", "").strip() and not sanitized()


class Settings(unittest.TestCase):
    def run_case(self, protocol, text, args, subdir=""):
        with tempfile.TemporaryDirectory() as tmp:
            cwd = tmp + subdir
            os.makedirs(cwd, exist_ok=True)
            if text is not None:
                with open(os.path.join(cwd, "tolvcfg.txt"), "w") as f:
                    f.write(text)
            e = Engine(BINARY, args, cwd=cwd)
            self.addCleanup(e.kill)
            e.send(protocol)
            # The prompt ends without a newline: the next command's output completes its line.
            e.send("help" if protocol == "console" else "ping 1")
            _, seen = e.expect("^# quit - Exit the program$" if protocol == "console" else "^pong 1$",
                               timeout=30)
            rss = mapped_mb(e.proc.pid)
            e.send("quit")
            self.assertEqual(e.wait(30), 0)
            return seen, rss

    def test_cases(self):
        for case in CASES:
            name, protocol, text, args, expected, min_rss = case[:6]
            subdir = case[6] if len(case) > 6 else ""
            with self.subTest(name):
                seen, rss = self.run_case(protocol, text, args, subdir)
                self.assertEqual(block_of(seen), expected)
                if plain_native():
                    self.assertGreaterEqual(rss, min_rss, "tables smaller than %d MB" % min_rss)
                    self.assertLess(rss, min_rss * 9 // 8 + 200, "tables larger than %d MB" % min_rss)

    @unittest.skipIf(os.environ.get("ENGINE_PREFIX", "").strip(),
                     "the emulator reserves the guest's whole 4 GB address space up front and "
                     "cannot be given less, so tables of the 32-bit maximum always fit")
    def test_out_of_memory_exits_with_status_1(self):
        # Natively an address-space limit refuses the tables; under the sanitizers their
        # allocation limit does.
        native = plain_native()
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = "allocator_may_return_null=1:max_allocation_size_mb=1024"

        def limit():
            if native:
                resource.setrlimit(resource.RLIMIT_AS, (1 << 31, resource.RLIM_INFINITY))

        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "tolvcfg.txt"), "w") as f:
                f.write("hash 4096\n")
            proc = subprocess.run(engine_command(BINARY), input=b"console\n", cwd=tmp, env=env,
                                  preexec_fn=limit, capture_output=True, timeout=60 * SLOWDOWN)
        out = proc.stdout.decode("utf-8", "replace").splitlines()
        self.assertEqual(proc.returncode, 1, "\n".join(out[-5:]) + proc.stderr.decode()[-2000:])
        self.assertIn("# Out of memory allocating hash or evalcache.", out)
        err = proc.stderr.decode("utf-8", "replace")
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, err)


if __name__ == "__main__":
    warnings.simplefilter("ignore", ResourceWarning)
    BINARY = binary_from_argv()
    unittest.main()
