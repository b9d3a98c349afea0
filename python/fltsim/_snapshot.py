"""Reads a file's variations through the library, in a process of its own;
Library.variations() runs it.

Why a process of its own: the library's cache is process-wide and keeps the
values of the titles it already holds, so loading in the caller's process
could return another file's values, and would change what the caller's next
save_all() writes. A new process starts with an empty cache:
LoadAllFltSimEntries reads the file as every other call reads it, and
SaveAllFltSimEntries writes the cache into an empty scratch file in the
library's fixed layout, whose key=value lines hold the values exactly as
cached. This script prints them as JSON, each byte as the character of the
same number (latin-1), for the caller to decode in the file's encoding.

Standard library only: it runs as ``python -I`` (no site, no PYTHONPATH).

usage: python -I _snapshot.py LIBRARY PATH
"""

import ctypes
import json
import os
import re
import sys
import tempfile

FIELDS = (
    "title", "sim", "model", "panel", "sound", "texture", "kb_checklists", "kb_reference",
    "atc_model", "atc_id", "atc_airline", "atc_flight_number", "atc_type", "ui_manufacturer",
    "ui_type", "ui_variation", "ui_typerole", "ui_createdby", "atc_parking_types",
    "description", "engine_variant", "system_variant", "selcal_id", "version",
)
_KEYS = {name.encode("ascii") for name in FIELDS}
_HEADER = re.compile(rb"\[fltsim\.[0-9]+\]")
_WINDOWS = sys.platform == "win32"


def _exports(library):
    if _WINDOWS:
        dll = ctypes.WinDLL(library, use_last_error=True)
    else:
        dll = ctypes.CDLL(library, use_errno=True)
    for name in ("LoadAllFltSimEntries", "SaveAllFltSimEntries"):
        getattr(dll, name).argtypes = [ctypes.c_char_p]
        getattr(dll, name).restype = ctypes.c_int32
    return dll


def _call(dll, name, path):
    """The count, or raises _Refused with the code when the call failed."""
    count = getattr(dll, name)(path)
    code = ctypes.get_last_error() if _WINDOWS else ctypes.get_errno()
    if code != 0:
        raise _Refused(name, code)
    return count


class _Refused(Exception):
    def __init__(self, function, code):
        super().__init__(function, code)
        self.function = function
        self.code = code


def _variations(layout):
    """The 24 values of each [fltsim.N] section the library wrote. The other
    lines of a section follow its 24 fields, so the first line of each key is
    the field's."""
    sections = []
    for line in layout.split(b"\n"):
        line = line[:-1] if line.endswith(b"\r") else line
        if _HEADER.fullmatch(line):
            sections.append({})
        elif sections:
            key, equals, value = line.partition(b"=")
            if equals and key in _KEYS and key not in sections[-1]:
                sections[-1][key] = value
    variations = []
    for fields in sections:
        if len(fields) != len(FIELDS):
            raise ValueError(f"a section the library wrote lacks fields: {sorted(fields)}")
        variations.append([fields[name.encode("ascii")] for name in FIELDS])
    variations.sort(key=lambda values: values[0])  # the cache's order: title bytes
    return variations


def _bytes(path):
    return path.encode("mbcs") if _WINDOWS else os.fsencode(path)  # as the library takes it


def main(library, path):
    path = _bytes(path)
    dll = _exports(library)
    try:
        layout = b""
        if _call(dll, "LoadAllFltSimEntries", path) > 0:
            with tempfile.TemporaryDirectory(prefix="fltsim-") as folder:
                scratch = os.path.join(folder, "aircraft.cfg")
                open(scratch, "wb").close()
                _call(dll, "SaveAllFltSimEntries", _bytes(scratch))
                with open(scratch, "rb") as written:
                    layout = written.read()
        result = {"variations": [[v.decode("latin-1") for v in values]
                                 for values in _variations(layout)]}
    except _Refused as refused:
        result = {"function": refused.function, "code": refused.code}
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
