// Wide text and the 8-bit code pages of Windows, both ways (Windows only).
#ifndef FLTSIM_CLI_CODE_PAGE_WINDOWS_H
#define FLTSIM_CLI_CODE_PAGE_WINDOWS_H

#include <windows.h>

#include <string>
#include <string_view>

namespace fltsim::cli {

// `wide` in `code_page`; false when that code page cannot hold it exactly,
// which the way back to wide characters shows. No best-fit look-alikes (an
// omega as an O) are ever made: they would name another file. *narrow then
// holds '?' for each character the page lacks, which no Windows file name
// holds either.
bool InCodePage(std::wstring_view wide, UINT code_page, std::string* narrow);

// `narrow` read in `code_page`; a byte that the page does not define becomes
// U+FFFD.
std::wstring FromCodePage(std::string_view narrow, UINT code_page);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CODE_PAGE_WINDOWS_H
