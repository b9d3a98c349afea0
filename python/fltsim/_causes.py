"""The causes of a refused call, in the words of the README's table ("Why a
call failed"), keyed by the code the library sets on each platform. The test
suite reads the README's table and checks these against it."""

import errno
import os
import sys

_WINDOWS = sys.platform == "win32"

# (cause, Windows code, POSIX errno name), in the README's order.
_TABLE = (
    ("the file (or a folder on its path) is missing", 2, "ENOENT"),
    ("the path is a folder or a device, not a regular file", 222, "EISDIR"),
    ("no permission; a read-only file or volume that could not be written", 5, "EACCES"),
    ("another program holds the file (or another call's edit, past 3 s)", 32, "EBUSY"),
    ("the disk (or quota) is full", 112, "ENOSPC"),
    ("input refused: a null argument, a line break, a name or path that cannot be stored",
     87, "EINVAL"),
    ("not in the file: the title to delete, the key to substitute in", 1168, "ESRCH"),
    ("file refused: a title or section number used twice, UTF-16 text", 13, "EBADMSG"),
    ("out of memory (a file larger than the process can hold)", 8, "ENOMEM"),
    ("another read or write error of the system", 1117, "EIO"),
    ("a fault inside the library (an unexpected exception: please report it)",
     1359, "ENOTRECOVERABLE"),
)

# The code this platform's library sets for each cause.
CAUSES = {
    (windows if _WINDOWS else getattr(errno, posix)): cause
    for cause, windows, posix in _TABLE
    if _WINDOWS or hasattr(errno, posix)
}

# The code of "not in the file", which entry() raises for a title it lacks.
NOT_FOUND = 1168 if _WINDOWS else errno.ESRCH


def cause(code):
    """The README's cause for a code; the system's words for a code the
    library does not document (which it should never set)."""
    if code in CAUSES:
        return CAUSES[code]
    if code == 0:
        return "the call failed without setting a code"
    if _WINDOWS:
        import ctypes

        return ctypes.FormatError(code)
    return os.strerror(code)
