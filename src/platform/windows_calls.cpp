/*
 * Forwards each entry of the platform layer's call table to one Win32 or NT function, filling in
 * the arguments that callers never vary. The entries are captureless lambdas, which convert to
 * plain function pointers and hold no state. Callers go through the mutable table that Calls()
 * returns, so a replaced entry takes effect at the next call, while RealCalls() stays constant.
 * Failures are reported as the system does, by the return value and the thread's last error, so
 * callers must read that error before making another call.
 */
#include "platform/windows_calls.h"

#include <winternl.h>

namespace fltsim::platform {
namespace {

const WindowsCalls kRealCalls = {
    .create_file =
        [](const char* path, DWORD access, DWORD share, DWORD disposition) {
          // Without FILE_FLAG_OVERLAPPED the handle is synchronous, which is why the read and
          // write entries can pass a null OVERLAPPED. Null security attributes also keep child
          // processes from inheriting it.
          return ::CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        },
    .read_file = [](HANDLE file, void* bytes, DWORD count,
                    DWORD* read) { return ::ReadFile(file, bytes, count, read, nullptr); },
    .write_file = [](HANDLE file, const void* bytes, DWORD count,
                     DWORD* written) { return ::WriteFile(file, bytes, count, written, nullptr); },
    .set_file_pointer =
        [](HANDLE file, LONGLONG distance, DWORD method) {
          LARGE_INTEGER to{};
          to.QuadPart = distance;
          return ::SetFilePointerEx(file, to, nullptr, method);
        },
    .set_end_of_file = [](HANDLE file) { return ::SetEndOfFile(file); },
    .flush_file_buffers = [](HANDLE file) { return ::FlushFileBuffers(file); },
    .close_handle = [](HANDLE handle) { return ::CloseHandle(handle); },
    .get_file_type = [](HANDLE file) { return ::GetFileType(file); },
    .get_file_size = [](HANDLE file, LARGE_INTEGER* size) { return ::GetFileSizeEx(file, size); },
    .get_file_index =
        [](HANDLE file, ULONGLONG* index) {
          IO_STATUS_BLOCK status{};
          FILE_INTERNAL_INFORMATION information{};
          // The NT call returns its status and does not report through the last error, so a
          // failure is translated for callers that use GetLastError.
          NTSTATUS result = ::NtQueryInformationFile(file, &status, &information,
                                                     sizeof information, FileInternalInformation);
          if (result < 0) {  // an error status
            ::SetLastError(::RtlNtStatusToDosError(result));
            return FALSE;
          }
          *index = static_cast<ULONGLONG>(information.IndexNumber.QuadPart);
          return TRUE;
        },
    .get_link_count =
        [](HANDLE file, DWORD* links) {
          FILE_STANDARD_INFO information{};
          if (!::GetFileInformationByHandleEx(file, FileStandardInfo, &information,
                                              sizeof information)) {
            // No translation here: this Win32 call has set the last error itself. `*links` is left
            // untouched.
            return FALSE;
          }
          *links = information.NumberOfLinks;
          return TRUE;
        },
    .get_volume_serial =
        [](HANDLE file, ULONGLONG* serial) {
          IO_STATUS_BLOCK status{};
          // Room for a short label; a longer one only cuts the label short
          // (STATUS_BUFFER_OVERFLOW), the serial number is there all the same.
          union {
            // The structure ends in a one-character label array; `room` enlarges the union by 64
            // more characters, and `information` gives it the right alignment.
            FILE_FS_VOLUME_INFORMATION information;
            char room[sizeof(FILE_FS_VOLUME_INFORMATION) + 64 * sizeof(WCHAR)];
          } buffer{};
          // As a signed NTSTATUS this is -2147483643, so a plain `result < 0` test would reject a
          // reply whose serial number is valid.
          constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005L);
          NTSTATUS result = ::NtQueryVolumeInformationFile(file, &status, &buffer, sizeof buffer,
                                                           FileFsVolumeInformation);
          if (result < 0 && result != kBufferOverflow) {
            ::SetLastError(::RtlNtStatusToDosError(result));
            return FALSE;
          }
          *serial = static_cast<ULONGLONG>(buffer.information.VolumeSerialNumber);
          return TRUE;
        },
    .get_file_time =
        [](HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written) {
          return ::GetFileTime(file, created, accessed, written);
        },
    .set_file_time =
        [](HANDLE file, const FILETIME* created, const FILETIME* accessed,
           const FILETIME* written) { return ::SetFileTime(file, created, accessed, written); },
    .get_file_attributes = [](const char* path) { return ::GetFileAttributesA(path); },
    .set_file_attributes = [](const char* path,
                              DWORD attributes) { return ::SetFileAttributesA(path, attributes); },
    .get_security =
        [](HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
           DWORD* needed) {
          // When `size` is too small this fails with ERROR_INSUFFICIENT_BUFFER and sets `*needed`,
          // from which IdentityOf sizes its second attempt.
          return ::GetKernelObjectSecurity(file, what, descriptor, size, needed);
        },
    .set_security =
        [](HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
          return ::SetKernelObjectSecurity(file, what, descriptor);
        },
    .get_full_path_name =
        [](const char* path, DWORD size, char* full_path) {
          return ::GetFullPathNameA(path, size, full_path, nullptr);
        },
    .rename_over =
        [](const char* from, const char* to) {
          // Neither this nor move_file passes MOVEFILE_COPY_ALLOWED: a move to another volume
          // fails with ERROR_NOT_SAME_DEVICE, on which CreateNewFile retries beside the new path.
          return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        },
    .move_file = [](const char* from,
                    const char* to) { return ::MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH); },
    .delete_file = [](const char* path) { return ::DeleteFileA(path); },
    .create_mutex =
        [](const char* name, bool* owned) {
          // For an existing name the TRUE is ignored and a valid handle still comes back; only the
          // last error, read at once, tells that the caller does not own the mutex yet.
          HANDLE mutex = ::CreateMutexA(nullptr, TRUE, name);
          *owned = mutex != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
          return mutex;
        },
    .open_mutex = [](const char* name) { return ::OpenMutexA(SYNCHRONIZE, FALSE, name); },
    .wait_for_object =
        [](HANDLE handle, DWORD milliseconds) {
          return ::WaitForSingleObject(handle, milliseconds);
        },
    .release_mutex = [](HANDLE mutex) { return ::ReleaseMutex(mutex); },
};

// A copy, so changing an entry leaves kRealCalls intact to restore from. Nothing synchronises such
// a change with other threads.
WindowsCalls calls = kRealCalls;

}  // namespace

WindowsCalls& Calls() { return calls; }

const WindowsCalls& RealCalls() { return kRealCalls; }

}  // namespace fltsim::platform
