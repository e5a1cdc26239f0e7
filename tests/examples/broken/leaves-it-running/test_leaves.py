"""A broken example: its test passes and leaves the program running."""
import os
import subprocess


def test_starts_it_and_walks_away():
    subprocess.Popen([os.environ["STD_STREAMS"]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
