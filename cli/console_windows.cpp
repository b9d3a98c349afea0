#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "console.h"

namespace fltsim::cli {
namespace {

// `wide` in `code_page`; false when that code page cannot hold it exactly,
// which the way back to wide characters shows.
bool Narrowed(const wchar_t* wide, UINT code_page, std::string* narrow) {
  int wide_length = static_cast<int>(std::wcslen(wide));
  narrow->clear();
  if (wide_length == 0) return true;
  // Best-fit look-alikes are what must never happen; UTF-8 takes no flags.
  DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_out = code_page == CP_UTF8 ? nullptr : &used_default;
  int length = ::WideCharToMultiByte(code_page, flags, wide, wide_length, nullptr, 0, nullptr,
                                     used_default_out);
  if (length <= 0) return false;
  narrow->resize(static_cast<size_t>(length));
  ::WideCharToMultiByte(code_page, flags, wide, wide_length, narrow->data(), length, nullptr,
                        used_default_out);
  if (used_default) return false;
  std::wstring back(static_cast<size_t>(wide_length) + 1, L'\0');
  int back_length = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, narrow->data(), length,
                                          back.data(), static_cast<int>(back.size()));
  return back_length == wide_length && std::wmemcmp(back.data(), wide, back.size() - 1) == 0;
}

}  // namespace

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> ProgramWords(int, char**, std::string* refused) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> words;
  if (wide == nullptr) {
    *refused = "fltsim: cannot read the command line";
    return {};
  }
  const UINT code_page = ::GetACP();
  for (int i = 1; i < count; ++i) {
    std::string word;
    if (!Narrowed(wide[i], code_page, &word)) {
      std::string shown;
      Narrowed(wide[i], CP_UTF8, &shown);
      *refused = "fltsim: argument " + std::to_string(i) + " (\"" + shown +
                 "\") holds characters that this system's code page (" +
                 std::to_string(code_page) +
                 ") cannot hold, and fltsim takes paths and text only in that code page; "
                 "a look-alike would name another file, so nothing was done";
      words.clear();
      break;
    }
    words.push_back(std::move(word));
  }
  ::LocalFree(wide);
  return words;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool ProgramWordsAreUtf8() { return false; }

}  // namespace fltsim::cli
