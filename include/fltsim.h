/*
 * fltsim.h: the interface of the fltsim library for host programs, in C (C99
 * or later) and C++.
 *
 * fltsim edits the aircraft variations ([fltsim.N] sections) of an
 * aircraft.cfg file. Every export takes the path of that file first and does
 * all of its file work before it returns.
 *
 * Conventions shared by every export:
 *  - Text arguments are NUL-terminated 8-bit strings in the system code page.
 *    The library reads them during the call only and copies what it keeps.
 *  - Boolean results are one byte, 1 or 0; read only that byte.
 *    ReplaceIniItem returns a full 32-bit 1 or 0; the two counting calls
 *    return a 32-bit signed count.
 *  - Every export sets the calling thread's last-error code before it
 *    returns: 0 when it succeeded, else a system code that names the cause
 *    (GetLastError() on Windows, errno elsewhere; the table is in the
 *    README). No exception leaves an export; a null pointer where text is
 *    required gives the failure result and the invalid-parameter code.
 *  - A file in a livery package (a folder above it holds manifest.json and
 *    layout.json) gets its layout.json entry and the manifest's
 *    total_package_size updated after each write. When that fails, the
 *    write stands: the call returns its success result and the code names
 *    why the layout was not updated (the README says more).
 *  - A call that fails leaves the file exactly as it was.
 *  - Not thread-safe: the library keeps one process-wide cache of variations,
 *    so a host must not run two calls at the same time.
 *
 * C sees the seven exports that take only strings. FltSimEntry and
 * LoadFltSimEntry are C++ only: the record crosses the boundary as 24
 * std::string objects, so only a host built with the library's C++ runtime
 * and string type can use them (see the check below).
 */
#ifndef FLTSIM_H
#define FLTSIM_H

#ifdef __cplusplus
#include <cstdint>
#include <string>
#else
#include <stdint.h>
#endif

/* Calling convention: the Windows API convention on 32-bit Windows, where
 * installers call the DLL with stdcall; nothing elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define FLTSIM_CALL __stdcall
#else
#define FLTSIM_CALL
#endif

/* Visibility: on Windows the names and ordinals come from a .def file, so no
 * attribute is needed (dllexport would add a second, decorated name). */
#if defined(_WIN32)
#define FLTSIM_API
#elif defined(FLTSIM_BUILDING_LIBRARY)
#define FLTSIM_API __attribute__((visibility("default")))
#else
#define FLTSIM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Reads every [fltsim.N] section into the cache (titles already cached keep
 * their values). Returns the number of cached entries, 0 when the file cannot
 * be opened (the last-error code tells that from an empty cache: 0). */
FLTSIM_API int32_t FLTSIM_CALL LoadAllFltSimEntries(const char* path);

/* Removes every non-empty [fltsim.N] section from the file. */
FLTSIM_API unsigned char FLTSIM_CALL DeleteAllFltSimEntries(const char* path);

/* Writes the cache as [fltsim.N] sections in title order, the default
 * variation as fltsim.0. Returns the number of cached entries, 0 on failure. */
FLTSIM_API int32_t FLTSIM_CALL SaveAllFltSimEntries(const char* path);

/* Adds a variation, or replaces the one with the same title, and rewrites the
 * file's variation sections. model, panel and sound may be null (""), version
 * may be null ("1"); the other values must not. */
FLTSIM_API unsigned char FLTSIM_CALL AddFltSimEntry(
    const char* path, const char* title, const char* sim, const char* model, const char* panel,
    const char* sound, const char* texture, const char* kb_checklists, const char* kb_reference,
    const char* atc_model, const char* atc_id, const char* atc_airline,
    const char* atc_flight_number, const char* atc_type, const char* ui_manufacturer,
    const char* ui_type, const char* ui_variation, const char* ui_typerole,
    const char* ui_createdby, const char* atc_parking_types, const char* description,
    const char* engine_variant, const char* system_variant, const char* selcal_id,
    const char* version);

/* Removes the variation of that title and rewrites the variation sections. */
FLTSIM_API unsigned char FLTSIM_CALL DeleteFltSimEntry(const char* path, const char* title);

