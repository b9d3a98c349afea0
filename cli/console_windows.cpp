#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "code_page_windows.h"
#include "console.h"

namespace fltsim::cli {
namespace {

// The console's own output code page, put back when the program ends.
UINT console_code_page = 0;

void RestoreConsoleCodePage() {
  if (console_code_page != 0) ::SetConsoleOutputCP(console_code_page);
}

BOOL WINAPI RestoreOnInterrupt(DWORD) {
  RestoreConsoleCodePage();
  return FALSE;  // and end as the system ends a program on Ctrl+C
}

bool IsConsole(FILE* stream) {
  DWORD mode = 0;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

void SetUpStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The program's text is in the ANSI code page (1252 in Western Europe);
  // a console shows bytes in its own, the OEM one (850 there), where an é
  // of a folder's name would come out as a Ú. While the program runs, the
  // console reads its bytes as the program writes them; files and pipes
  // get the bytes as they are.
  if (IsConsole(stdout) || IsConsole(stderr)) {
    UINT own = ::GetConsoleOutputCP();
    if (own != 0 && own != ::GetACP() && ::SetConsoleOutputCP(::GetACP())) {
      console_code_page = own;
      std::atexit(RestoreConsoleCodePage);
      ::SetConsoleCtrlHandler(RestoreOnInterrupt, TRUE);
    }
  }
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
    if (!InCodePage(wide[i], code_page, &word)) {
      // Shown with a '?' for each character the page lacks.
      *refused = "fltsim: argument " + std::to_string(i) + " (\"" + word +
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
