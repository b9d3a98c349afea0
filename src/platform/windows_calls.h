// The Win32 calls through which the Windows save path changes a file.
//
// They are reached through one table of function pointers so that tests can
// make any step of a save fail (a full disk in the middle of a write, a
// failed flush, a rename refused, a journal that cannot be removed) and
// check that the original survives. The table is internal to the core: the
// DLL does not export it, and nothing but tests ever changes it. Each entry
// takes only what the save passes.
#ifndef FLTSIM_PLATFORM_WINDOWS_CALLS_H
#define FLTSIM_PLATFORM_WINDOWS_CALLS_H

#include <windows.h>

namespace fltsim::platform {

struct WindowsSaveCalls {
  // Opens the temporary file, the journal or the target (to check that it
  // may be written, and for an in-place write or a rollback).
  HANDLE (*create_file)(const char* path, DWORD access, DWORD share, DWORD disposition);
  BOOL (*write_file)(HANDLE file, const void* bytes, DWORD count, DWORD* written);
  BOOL (*set_end_of_file)(HANDLE file);  // the in-place write's truncation
  BOOL (*flush_file_buffers)(HANDLE file);
  BOOL (*close_handle)(HANDLE file);  // the explicit close after a flush
  // Gives the temporary file the target's creation time.
  BOOL (*set_creation_time)(HANDLE file, const FILETIME* created);
  // Gives the temporary file the target's access rules (its DACL).
  BOOL (*set_file_security)(const char* path, SECURITY_INFORMATION what,
                            PSECURITY_DESCRIPTOR descriptor);
  // Gives the temporary file the target's attributes; clears the read-only
  // attribute before a save.
  BOOL (*set_file_attributes)(const char* path, DWORD attributes);
  // The commit of a replace: MoveFileExA with MOVEFILE_REPLACE_EXISTING and
  // MOVEFILE_WRITE_THROUGH, one step on the file system.
  BOOL (*rename_over)(const char* from, const char* to);
  BOOL (*move_file)(const char* from, const char* to);  // a new file into place
  // Removes a temporary file or a journal.
  BOOL (*delete_file)(const char* path);
};

// The calls in use. Starts as the real Win32 calls.
WindowsSaveCalls& SaveCalls();

// The real Win32 calls, for a test to restore or to forward to.
const WindowsSaveCalls& RealSaveCalls();

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_CALLS_H
