"""fltsim from Python: the library's seven string exports through ctypes.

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
reason the library set in the thread's last-error code (errno on POSIX,
GetLastError on Windows; the README lists them), so that the usual
subclasses' tests work on its ``errno``. A call that fails leaves the file as
it was.

The cache: the library keeps one process-wide cache of variations, ordered by
title, which every Library object of the process shares (they load the same
library). add() and delete() refill it from the target file when it stands for
another file or the file changed; load_all() only adds titles; save_all()
writes the cache as it is, whichever file filled it. The library is not
thread-safe: this module serialises its calls with one lock.
"""

import ctypes
import ctypes.util
import os
import sys
import threading

__all__ = ["FIELDS", "FltSimError", "Library", "find_library"]

# The 24 fields of a variation, in AddFltSimEntry's order.
FIELDS = (
    "title", "sim", "model", "panel", "sound", "texture", "kb_checklists", "kb_reference",
    "atc_model", "atc_id", "atc_airline", "atc_flight_number", "atc_type", "ui_manufacturer",
    "ui_type", "ui_variation", "ui_typerole", "ui_createdby", "atc_parking_types",
    "description", "engine_variant", "system_variant", "selcal_id", "version",
)

_WINDOWS = sys.platform == "win32"
_LOCK = threading.Lock()  # the library's calls must not overlap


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
    (Windows) is the library's code; ``function`` the export's name."""

    def __init__(self, function, code, path):
        self.function = function
        self.code = code
        reason = os.strerror(code) if not _WINDOWS else ctypes.FormatError(code)
        if _WINDOWS:
            super().__init__(None, f"{function}: {reason}", path, code)
        else:
            super().__init__(code, f"{function}: {reason}", path)


class Library:
    """The fltsim library, loaded once per process (see the module's notes on
    the cache)."""

    def __init__(self, path=None, encoding="latin-1"):
        self.encoding = encoding
        self.path = path or find_library()
        if _WINDOWS:
            self._dll = ctypes.WinDLL(self.path, use_last_error=True)  # stdcall on 32-bit
        else:
            self._dll = ctypes.CDLL(self.path, use_errno=True)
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
        """Replaces every ``find`` in the value of section/key."""
        self._call("ReplaceIniItem", path, section, key, find, replacement)

    def replace_all(self, path, prefix, key, find, replacement):
        """The same in prefix.0, prefix.1, ... up to the first missing or
        empty section."""
        self._call("ReplaceIniItemInAllSections", path, prefix, key, find, replacement)

    # -- the boundary -----------------------------------------------------

    def _text(self, value):
        if value is None or isinstance(value, bytes):
            return value
        return str(value).encode(self.encoding)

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
        raise FltSimError(name, code, os.fsdecode(arguments[0]))
