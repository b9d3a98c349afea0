"""fltsim from Python: the library's seven string exports through ctypes, and
the variations of a file as the library reads them.

No build step: the module loads the fltsim library that is already built
(libfltsim.so, or fltsim.dll on Windows) and calls it. It looks for it in
this order:

1. the path in the FLTSIM_LIBRARY environment variable;
2. next to this module (a library copied into the package folder);
3. the system's loader (LD_LIBRARY_PATH, the installed libfltsim.so.1, PATH
   on Windows).

Text: paths are str (or bytes, or os.PathLike) in the file system's encoding.
Titles, sections, keys and values are str, encoded in the aircraft.cfg's own
8-bit encoding, which the caller chooses (``Library(encoding=...)``). The
default, latin-1, maps every byte to one character and back, so whatever the
file holds round-trips, whatever its real code page; bytes pass unchanged.

Failures: a call that fails raises FltSimError, an OSError that carries the
code the library set in the thread's last-error code (errno on POSIX,
GetLastError on Windows), so that the usual subclasses' tests work on its
``errno``, and as its message the cause the README's table gives for that
code. A call that fails leaves the file as it was. A library that cannot be
loaded raises OSError saying how to name it in FLTSIM_LIBRARY.

Livery packages: a call that wrote a file in a package whose layout.json the
library could not update (one that cannot be parsed, say) succeeds, as the
file is written, and issues a PackageLayoutWarning carrying the code that
says why; ``fltsim layout PKG`` rebuilds the layout.

The cache: the library keeps one process-wide cache of variations, ordered by
title, which every Library object of the process shares (they load the same
library). add() and delete() refill it from the target file when it stands for
another file or the file changed; load_all() only adds titles; save_all()
writes the cache as it is, whichever file filled it. variations() and
entry() read in a process of their own, so they neither see nor change this
cache. The library is not thread-safe: this module serialises its calls with
one lock.
"""

import ctypes
import ctypes.util
import hashlib
import json
import os
import subprocess
import sys
import threading
import warnings

from . import _causes
from ._snapshot import FIELDS  # the 24 fields of a variation, in AddFltSimEntry's order

__all__ = ["FIELDS", "FltSimError", "Library", "PackageLayoutWarning", "find_library"]

_WINDOWS = sys.platform == "win32"
_LOCK = threading.RLock()  # the library's calls must not overlap
_SNAPSHOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "_snapshot.py")


def _library_names():
    if _WINDOWS:
        return ["fltsim.dll"]
    return ["libfltsim.so.1", "libfltsim.so"]


def find_library():
    """The library to load: FLTSIM_LIBRARY, else one next to this module,
    else a name for the system's loader."""
    named = os.environ.get("FLTSIM_LIBRARY")
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    for name in _library_names():
        beside = os.path.join(here, name)
        if os.path.exists(beside):
            return beside
    return ctypes.util.find_library("fltsim") or _library_names()[0]


class FltSimError(OSError):
    """A call the library refused. ``errno`` (POSIX) or ``winerror``
    (Windows) is the library's code, ``strerror`` the export's name and the
    README's cause for that code; ``function`` the export's name (``entry``
    for a title entry() does not find)."""

    def __init__(self, function, code, path):
        self.function = function
        self.code = code
        reason = _causes.cause(code)
        if _WINDOWS:
            super().__init__(None, f"{function}: {reason}", path, code)
        else:
            super().__init__(code, f"{function}: {reason}", path)


class PackageLayoutWarning(UserWarning):
    """A call wrote its file, but the layout.json of the livery package the
    file lies in was not updated. ``code`` is the library's code for why
    (the README's cause is in the message), ``function`` the export's name
    and ``path`` the file's."""

    def __init__(self, function, code, path):
        self.function = function
        self.code = code
        self.path = path
        super().__init__(f"{function}: {path} was written, but its package's layout.json was not "
                         f"updated: {_causes.cause(code)}")


