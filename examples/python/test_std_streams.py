"""std-streams as the child process of pytest tests.

Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
Run with: pytest examples/python
"""
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

PROGRAM = os.environ.get("STD_STREAMS") or shutil.which("std-streams")
EOL = b"\r\n" if sys.platform == "win32" else b"\n"  # the Windows build writes CR LF

# The program's wait, from which the bounds come.
WAIT_S = 5.0
# Start-up and reaping on a busy machine have added 1.2 s.
LEAST_S, MOST_S = WAIT_S - 0.1, WAIT_S + 1.5
# Every test, its reads included, gives up at 12 s, well past the longest run
# it accepts, and kills the child with all it started.
GIVE_UP_S = WAIT_S + 7
# Killed during the wait, it ends at once: here within 17 ms of the signal, with
# 32 at once on 2 busy cores, and up to 827 ms beside a whole test run there.
# The rest is room for a slower parent; a 2 s late end fails.
ENDS_WITHIN_S = 1.5


def kill_all(child):
    """Kills the child and whatever it started that still runs."""
    if sys.platform == "win32":
        # The tree, while the child still runs to name it.
        subprocess.run(["taskkill", "/F", "/T", "/PID", str(child.pid)], capture_output=True)
        child.kill()
        return
    try:
        os.killpg(child.pid, signal.SIGKILL)  # its group, which outlives it while any member runs
    except (ProcessLookupError, PermissionError):
        pass  # nothing of it is left


@pytest.fixture
def program():
    if not PROGRAM:
        pytest.fail("set STD_STREAMS to the program, or put std-streams on PATH")
    return PROGRAM


@pytest.fixture
def start(program):
    """Starts the program in a session of its own, and gives up on it at
    GIVE_UP_S: all of it is killed, so that every read ends. However the test
    ends, all of it is killed and the child reaped."""
    children = []

    def start_it(stdin=subprocess.DEVNULL, **pipes):
        child = subprocess.Popen([program], stdin=stdin, start_new_session=True, **pipes)
        watchdog = threading.Timer(GIVE_UP_S, kill_all, [child])
        watchdog.start()
        children.append((child, watchdog))
        return child

    yield start_it
    for child, watchdog in children:
        watchdog.cancel()
        kill_all(child)
        child.wait()
        for pipe in (child.stdout, child.stderr):
            if pipe:
                pipe.close()


@pytest.fixture
def open_input():
    """A pipe's reading end, its writing end held open and never written."""
    read_end, write_end = os.pipe()
    yield read_end
    os.close(read_end)
    os.close(write_end)


def to_the_end(child, began):
    """The child's output once it has ended and its streams have closed, by
    GIVE_UP_S after `began`."""
    try:
        return child.communicate(timeout=max(0, began + GIVE_UP_S - time.monotonic()))
    except subprocess.TimeoutExpired:
        pytest.fail(f"still running, or its streams still open, after {GIVE_UP_S} s: killed")


# Its input is a pipe that stays open: it ends all the same, as it never reads it.
def test_each_stream_gets_its_line_and_it_exits_0_after_the_wait(start, open_input):
    began = time.monotonic()
    child = start(stdin=open_input, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = to_the_end(child, began)
    seconds = time.monotonic() - began
    assert out == b"std::cout" + EOL
    assert err == b"std::cerr" + EOL
    assert child.returncode == 0
    assert LEAST_S <= seconds <= MOST_S


def test_one_pipe_for_both_streams_gets_the_cout_line_first(start):
    began = time.monotonic()
    child = start(stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    both, _ = to_the_end(child, began)
    assert both == b"std::cout" + EOL + b"std::cerr" + EOL


def test_terminate_during_the_wait_ends_it_at_once(start):
    child = start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # At GIVE_UP_S the watchdog ends the read.
    assert child.stderr.readline() == b"std::cerr" + EOL  # both lines are out: the wait has begun
    sent = time.monotonic()
    child.terminate()  # SIGTERM on POSIX; TerminateProcess(handle, 1) on Windows
    try:
        child.communicate(timeout=ENDS_WITHIN_S)  # its end, and its stream's
    except subprocess.TimeoutExpired:
        pytest.fail(f"still running, or its stream still open, {ENDS_WITHIN_S} s after it was told to end")
    seconds = time.monotonic() - sent
    assert seconds <= ENDS_WITHIN_S, f"ended {seconds:.3f} s after it was told to"
    assert child.returncode == (1 if sys.platform == "win32" else -signal.SIGTERM)
