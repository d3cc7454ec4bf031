"""Starts grolk in the foreground process group of its own of the terminal
it runs on, as a job-control shell would, so that SIGTSTP can stop it.
Records in the state folder: "launcher", its own pid; "pid", the
program's; "before", the terminal's settings before
the start; "stopped", the settings each time the program has stopped; and
"status" and "after" once it has ended. Then idles, leaving the terminal's
last screen for the test to read.

Usage: job_launcher.py BINARY STATE_FOLDER [ARGUMENT]..., the arguments
being the program's command line."""
import os
import signal
import sys
import termios
import time


def record(folder, name, text):
    """Writes a whole file at once, so that a test never reads half of it."""
    path = os.path.join(folder, name)
    with open(path + ".new", "w") as file:
        file.write(text)
    os.rename(path + ".new", path)


def settings():
    return repr(termios.tcgetattr(0))


def start(binary, arguments):
    pid = os.fork()
    if pid == 0:
        # Taking the terminal from the background would stop the child.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execv(binary, [binary] + arguments)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass  # the child has already made its group, or exec'd
    return pid


def main(binary, folder, arguments):
    record(folder, "launcher", str(os.getpid()))
    record(folder, "before", settings())
    pid = start(binary, arguments)
    record(folder, "pid", str(pid))
    stops = 0
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            stops += 1
            record(folder, "stopped", f"{stops} {settings()}")
            continue
        record(folder, "after", settings())
        record(folder, "status", str(os.waitstatus_to_exitcode(status)))
        break
    while True:
        time.sleep(600)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
