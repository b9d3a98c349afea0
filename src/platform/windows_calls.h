// The Win32 calls of the Windows file services and the edit's lock, in one
// table, as posix_calls.h is for POSIX: the seam where tests make any of
// them fail. Each entry takes only what the platform layer passes.
#ifndef FLTSIM_PLATFORM_WINDOWS_CALLS_H
#define FLTSIM_PLATFORM_WINDOWS_CALLS_H

#include <windows.h>

namespace fltsim::platform {

struct WindowsCalls {
  // CreateFileA, with no security attributes and FILE_ATTRIBUTE_NORMAL.
  HANDLE (*create_file)(const char* path, DWORD access, DWORD share, DWORD disposition);
  BOOL (*read_file)(HANDLE file, void* bytes, DWORD count, DWORD* read);
  BOOL (*write_file)(HANDLE file, const void* bytes, DWORD count, DWORD* written);
  BOOL (*set_file_pointer)(HANDLE file, LONGLONG distance, DWORD method);
  BOOL (*set_end_of_file)(HANDLE file);  // the in-place write's truncation
  BOOL (*flush_file_buffers)(HANDLE file);
  BOOL (*close_handle)(HANDLE handle);
  DWORD (*get_file_type)(HANDLE file);
  BOOL (*get_file_size)(HANDLE file, LARGE_INTEGER* size);
  // The file's index on its volume (NtQueryInformationFile) and its number
  // of names (FileStandardInfo): GetFileInformationByHandle would read the
  // volume's serial number too, a round trip to another process under Wine.
  BOOL (*get_file_index)(HANDLE file, ULONGLONG* index);
  BOOL (*get_link_count)(HANDLE file, DWORD* links);
  // The serial number of the file's volume (NtQueryVolumeInformationFile):
  // asked only where two files of one index must be told apart.
  BOOL (*get_volume_serial)(HANDLE file, ULONGLONG* serial);
  BOOL (*get_file_time)(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written);
  BOOL(*set_file_time)
  (HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
  DWORD (*get_file_attributes)(const char* path);
  BOOL (*set_file_attributes)(const char* path, DWORD attributes);
  // The access rules, through a handle the save holds anyway
  // (Get/SetKernelObjectSecurity; the calls by name open the file again).
  BOOL(*get_security)
  (HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
   DWORD* needed);
  BOOL (*set_security)(HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);
  DWORD (*get_full_path_name)(const char* path, DWORD size, char* full_path);
  // MoveFileExA with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH.
  BOOL (*rename_over)(const char* from, const char* to);
  BOOL (*move_file)(const char* from, const char* to);  // a new file into place
  BOOL (*delete_file)(const char* path);
  // The edit's lock: a named mutex; one that the call creates is the
  // calling thread's at once (`*owned`).
  HANDLE (*create_mutex)(const char* name, bool* owned);
  HANDLE (*open_mutex)(const char* name);
  DWORD (*wait_for_object)(HANDLE handle, DWORD milliseconds);
  BOOL (*release_mutex)(HANDLE mutex);
};

// The calls in use. Starts as the real Win32 calls.
WindowsCalls& Calls();

// The real Win32 calls, for a test to restore or to forward to.
const WindowsCalls& RealCalls();

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_CALLS_H