class Library:
    """The fltsim library, loaded once per process (see the module's notes on
    the cache)."""

    def __init__(self, path=None, encoding="latin-1"):
        self.encoding = encoding
        self.path = path or find_library()
        try:
            if _WINDOWS:
                self._dll = ctypes.WinDLL(self.path, use_last_error=True)  # stdcall on 32-bit
            else:
                self._dll = ctypes.CDLL(self.path, use_errno=True)
        except OSError as error:
            raise OSError(_unloadable(self.path, path, error)) from error
        text = ctypes.c_char_p
        for name, arguments, result in (
            ("LoadAllFltSimEntries", 1, ctypes.c_int32),
            ("DeleteAllFltSimEntries", 1, ctypes.c_ubyte),
            ("SaveAllFltSimEntries", 1, ctypes.c_int32),
            ("AddFltSimEntry", 25, ctypes.c_ubyte),
            ("DeleteFltSimEntry", 2, ctypes.c_ubyte),
            ("ReplaceIniItem", 5, ctypes.c_int32),
            ("ReplaceIniItemInAllSections", 5, ctypes.c_ubyte),
        ):
            function = getattr(self._dll, name)
            function.argtypes = [text] * arguments
            function.restype = result

    # -- the calls --------------------------------------------------------

    def load_all(self, path):
        """Adds the file's variations to the cache; the cache's size."""
        return self._call("LoadAllFltSimEntries", path, counts=True)

    def save_all(self, path):
        """Writes the cache as the file's variation sections; the cache's size."""
        return self._call("SaveAllFltSimEntries", path, counts=True)

    def delete_all(self, path):
        """Removes every non-empty variation section."""
        self._call("DeleteAllFltSimEntries", path)

    def add(self, path, title, **fields):
        """Adds the variation, or replaces the one of that title. Fields not
        given are empty; version, when not given, is 1."""
        unknown = set(fields) - set(FIELDS[1:])
        if unknown:
            raise TypeError(f"unknown fields: {', '.join(sorted(unknown))}")
        values = [title] + [fields.get(name, None if name == "version" else "") for name in FIELDS[1:]]
        self._call("AddFltSimEntry", path, *values)

    def delete(self, path, title):
        """Deletes the variation of that title."""
        self._call("DeleteFltSimEntry", path, title)

    def replace(self, path, section, key, find, replacement):
        """Replaces every ``find`` in the value of section/key; whether the
        file changed (False when the value holds no ``find``)."""
        return self._changes("ReplaceIniItem", path, section, key, find, replacement)

    def replace_all(self, path, prefix, key, find, replacement):
        """The same in prefix.0, prefix.1, ... up to the first missing or
        empty section; whether the file changed."""
        return self._changes("ReplaceIniItemInAllSections", path, prefix, key, find, replacement)

    # -- reading ----------------------------------------------------------

    def variations(self, path):
        """The file's variations as the library reads them, in title order:
        one dict of the 24 fields (FIELDS) each. A title that two sections
        share is read from the first; a missing key reads as the library's
        default (model, panel and sound one blank, version 1)."""
        command = [sys.executable, "-I", _SNAPSHOT, self.path, _argument(path)]
        run = subprocess.run(command, capture_output=True,
                             creationflags=getattr(subprocess, "CREATE_NO_WINDOW", 0))
        try:
            result = json.loads(run.stdout)
        except ValueError:
            result = None
        if run.returncode != 0 or not isinstance(result, dict):
            raise RuntimeError(f"reading the variations of {os.fsdecode(path)} failed: "
                               f"{run.stderr.decode(errors='replace').strip()}")
        if "code" in result:
            raise FltSimError(result["function"], result["code"], os.fsdecode(path))
        return [dict(zip(FIELDS, (self._decoded(value) for value in values)))
                for values in result["variations"]]

    def entry(self, path, title):
        """The 24 fields of the variation titled ``title`` (as variations()
        reads them); FltSimError with the code of "not in the file" when the
        file has none."""
        for variation in self.variations(path):
            if variation["title"] == title:
                return variation
        raise FltSimError("entry", _causes.NOT_FOUND, os.fsdecode(path))

    # -- the boundary -----------------------------------------------------

    def _text(self, value):
        if value is None or isinstance(value, bytes):
            return value
        return str(value).encode(self.encoding, "surrogateescape")

    def _decoded(self, latin1):
        # Bytes the encoding cannot decode come back as surrogates, which
        # _text() turns back into the same bytes.
        return latin1.encode("latin-1").decode(self.encoding, "surrogateescape")

    @staticmethod
    def _path(path):
        if _WINDOWS and isinstance(path, str):
            return path.encode("mbcs")  # the system code page, as the DLL takes it
        return os.fsencode(path)

    def _call(self, name, path, *texts, counts=False):
        arguments = [self._path(path)] + [self._text(value) for value in texts]
        with _LOCK:
            result = getattr(self._dll, name)(*arguments)
            code = ctypes.get_last_error() if _WINDOWS else ctypes.get_errno()
        # A count of 0 is an empty cache when the code is 0, a failure otherwise.
        if code == 0 and (counts or result != 0):
            return result
        # A success result with a code: written, the package's layout not.
        if result != 0:
            warnings.warn(PackageLayoutWarning(name, code, os.fsdecode(arguments[0])),
                          stacklevel=3)
            return result
        raise FltSimError(name, code, os.fsdecode(arguments[0]))

    def _changes(self, name, path, *texts):
        """Makes the call; whether the file's bytes differ afterwards. (The
        substitutions' results say only that a value was there.)"""
        with _LOCK:  # no other call of this process edits between the two reads
            before = _digest(path)
            self._call(name, path, *texts)
            return _digest(path) != before


def _digest(path):
    try:
        digest = hashlib.sha256()
        with open(path, "rb") as file:
            for block in iter(lambda: file.read(1 << 20), b""):
                digest.update(block)
        return digest.digest()
    except OSError:
        return None


def _argument(path):
    """A path as a command-line argument of this platform."""
    path = os.fspath(path)
    return os.fsdecode(path) if _WINDOWS and isinstance(path, bytes) else path


def _unloadable(library, asked_for, error):
    """What to say when the library cannot be loaded, and how to name it."""
    if asked_for:
        where = f"the fltsim library {library!r} cannot be loaded ({error})"
    elif os.environ.get("FLTSIM_LIBRARY"):
        where = f"FLTSIM_LIBRARY names {library!r}, which cannot be loaded ({error})"
    else:
        where = f"the fltsim library was not found ({error})"
    example = r"C:\path\to\fltsim.dll" if _WINDOWS else "/path/to/libfltsim.so.1"
    return (f"{where}; set the environment variable FLTSIM_LIBRARY to the library's path "
            f"(FLTSIM_LIBRARY={example}), copy the library next to this module, or install it")
