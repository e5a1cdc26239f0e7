"""std-streams as the child process of pytest tests.

Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
Run with: pytest examples/python
"""
import os
import shutil
import signal
import subprocess
import sys
import time

import pytest

PROGRAM = os.environ.get("STD_STREAMS") or shutil.which("std-streams")
EOL = b"\r\n" if sys.platform == "win32" else b"\n"  # the Windows build writes CR LF

# Safe on a busy machine: the wait is 5 s, and start-up and reaping add little.
LEAST_S, MOST_S = 4.9, 6.0


@pytest.fixture
def program():
    if not PROGRAM:
        pytest.fail("set STD_STREAMS to the program, or put std-streams on PATH")
    return PROGRAM


def test_each_stream_gets_its_line_and_it_exits_0_after_the_wait(program):
    start = time.monotonic()
    done = subprocess.run([program], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    seconds = time.monotonic() - start
    assert done.stdout == b"std::cout" + EOL
    assert done.stderr == b"std::cerr" + EOL
    assert done.returncode == 0
    assert LEAST_S <= seconds <= MOST_S


def test_one_pipe_for_both_streams_gets_the_cout_line_first(program):
    done = subprocess.run(
        [program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30
    )
    assert done.stdout == b"std::cout" + EOL + b"std::cerr" + EOL


def test_terminate_during_the_wait_ends_it(program):
    child = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    assert child.stderr.readline() == b"std::cerr" + EOL  # both lines are out: the wait has begun
    child.terminate()  # SIGTERM on POSIX; TerminateProcess(handle, 1) on Windows
    status = child.wait(timeout=5)
    child.stderr.close()
    assert status == (1 if sys.platform == "win32" else -signal.SIGTERM)
