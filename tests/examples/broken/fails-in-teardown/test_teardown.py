"""A broken example: its test passes and its fixture fails as it ends, so
the runner counts no failure yet exits 1."""
import pytest


@pytest.fixture
def breaks_after():
    yield
    raise RuntimeError("the fixture's teardown fails")


def test_passes(breaks_after):
    pass
