// The Win32 calls of the Windows file services, in one table.
//
// Every call that the platform layer makes on files and on the edit's lock
// goes through this table of function pointers, so that a test can make any
// of them fail at any point of any export (a read that fails, a lock that
// cannot be taken, a full disk in the middle of a write, a rename refused)
// and check that the file keeps its bytes. The table is internal to the
// core: the DLL does not export it, and nothing but tests ever changes it.
// Each entry takes only what the platform layer passes.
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
  // The file's index on its volume (NtQueryInformationFile, the file's
  // internal information), and its number of names (FileStandardInfo):
  // what GetFileInformationByHandle gives besides the volume's serial
  // number, which costs a round trip to another process under Wine.
  BOOL (*get_file_index)(HANDLE file, ULONGLONG* index);
  BOOL (*get_link_count)(HANDLE file, DWORD* links);
  // The serial number of the file's volume (NtQueryVolumeInformationFile,
  // the volume's information): with the index, what the file is. Wine asks
  // its mount manager for it, so the hold asks only where two files of one
  // index must be told apart.
  BOOL (*get_volume_serial)(HANDLE file, ULONGLONG* serial);
  BOOL (*get_file_time)(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written);
  BOOL (*set_file_time)
  (HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
  DWORD (*get_file_attributes)(const char* path);
  BOOL (*set_file_attributes)(const char* path, DWORD attributes);
  // The access rules of an open file (GetKernelObjectSecurity and
  // SetKernelObjectSecurity): through a handle the save holds anyway,
  // where the calls by name open the file once more each.
  BOOL (*get_security)
  (HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
   DWORD* needed);
  BOOL (*set_security)(HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);
  DWORD (*get_full_path_name)(const char* path, DWORD size, char* full_path);
  // The commit of a replace: MoveFileExA with MOVEFILE_REPLACE_EXISTING and
  // MOVEFILE_WRITE_THROUGH, one step on the file system.
  BOOL (*rename_over)(const char* from, const char* to);
  BOOL (*move_file)(const char* from, const char* to);  // a new file into place
  BOOL (*delete_file)(const char* path);
  // The edit's lock: a named mutex, created or opened for waiting. One
  // that the call creates is the calling thread's at once (`*owned`): no
  // wait needs to ask for it.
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
