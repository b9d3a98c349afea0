/*
 * Converts text between wide characters and a Windows code page, calling the system twice each
 * way: once to measure, once to fill a buffer of that size. InCodePage then decodes its own result
 * and compares it with the input, so true means nothing was lost; FromCodePage makes no such
 * check.
 */
#include "code_page_windows.h"

#include <climits>
#include <cwchar>

namespace fltsim::cli {

bool InCodePage(std::wstring_view wide, UINT code_page, std::string* narrow) {
  narrow->clear();
  if (wide.empty()) return true;
  // Up to four bytes per wide character, the byte length still fits an int.
  if (wide.size() > INT_MAX / 4) return false;
  const int wide_length = static_cast<int>(wide.size());
  // UTF-8 takes neither flag nor default character.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_out = utf8 ? nullptr : &used_default;
  int length = ::WideCharToMultiByte(code_page, flags, wide.data(), wide_length, nullptr, 0,
                                     utf8 ? nullptr : "?", used_default_out);
  if (length <= 0) return false;
  narrow->resize(static_cast<size_t>(length));
  ::WideCharToMultiByte(code_page, flags, wide.data(), wide_length, narrow->data(), length,
                        utf8 ? nullptr : "?", used_default_out);
  if (used_default) return false;
  std::wstring back(wide.size() + 1, L'\0');
  int back_length = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, narrow->data(), length,
                                          back.data(), static_cast<int>(back.size()));
  // In UTF-8 this catches an unpaired surrogate: it is encoded as U+FFFD, which differs from the
  // input when decoded.
  return back_length == wide_length && std::wmemcmp(back.data(), wide.data(), wide.size()) == 0;
}

std::wstring FromCodePage(std::string_view narrow, UINT code_page) {
  if (narrow.empty() || narrow.size() > INT_MAX) return {};
  const int narrow_length = static_cast<int>(narrow.size());
  int length = ::MultiByteToWideChar(code_page, 0, narrow.data(), narrow_length, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(code_page, 0, narrow.data(), narrow_length, wide.data(), length);
  return wide;
}

}  // namespace fltsim::cli
