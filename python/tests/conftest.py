"""The module under test is the one in this tree, against the library that
FLTSIM_LIBRARY names (the CTest sets it to the native build's)."""

import os
import pathlib
import shutil
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

CORPUS = pathlib.Path(__file__).resolve().parents[2] / "tests" / "corpus"


@pytest.fixture
def lib():
    import fltsim

    return fltsim.Library()


@pytest.fixture
def corpus_copy(tmp_path):
    """Copies a corpus file into the test's folder; returns its path."""

    def copy(name):
        target = tmp_path / "aircraft.cfg"
        shutil.copyfile(CORPUS / name, target)
        return target

    return copy
