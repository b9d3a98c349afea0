"""The module under test is the one in this tree, against the library that
FLTSIM_LIBRARY names (the CTest sets it to the native build's)."""

import errno
import pathlib
import re
import shutil
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

ROOT = pathlib.Path(__file__).resolve().parents[2]
CORPUS = ROOT / "tests" / "corpus"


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


@pytest.fixture(scope="session")
def readme_causes():
    """The README's table of why a call failed: this platform's code -> the
    cause, as the README words it."""
    rows = re.findall(r"^\| ([^|`]+?) \| `\w+` (\d+) \| `(E\w+)` \|$",
                      (ROOT / "README.md").read_text(encoding="utf-8"), re.MULTILINE)
    assert len(rows) > 5, "the README's table of causes was not found"
    if sys.platform == "win32":
        return {int(windows): cause for cause, windows, _ in rows}
    return {getattr(errno, posix): cause for cause, _, posix in rows}
