"""A broken example: its test passes, long after the runner's bound."""
import time


def test_takes_its_time():
    time.sleep(6)