/* Replaces every occurrence of find in the value of section/key. 1 when the
 * key had a non-empty value that was written back, else 0. */
FLTSIM_API int32_t FLTSIM_CALL ReplaceIniItem(const char* path, const char* section,
                                              const char* key, const char* find,
                                              const char* replacement);

/* ReplaceIniItem on prefix.0, prefix.1, ... up to the first missing or empty
 * section. 1 when the file could be opened and written. */
FLTSIM_API unsigned char FLTSIM_CALL ReplaceIniItemInAllSections(const char* path,
                                                                 const char* prefix,
                                                                 const char* key,
                                                                 const char* find,
                                                                 const char* replacement);

#ifdef __cplusplus
}  /* extern "C" */

/* The library is built with libstdc++ and its C++11 std::string, GCC's
 * default (the Windows DLLs too, against msvcrt.dll). A translation unit
 * with another string type (libc++, MSVC's library, libstdc++'s old string,
 * the UCRT's heap) would hand LoadFltSimEntry records of another layout,
 * which it would corrupt. For such a host the header leaves FltSimEntry
 * incomplete and declares LoadFltSimEntry as a template that stops the
 * compile with the reason wherever it is called; the seven string exports
 * above stay usable. The runtimes are told apart by the macros their own
 * headers, included above, define. */
#if !defined(__GLIBCXX__)
#define FLTSIM_ENTRY_REFUSED "fltsim.h: FltSimEntry holds libstdc++ strings; this compiler uses another C++ runtime"
#elif !defined(_GLIBCXX_USE_CXX11_ABI) || !_GLIBCXX_USE_CXX11_ABI
#define FLTSIM_ENTRY_REFUSED "fltsim.h: FltSimEntry holds libstdc++'s C++11 std::string; this code uses the old one (_GLIBCXX_USE_CXX11_ABI=0)"
#elif defined(__MINGW32__) && defined(_UCRT)
#define FLTSIM_ENTRY_REFUSED "fltsim.h: fltsim.dll allocates strings from msvcrt.dll; this code uses the UCRT, another heap"
#endif

#if defined(FLTSIM_ENTRY_REFUSED) && defined(FLTSIM_BUILDING_LIBRARY)
#error "fltsim.h: the library is built with libstdc++ and its C++11 std::string only"
#elif defined(FLTSIM_ENTRY_REFUSED)
struct FltSimEntry;

template <typename... Arguments>
struct FltSimEntryRefused {
  static constexpr bool value = false;
};
template <typename... Arguments>
unsigned char LoadFltSimEntry(Arguments...) {
  static_assert(FltSimEntryRefused<Arguments...>::value, FLTSIM_ENTRY_REFUSED);
  return 0;
}
#else
/* One aircraft variation: the 24 keys of a [fltsim.N] section that the
 * library knows, in the order of AddFltSimEntry's value arguments. */
struct FltSimEntry {
  std::string title;
  std::string sim;
  std::string model;
  std::string panel;
  std::string sound;
  std::string texture;
  std::string kb_checklists;
  std::string kb_reference;
  std::string atc_model;
  std::string atc_id;
  std::string atc_airline;
  std::string atc_flight_number;
  std::string atc_type;
  std::string ui_manufacturer;
  std::string ui_type;
  std::string ui_variation;
  std::string ui_typerole;
  std::string ui_createdby;
  std::string atc_parking_types;
  std::string description;
  std::string engine_variant;
  std::string system_variant;
  std::string selcal_id;
  std::string version;
};

extern "C" {

/* Fills *entry from the named section; missing keys take their defaults
 * (model, panel, sound: one blank; version: "1"; others empty). A missing
 * file or section is not an error. 1, or 0, with *entry as it was, when an
 * argument is null or the file exists but cannot be read (another process
 * holds it, no permission, text the library does not read). */
FLTSIM_API unsigned char FLTSIM_CALL LoadFltSimEntry(const char* path, const char* section,
                                                     FltSimEntry* entry);

}  /* extern "C" */
#endif
#endif  /* __cplusplus */

#endif  /* FLTSIM_H */
