"""The pytest fixture `std_streams`: the program's path, for any test that asks."""
import pytest

import std_streams as package


@pytest.fixture(name="std_streams", scope="session")
def std_streams_fixture():
    return package.path()
