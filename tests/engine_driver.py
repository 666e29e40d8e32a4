"""Transcript driver for process tests: starts an engine binary with its input kept open,
sends lines and waits for expected replies with time-outs.

The binary comes from argv[1] of the test script; ENGINE_PREFIX (space-separated) is put in
front of it, e.g. "qemu-arm -L /usr/arm-linux-gnueabihf" in the cross build.  Any sanitizer
report on the engine's standard error fails the test when the engine is closed.
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "WARNING: ThreadSanitizer",
                   "ERROR: LeakSanitizer", "ThreadSanitizer: reported")

# Time-outs are stretched under emulation and sanitizers, which run many times slower.
SLOWDOWN = float(os.environ.get("ENGINE_SLOWDOWN", "1"))


def engine_command(binary, args=()):
    prefix = os.environ.get("ENGINE_PREFIX", "").split()
    return prefix + [binary] + list(args)


class EngineError(AssertionError):
    pass


class Engine:
    """One running engine process."""

    def __init__(self, binary, args=(), cwd=None, env=None, preexec_fn=None):
        self.cmd = engine_command(binary, args)
        self.proc = subprocess.Popen(self.cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=cwd, env=env, bufsize=0,
                                     preexec_fn=preexec_fn)
        self.lines = queue.Queue()
        self.transcript = []          # every line seen, in order, with "<" for input and ">" output
        self.stderr_chunks = []
        self.pumps = [threading.Thread(target=self._pump_out, daemon=True),
                      threading.Thread(target=self._pump_err, daemon=True)]
        for t in self.pumps:
            t.start()

    def _pump_out(self):
        try:
            for raw in iter(self.proc.stdout.readline, b""):
                self.lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        except (OSError, ValueError):
            pass
        self.lines.put(None)

    def _pump_err(self):
        try:
            for raw in iter(self.proc.stderr.readline, b""):
                self.stderr_chunks.append(raw.decode("utf-8", "replace"))
        except (OSError, ValueError):
            pass

    @property
    def stderr(self):
        return "".join(self.stderr_chunks)

    def send(self, *lines):
        """Sends each line with a newline; a single string may hold several lines."""
        data = "".join(l if l.endswith("\n") else l + "\n" for l in lines)
        for l in data.splitlines():
            self.transcript.append("< " + l)
        try:
            self.proc.stdin.write(data.encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise EngineError("engine closed its input\n" + self.dump())

    def send_raw(self, data):
        """Sends bytes as they are (no newline added)."""
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def readline(self, timeout=10.0):
        """Next output line, or None at end of output; raises on time-out."""
        try:
            line = self.lines.get(timeout=timeout * SLOWDOWN)
        except queue.Empty:
            raise EngineError("no output within %.1fs\n%s" % (timeout, self.dump()))
        if line is None:
            self.lines.put(None)
        else:
            self.transcript.append("> " + line)
        return line

    def expect(self, pattern, timeout=10.0):
        """Reads lines until one matches the regular expression; returns (match, lines read)."""
        rx = re.compile(pattern)
        seen = []
        deadline = time.monotonic() + timeout * SLOWDOWN
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError("no line matching %r within %.1fs\n%s" % (pattern, timeout, self.dump()))
            line = self.readline(left / SLOWDOWN)
            if line is None:
                raise EngineError("output ended before %r\n%s" % (pattern, self.dump()))
            seen.append(line)
            m = rx.search(line)
            if m:
                return m, seen

    def quiet(self, seconds):
        """Collects whatever the engine prints within the given time."""
        out = []
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return out
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return out
            if line is None:
                self.lines.put(None)
                return out
            self.transcript.append("> " + line)
            out.append(line)

    def close_input(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass

    def wait(self, timeout=10.0):
        """Waits for the process to end; returns its exit status and checks for sanitizer reports."""
        try:
            rc = self.proc.wait(timeout=timeout * SLOWDOWN)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise EngineError("engine did not exit within %.1fs\n%s" % (timeout, self.dump()))
        time.sleep(0.05)
        self.check_stderr()
        return rc

    def check_stderr(self):
        err = self.stderr
        for mark in SANITIZER_MARKS:
            if mark in err:
                raise EngineError("sanitizer report:\n" + err)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        # The readers end at the end of output. A descriptor closed under a reader still in
        # read() could be reused by the next engine's pipe, and the old reader would take its
        # bytes: close only pipes whose reader has ended.
        for t in self.pumps:
            t.join(timeout=5)
        pipes = [self.proc.stdin]
        if not any(t.is_alive() for t in self.pumps):
            pipes += [self.proc.stdout, self.proc.stderr]
        for pipe in pipes:
            try:
                pipe.close()
            except (OSError, ValueError):
                pass

    def dump(self):
        tail = self.transcript[-60:]
        return "transcript (last lines):\n" + "\n".join(tail) + "\nstderr:\n" + self.stderr[-3000:]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False


def binary_from_argv():
    if len(sys.argv) < 2:
        sys.exit("usage: %s ENGINE_BINARY [unittest args]" % sys.argv[0])
    binary = sys.argv.pop(1)
    return binary
