// The Win32 calls through which the Windows save path writes a file.
//
// They are reached through one table of function pointers so that tests can
// make any step of a save fail (a full disk in the middle of a write, a
// failed flush, a replace refused) and check that the original survives. The
// table is internal to the core: the DLL does not export it, and nothing but
// tests ever changes it. Each entry takes only what the save passes.
#ifndef FLTSIM_PLATFORM_WINDOWS_CALLS_H
#define FLTSIM_PLATFORM_WINDOWS_CALLS_H

#include <windows.h>

namespace fltsim::platform {

struct WindowsSaveCalls {
  // Creates the temporary file beside the target (GetTempFileNameA).
  UINT (*get_temp_file_name)(const char* directory, char* name);
  // Opens the temporary file, or the target for an in-place write.
  HANDLE (*create_file)(const char* path, DWORD access, DWORD share, DWORD disposition);
  BOOL (*write_file)(HANDLE file, const void* bytes, DWORD count, DWORD* written);
  BOOL (*set_end_of_file)(HANDLE file);  // the in-place write's truncation
  BOOL (*flush_file_buffers)(HANDLE file);
  BOOL (*close_handle)(HANDLE file);  // the explicit close after a flush
  BOOL (*replace_file)(const char* replaced, const char* replacement);
  BOOL (*move_file)(const char* from, const char* to);  // a new file into place
  // Clearing the read-only attribute before a save, and setting the
  // attributes back after ReplaceFileA.
  BOOL (*set_file_attributes)(const char* path, DWORD attributes);
};

// The calls in use. Starts as the real Win32 calls.
WindowsSaveCalls& SaveCalls();

// The real Win32 calls, for a test to restore or to forward to.
const WindowsSaveCalls& RealSaveCalls();

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_CALLS_H
