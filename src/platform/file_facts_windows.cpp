// Windows: the core's paths are in the ANSI code page. Paths are taken apart
// as wide text, where a backslash is always a separator (in a double-byte
// code page its byte may be half a character), and names are spelled as the
// folder holds them, whatever case the caller gave.
#include <windows.h>

#include <string_view>

#include "platform/file_facts.h"
#include "platform/file_key.h"
#include "platform/journal_format.h"
#include "platform/windows_io.h"

namespace fltsim::platform {
namespace {

std::wstring Wide(std::string_view text, UINT code_page) {
  if (text.empty()) return {};
  int length =
      ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
  }
  return wide;
}

// `wide` in the code page; false when a character has no exact byte there.
bool Narrow(std::wstring_view wide, UINT code_page, std::string* text) {
  text->clear();
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  BOOL* lossy_flag = code_page == CP_UTF8 ? nullptr : &lossy;
  DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int length = ::WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, lossy_flag);
  if (length <= 0) return false;
  text->resize(static_cast<size_t>(length));
  ::WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()), text->data(),
                        length, nullptr, lossy_flag);
  return !lossy;
}

// The length of the volume's part of a full path: "C:\" or "\\server\share\".
size_t RootLength(std::wstring_view full) {
  if (full.starts_with(L"\\\\")) {
    size_t server_end = full.find(L'\\', 2);
    if (server_end == std::wstring_view::npos) return full.size();
    size_t share_end = full.find(L'\\', server_end + 1);
    return share_end == std::wstring_view::npos ? full.size() : share_end + 1;
  }
  return full.size() >= 3 && full[1] == L':' ? 3 : 0;
}

}  // namespace

Status FileSizeAndDate(const char* path, uint64_t* size, uint64_t* date) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
    return LastErrorStatus(path, ::GetLastError());
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NotRegularFile(path);
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  *date = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
          data.ftLastWriteTime.dwLowDateTime;
  return Status::Ok();
}

Status AncestryOf(const char* path, PathAncestry* ancestry) {
  ancestry->folders.clear();
  ancestry->names.clear();
  std::wstring given = Wide(path != nullptr ? path : "", CP_ACP);
  if (given.empty()) return Status::Invalid("no file path given");
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return LastErrorStatus(path, ::GetLastError());
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  size_t root = RootLength(full);
  if (root == 0) return Status::Invalid(std::string(path) + ": not a path on a volume");
  std::vector<size_t> ends;  // after each separator below the root
  for (size_t at = root; at < full.size(); ++at) {
    if (full[at] == L'\\' || full[at] == L'/') ends.push_back(at + 1);
  }
  std::vector<std::string> folders;
  std::vector<std::string> names;
  size_t start = full.size();
  std::wstring_view view(full);
  // From the nearest folder up: each folder's text in the code page (empty
  // when it cannot be named there), and the name below it in UTF-8.
  for (size_t i = ends.size() + 1; i-- > 0;) {
    size_t folder_end = i == 0 ? root : ends[i - 1];
    std::wstring_view name = view.substr(folder_end, start - folder_end);
    while (name.ends_with(L'\\') || name.ends_with(L'/')) name.remove_suffix(1);
    std::string name_text;
    Narrow(name, CP_UTF8, &name_text);
    std::string folder_text;
    if (!Narrow(view.substr(0, folder_end), CP_ACP, &folder_text)) folder_text.clear();
    names.push_back(std::move(name_text));
    folders.push_back(std::move(folder_text));
    start = folder_end;
  }
  ancestry->folders = std::move(folders);
  ancestry->names = std::move(names);
  return Status::Ok();
}

std::string FileKey(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = Calls().get_full_path_name(path, MAX_PATH, full_path);
  std::string key =
      length == 0 || length >= MAX_PATH ? std::string(path) : std::string(full_path, length);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::string NameOnDisk(const std::string& folder, const std::string& name) {
  std::wstring path = Wide(folder, CP_ACP) + Wide(name, CP_UTF8);
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return name;
  ::FindClose(search);
  std::string spelled;
  if (!Narrow(found.cFileName, CP_UTF8, &spelled)) return name;
  return spelled;
}

}  // namespace fltsim::platform
