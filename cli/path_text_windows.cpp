// Windows: a path is wide; the program's text is in the ANSI code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "code_page_windows.h"
#include "core_api/windows_files.h"
#include "path_text.h"

namespace fltsim::cli {

std::filesystem::path TextPath(std::string_view text) {
  return std::filesystem::path(FromCodePage(text, CP_ACP));
}

std::string PathText(const std::filesystem::path& path) {
  std::string text;
  InCodePage(path.native(), CP_ACP, &text);  // lossy on purpose, as path_text.h says
  return text;
}

std::string GenericPathText(const std::filesystem::path& path) {
  std::string text;
  InCodePage(path.generic_wstring(), CP_ACP, &text);
  return text;
}

Status CorePath(const std::filesystem::path& path, std::string* text) {
  if (InCodePage(path.native(), CP_ACP, text)) return Status::Ok();
  return Status::Invalid(*text + ": the name holds characters that this system's code page (" +
                         std::to_string(::GetACP()) +
                         ") cannot hold, and fltsim opens configuration files only by names "
                         "in that code page");
}

std::FILE* OpenPath(const std::filesystem::path& path, const char* mode) {
  std::string plain(mode);
  std::erase(plain, 'x');
  if (plain.size() == std::char_traits<char>::length(mode)) {
    std::wstring wide_mode(plain.begin(), plain.end());
    return ::_wfopen(path.c_str(), wide_mode.c_str());
  }
  // msvcrt's fopen knows no "x": CREATE_NEW makes the file, and refuses any
  // name that is there already.
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ::GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    return nullptr;
  }
  int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(descriptor, plain.c_str());
  if (file == nullptr) ::_close(descriptor);
  return file;
}

Status ReadPath(const std::filesystem::path& path, std::string* contents) {
  contents->clear();
  platform::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return platform::LastErrorStatus(PathText(path), ::GetLastError());
  // A console or a pipe has no end to read to.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return Status::Unsupported(PathText(path) + ": not a regular file");
  }
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      return platform::LastErrorStatus(PathText(path), ::GetLastError());
    }
    if (got == 0) return Status::Ok();
    contents->append(buffer, got);
  }
}

}  // namespace fltsim::cli
