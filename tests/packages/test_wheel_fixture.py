"""A user's test that asks for the fixture the wheel's pytest plugin gives."""
import subprocess
import sys
import time

EOL = b"\r\n" if sys.platform == "win32" else b"\n"


def test_the_fixture_names_the_program_and_it_runs_its_whole_wait(std_streams):
    start = time.monotonic()
    done = subprocess.run([std_streams], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    seconds = time.monotonic() - start
    assert (done.stdout, done.stderr, done.returncode) == (b"std::cout" + EOL, b"std::cerr" + EOL, 0)
    assert 4.9 <= seconds <= 6.0
