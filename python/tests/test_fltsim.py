"""The Python module against the native library: calls on corpus files, the
reason of a refused call, reading variations, the file's 8-bit text, and
finding the library."""

import errno
import os
import shutil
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
def test_a_refused_call_raises_with_the_reason(lib, corpus_copy, readme_causes, what, call,
                                               code):
    path = corpus_copy(MINIMAL_FILE)
    before = path.read_bytes()
    with pytest.raises(fltsim.FltSimError) as refused:
        call(lib, path)
    assert refused.value.errno == code, what
    assert isinstance(refused.value, OSError)
    # The message is the README's cause for the code, after the export's name.
    assert refused.value.strerror == f"{refused.value.function}: {readme_causes[code]}", what
    assert path.read_bytes() == before, what


def test_every_code_reads_as_the_readmes_cause(readme_causes):
    for code, cause in readme_causes.items():
        assert fltsim.FltSimError("ReplaceIniItem", code, "x.cfg").strerror == \
            f"ReplaceIniItem: {cause}"


@pytest.mark.parametrize(
    "what, call, changed",
    [
        ("text found", lambda lib, p: lib.replace(p, "fltsim.0", "texture", "old_", "new_"), True),
        ("text not found", lambda lib, p: lib.replace(p, "fltsim.0", "texture", "zz", "y"), False),
        ("the same text back", lambda lib, p: lib.replace(p, "fltsim.0", "texture", "old", "old"),
         False),
        ("found in one section",
         lambda lib, p: lib.replace_all(p, "fltsim", "texture", "old_", "new_"), True),
        ("found in none", lambda lib, p: lib.replace_all(p, "fltsim", "texture", "zz", "y"), False),
    ],
)
def test_substitutions_say_whether_the_file_changed(lib, tmp_path, what, call, changed):
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(b"[fltsim.0]\ntitle=A\ntexture=old_a\n[fltsim.1]\ntitle=B\ntexture=b\n")
    before = path.read_bytes()
    assert call(lib, path) is changed, what
    assert (path.read_bytes() != before) is changed, what


def test_a_write_whose_package_layout_fails_warns_and_stands(lib, tmp_path):
    # A livery package whose layout.json cannot be parsed: the file is
    # written, so the call returns as a success, with a warning saying why
    # the layout was not updated.
    (tmp_path / "manifest.json").write_bytes(b'{"total_package_size": "00000000000000000000"}')
    (tmp_path / "layout.json").write_bytes(b'{"content": [')
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(b"[fltsim.0]\ntitle=A\n")
    with pytest.warns(fltsim.PackageLayoutWarning) as warned:
        lib.add(path, "Python Livery", sim="python", texture="py")
    assert warned[0].message.code == (13 if sys.platform == "win32" else errno.EBADMSG)
    assert warned[0].message.function == "AddFltSimEntry"
    assert b"title=Python Livery" in path.read_bytes()
    assert (tmp_path / "layout.json").read_bytes() == b'{"content": ['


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
    shutil.copytree(pathlib.Path(fltsim.__file__).parent, package,
                    ignore=shutil.ignore_patterns("__pycache__"))
    beside = package / ("fltsim.dll" if sys.platform == "win32" else "libfltsim.so.1")
    beside.write_bytes(b"")
    monkeypatch.delenv("FLTSIM_LIBRARY")
    found = subprocess.run(
        [sys.executable, "-c", "import fltsim; print(fltsim.find_library())"],
        cwd=tmp_path, capture_output=True, text=True, check=True,
        env={k: v for k, v in os.environ.items() if k != "LD_PRELOAD"},
    ).stdout.strip()
    assert found == str(beside)


# Two sections share a title (the first is read), a section past 99 after a
# gap, quotes and blanks around a value, missing keys (the defaults), a
# Latin-1 byte and keys beyond the 24.
VARIATIONS_FILE = (
    b"[General]\natc_type=Corvid\n\n"
    b"[fltsim.0]\ntitle=Bravo\nsim=first\ntexture = \"quoted tex\" \nversion=2\n"
    b"visual_damage=1\n\n"
    b"[fltsim.1]\ntitle=Alpha\nsim=alpha\nui_createdby=Soci\xe9t\xe9\n\n"
    b"[fltsim.2]\ntitle=Bravo\nsim=second\n\n"
    b"[fltsim.150]\ntitle=Charlie\nsim=charlie\n"
)


def expected_fields(**values):
    defaults = {name: "" for name in fltsim.FIELDS}
    defaults.update(model=" ", panel=" ", sound=" ", version="1")
    defaults.update(values)
    return defaults


def test_variations_are_read_as_the_library_reads_them(lib, tmp_path):
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(VARIATIONS_FILE)
    assert lib.variations(path) == [
        expected_fields(title="Alpha", sim="alpha", ui_createdby="Société"),
        expected_fields(title="Bravo", sim="first", texture="quoted tex", version="2"),
        expected_fields(title="Charlie", sim="charlie"),
    ]
    assert lib.entry(path, "Charlie") == expected_fields(title="Charlie", sim="charlie")
    assert path.read_bytes() == VARIATIONS_FILE


def test_reading_neither_sees_nor_changes_the_cache(lib, tmp_path):
    # The cache keeps the values of a title it holds; reading must show the
    # file's own, and a later save must write only what the cache held.
    cached = tmp_path / "cached.cfg"
    cached.write_bytes(b"[fltsim.0]\ntitle=Alpha\nsim=cached\n")
    count = lib.load_all(cached)
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(VARIATIONS_FILE)
    assert lib.entry(path, "Alpha")["sim"] == "alpha"
    assert lib.entry(path, "Bravo")["sim"] == "first"
    saved = tmp_path / "saved.cfg"
    saved.write_bytes(b"")
    assert lib.save_all(saved) == count
    assert b"sim=cached" in saved.read_bytes() and b"Bravo" not in saved.read_bytes()


def test_reading_a_file_without_variations_or_a_title_it_lacks(lib, tmp_path, readme_causes):
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(b"[General]\natc_type=Corvid\n")
    assert lib.variations(path) == []
    with pytest.raises(fltsim.FltSimError) as refused:
        lib.entry(path, "Alpha")
    assert refused.value.errno == errno.ESRCH
    assert readme_causes[errno.ESRCH] in str(refused.value)
    with pytest.raises(fltsim.FltSimError) as refused:
        lib.variations(tmp_path / "none.cfg")
    assert refused.value.errno == errno.ENOENT
    assert refused.value.function == "LoadAllFltSimEntries"


def test_read_values_round_trip_bytes_the_encoding_cannot_decode(tmp_path):
    path = tmp_path / "aircraft.cfg"
    path.write_bytes(b"[fltsim.0]\ntitle=Livr\xe9e\nsim=x\n")
    utf8 = fltsim.Library(encoding="utf-8")
    title = utf8.variations(path)[0]["title"]
    utf8.delete(path, title)
    assert b"Livr" not in path.read_bytes()


@pytest.mark.parametrize("named_by", ["argument", "environment"])
def test_a_library_that_cannot_be_loaded_says_how_to_name_it(tmp_path, monkeypatch, named_by):
    missing = tmp_path / "libfltsim.so.1"
    if named_by == "environment":
        monkeypatch.setenv("FLTSIM_LIBRARY", str(missing))
        arguments = ()
    else:
        arguments = (str(missing),)
    with pytest.raises(OSError, match="FLTSIM_LIBRARY=") as refused:
        fltsim.Library(*arguments)
    assert str(missing) in str(refused.value)
