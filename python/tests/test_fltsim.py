"""The Python module against the native library: calls on corpus files, the
reason of a refused call, the file's 8-bit text, and finding the library."""

import errno
import os
import subprocess
import sys
import pathlib

import pytest

import fltsim

LATIN1_FILE = "14-lf-1-variation-latin1-copyright.cfg"
MINIMAL_FILE = "06-crlf-1-variation-minimal.cfg"


def test_adds_a_variation_to_a_corpus_file(lib, corpus_copy):
    path = corpus_copy(MINIMAL_FILE)
    before = lib.load_all(path)
    lib.add(path, "Python Livery", sim="python", texture="py", atc_id="N42PY")
    text = path.read_bytes()
    assert b"title=Python Livery" in text and b"texture=py" in text
    assert b"version=1" in text  # a version not given is 1
    assert lib.load_all(path) == before + 1


def test_substitutes_and_deletes(lib, corpus_copy):
    path = corpus_copy(MINIMAL_FILE)
    lib.add(path, "Python Livery", sim="python", texture="old_py")
    lib.replace_all(path, "fltsim", "texture", "old_", "new_")
    assert b"texture=new_py" in path.read_bytes()
    lib.delete(path, "Python Livery")
    assert b"Python Livery" not in path.read_bytes()


@pytest.mark.parametrize(
    "what, call, code",
    [
        ("a title the file lacks", lambda lib, p: lib.delete(p, "No Such Livery"), errno.ESRCH),
        ("a key the file lacks", lambda lib, p: lib.replace(p, "fltsim.0", "no_key", "a", "b"),
         errno.ESRCH),
        ("a line break in a value",
         lambda lib, p: lib.add(p, "Broken", sim="x", texture="a\nb"), errno.EINVAL),
        ("a missing file", lambda lib, p: lib.add(p.with_name("none.cfg"), "New"), errno.ENOENT),
        ("a folder", lambda lib, p: lib.delete_all(p.parent), errno.EISDIR),
    ],
)
def test_a_refused_call_raises_with_the_reason(lib, corpus_copy, what, call, code):
    path = corpus_copy(MINIMAL_FILE)
    before = path.read_bytes()
    with pytest.raises(fltsim.FltSimError) as refused:
        call(lib, path)
    assert refused.value.errno == code, what
    assert isinstance(refused.value, OSError)
    assert path.read_bytes() == before, what


def test_a_missing_file_is_a_file_not_found_error(lib, tmp_path):
    # OSError's own subclass tests look at errno: a host may catch the
    # standard exceptions.
    with pytest.raises(fltsim.FltSimError) as refused:
        lib.load_all(tmp_path / "none.cfg")
    assert refused.value.errno == errno.ENOENT
    assert refused.value.function == "LoadAllFltSimEntries"
    assert refused.value.filename == str(tmp_path / "none.cfg")


def test_an_empty_cache_counts_zero_without_raising(tmp_path):
    # A new process: the cache starts empty.
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(b"[General]\natc_type=X\n")
    count = subprocess.run(
        [sys.executable, "-c", f"import fltsim; print(fltsim.Library().load_all({str(path)!r}))"],
        cwd=pathlib.Path(fltsim.__file__).parents[1], capture_output=True, text=True, check=True,
    ).stdout.strip()
    assert count == "0"


def test_every_library_object_shares_the_process_cache(lib, corpus_copy, tmp_path):
    path = corpus_copy(MINIMAL_FILE)
    count = lib.load_all(path)
    other = tmp_path / "other.cfg"
    other.write_bytes(b"")
    assert fltsim.Library().save_all(other) == count
    assert b"[fltsim.0]" in other.read_bytes()


def test_values_are_the_files_8_bit_text(lib, corpus_copy):
    path = corpus_copy(LATIN1_FILE)
    lib.add(path, "Livrée Société", sim="x", ui_createdby="Société Aérienne")
    text = path.read_bytes()
    assert b"title=Livr\xe9e Soci\xe9t\xe9" in text
    assert b"ui_createdby=Soci\xe9t\xe9 A\xe9rienne" in text
    utf8 = fltsim.Library(encoding="utf-8")
    utf8.add(path, "Livrée UTF-8", sim="x")
    assert "title=Livrée UTF-8".encode("utf-8") in path.read_bytes()


def test_unknown_fields_are_refused_before_the_call(lib, corpus_copy):
    path = corpus_copy(MINIMAL_FILE)
    with pytest.raises(TypeError):
        lib.add(path, "X", texure="typo")


def test_finds_the_library_from_the_environment_then_beside_the_module(tmp_path, monkeypatch):
    library = os.environ["FLTSIM_LIBRARY"]
    assert fltsim.find_library() == library
    # Without the variable: a library copied next to the module is taken.
    package = tmp_path / "fltsim"
    package.mkdir()
    (package / "__init__.py").write_text(pathlib.Path(fltsim.__file__).read_text())
    beside = package / ("fltsim.dll" if sys.platform == "win32" else "libfltsim.so.1")
    beside.write_bytes(b"")
    monkeypatch.delenv("FLTSIM_LIBRARY")
    found = subprocess.run(
        [sys.executable, "-c", "import fltsim; print(fltsim.find_library())"],
        cwd=tmp_path, capture_output=True, text=True, check=True,
        env={k: v for k, v in os.environ.items() if k != "LD_PRELOAD"},
    ).stdout.strip()
    assert found == str(beside)
