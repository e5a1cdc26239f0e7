"""The std-streams program, shipped as a file of this package.

std_streams.path() names it; run it as the child process of your tests.
"""
import os

__all__ = ["path"]

# The real folder of this module, symbolic links resolved, wherever pip put it.
_BIN = os.path.join(os.path.dirname(os.path.realpath(__file__)), "bin")


def path():
    """Returns the absolute path of the std-streams program in this package."""
    # A wheel holds one program: std-streams.exe in the Windows wheel.
    for name in ("std-streams", "std-streams.exe"):
        program = os.path.join(_BIN, name)
        if os.path.isfile(program):
            return program
    raise FileNotFoundError("std-streams: no program in " + _BIN)
