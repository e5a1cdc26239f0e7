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

# The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
LEAST_S, MOST_S = 4.9, 6.5
# Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
GIVE_UP_S = 12
# Killed during the wait, it ends at once: here within 17 ms of the signal, with
# 32 at once on 2 busy cores, and up to 827 ms beside a whole test run there.
# The rest is room for a slower parent; a 2 s late end fails.
ENDS_WITHIN_S = 1.5


@pytest.fixture
def program():
    if not PROGRAM:
        pytest.fail("set STD_STREAMS to the program, or put std-streams on PATH")
    return PROGRAM


@pytest.fixture
def start(program):
    """Starts the program; however the test ends, the child is killed and reaped."""
    children = []

    def start_it(**pipes):
        child = subprocess.Popen([program], stdin=subprocess.DEVNULL, **pipes)
        # A read that would never return ends when the child is killed.
        watchdog = threading.Timer(GIVE_UP_S, child.kill)
        watchdog.start()
        children.append((child, watchdog))
        return child

    yield start_it
    for child, watchdog in children:
        watchdog.cancel()
        child.kill()  # does nothing once it has been reaped
        child.wait()
        for pipe in (child.stdout, child.stderr):
            if pipe:
                pipe.close()


# subprocess.run kills and reaps the child when it gives up.
def test_each_stream_gets_its_line_and_it_exits_0_after_the_wait(program):
    start = time.monotonic()
    done = subprocess.run([program], stdin=subprocess.DEVNULL, capture_output=True, timeout=GIVE_UP_S)
    seconds = time.monotonic() - start
    assert done.stdout == b"std::cout" + EOL
    assert done.stderr == b"std::cerr" + EOL
    assert done.returncode == 0
    assert LEAST_S <= seconds <= MOST_S


def test_one_pipe_for_both_streams_gets_the_cout_line_first(program):
    done = subprocess.run(
        [program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=GIVE_UP_S
    )
    assert done.stdout == b"std::cout" + EOL + b"std::cerr" + EOL


def test_terminate_during_the_wait_ends_it_at_once(start):
    child = start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    assert child.stderr.readline() == b"std::cerr" + EOL  # both lines are out: the wait has begun
    sent = time.monotonic()
    child.terminate()  # SIGTERM on POSIX; TerminateProcess(handle, 1) on Windows
    try:
        status = child.wait(timeout=ENDS_WITHIN_S)
    except subprocess.TimeoutExpired:
        pytest.fail(f"still running {ENDS_WITHIN_S} s after it was told to end")
    seconds = time.monotonic() - sent
    assert seconds <= ENDS_WITHIN_S, f"ended {seconds:.3f} s after it was told to"
    assert status == (1 if sys.platform == "win32" else -signal.SIGTERM)
