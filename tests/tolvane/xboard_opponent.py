"""Starts the GUI test's opponent for xboard: the program given after the status file runs with
address randomization off for it alone (setarch -R), so that a crash of its own that depends on
where its memory lies cannot happen, and reads and writes xboard's pipes directly. Signals that
xboard sends reach the program, and how the program ended ("exit N" or "signal N") is added to
the status file.

Usage: xboard_opponent.py STATUS_FILE PROGRAM [ARGUMENTS]"""
import os
import platform
import signal
import subprocess
import sys


def main():
    status_file, program = sys.argv[1], sys.argv[2:]
    child = subprocess.Popen(["setarch", platform.machine(), "-R"] + program)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(sig, lambda number, _frame: child.send_signal(number))
    rc = child.wait()
    with open(status_file, "a") as f:
        f.write("signal %d\n" % -rc if rc < 0 else "exit %d\n" % rc)
    if rc < 0:
        signal.signal(-rc, signal.SIG_DFL)
        os.kill(os.getpid(), -rc)
    sys.exit(rc)


if __name__ == "__main__":
    main()
