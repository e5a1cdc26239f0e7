"""A user's test that asks for the fixture the wheel's pytest plugin gives."""
import os
import subprocess
import sys
import time

EOL = b"\r\n" if sys.platform == "win32" else b"\n"
# The wait, from the suite's one record of it (package-wheel.cmake).
WAIT_S = int(os.environ["STD_STREAMS_TESTS_WAIT_MS"]) / 1000


def test_the_fixture_names_the_program_and_it_runs_its_whole_wait(std_streams):
    start = time.monotonic()
    done = subprocess.run([std_streams], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    seconds = time.monotonic() - start
    assert (done.stdout, done.stderr, done.returncode) == (b"std::cout" + EOL, b"std::cerr" + EOL, 0)
    assert WAIT_S - 0.1 <= seconds <= WAIT_S + 1.0
