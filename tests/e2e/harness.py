"""Shared helpers for the end-to-end tests: scratch directories, running the
real programs with or without a terminal, faketime, and tmux screens."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import uuid

BIN_DIR = os.environ.get("BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
DATA_DIR = os.environ.get("DATA_DIR", os.path.join(os.path.dirname(__file__), "..", "data"))


def program(name):
    return os.path.join(os.path.abspath(BIN_DIR), name)


def data(*parts):
    return os.path.join(os.path.abspath(DATA_DIR), *parts)


class ScratchTest(unittest.TestCase):
    """Each test gets a fresh scratch directory as self.dir."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e_")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, content):
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(self.path(name), mode) as f:
            f.write(content)

    def copy_in(self, source, name):
        shutil.copyfile(source, self.path(name))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def install_programs(self, *names):
        """Copies programs into the scratch directory, so that a producer
        finds the converter beside itself."""
        for name in names:
            target = self.path(name)
            shutil.copyfile(program(name), target)
            os.chmod(target, 0o755)
        return self.dir


def clear_faketime_leftovers():
    """faketime keeps a semaphore and a shared-memory segment named by its
    process id in /dev/shm, and a faketime killed by a test's signal leaves
    them behind; a later faketime that gets the same id then fails ("sem_open:
    File exists"). Those whose process is gone are removed."""
    try:
        names = os.listdir("/dev/shm")
    except OSError:
        return
    for name in names:
        if not (name.startswith("faketime_shm_") or name.startswith("sem.faketime_sem_")):
            continue
        pid = name.rsplit("_", 1)[-1]
        if not pid.isdigit():
            continue
        try:
            os.kill(int(pid), 0)
        except ProcessLookupError:
            try:
                os.unlink(os.path.join("/dev/shm", name))
            except OSError:
                pass
        except OSError:
            pass


def faketime_prefix(when):
    """Command prefix that starts the clock at `when` ('2024-04-11 12:00:00')
    and lets it run; the monotonic clock stays real."""
    clear_faketime_leftovers()
    return ["faketime", "-f", "@" + when]


def faketime_env(env=None):
    env = dict(os.environ if env is None else env)
    env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
    return env


def run(args, cwd, clock=None, stdin=b"", timeout=60, env=None):
    """Runs a program without a controlling terminal, as cron or CI would.
    Returns the CompletedProcess with stdout and stderr as bytes."""
    command = list(args)
    run_env = dict(os.environ if env is None else env)
    if clock:
        command = faketime_prefix(clock) + command
        run_env = faketime_env(run_env)
    return subprocess.run(["setsid", "-w"] + command, cwd=cwd, input=stdin,
                          capture_output=True, timeout=timeout, env=run_env)


class Tmux:
    """A program on a real terminal: a detached tmux session of 80x25."""

    def __init__(self, command, cwd, clock=None, env=None, width=80, height=25):
        self.name = "e2e_" + uuid.uuid4().hex[:10]
        self.socket = "e2e_" + uuid.uuid4().hex[:10]
        self.status_file = os.path.join(cwd, ".exit_status_" + self.name)
        inner = " ".join(shell_quote(a) for a in command)
        if clock:
            clear_faketime_leftovers()
            inner = "FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f " + shell_quote("@" + clock) + " " + inner
        script = inner + "; echo $? > " + shell_quote(self.status_file) + "; sleep 3600"
        tmux_env = dict(os.environ if env is None else env)
        tmux_env.pop("TMUX", None)
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-s", self.name, "-x", str(width), "-y", str(height), "-c", cwd,
                        "sh", "-c", script], check=True, env=tmux_env)
        subprocess.run(["tmux", "-L", self.socket, "set-option", "-t", self.name, "status", "off"],
                       check=True)

    def send(self, *keys, literal=False):
        args = ["tmux", "-L", self.socket, "send-keys", "-t", self.name]
        if literal:
            args.append("-l")
        subprocess.run(args + list(keys), check=True)

    def screen(self, colours=False):
        args = ["tmux", "-L", self.socket, "capture-pane", "-p", "-t", self.name]
        if colours:
            args.append("-e")
        return subprocess.run(args, check=True, capture_output=True, text=True).stdout

    def lines(self):
        return self.screen().split("\n")

    def cursor(self):
        out = subprocess.run(["tmux", "-L", self.socket, "display-message", "-p", "-t", self.name,
                              "#{cursor_x} #{cursor_y}"], check=True, capture_output=True, text=True).stdout
        x, y = out.split()
        return int(x) + 1, int(y) + 1  # column, row counted from 1

    def wait_for(self, text, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            screen = self.screen()
            if text in screen:
                return screen
            time.sleep(0.1)
        raise AssertionError("screen never showed %r; it shows:\n%s" % (text, self.screen()))

    def exit_status(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.1)
        raise AssertionError("program did not end; screen:\n" + self.screen())

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        if os.path.exists(self.status_file):
            os.unlink(self.status_file)


def shell_quote(text):
    return "'" + str(text).replace("'", "'\"'\"'") + "'"


# Every signal that ends a run by default, apart from the program's own
# faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP): each must clean up first.
ENDING_SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGALRM, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGPOLL, signal.SIGSYS,
                  signal.SIGABRT, signal.SIGPWR, signal.SIGRTMIN, signal.SIGRTMAX]
