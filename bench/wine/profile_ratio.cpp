// fltsim_profile_ratio: AddFltSimEntry through the builtin and the win32
// profile implementation of fltsim.dll, on the same file, in one run.
//
//   fltsim_profile_ratio BUILTIN_DLL WIN32_DLL FILE [CALLS]
//
// Each measured call is an installer's first call: the DLL is loaded afresh
// (an empty entry cache, so the add includes loading the file) and the file
// is put back to its original bytes before it; neither is measured. Prints
// the median time of each implementation, their ratio and the goal (the
// builtin at least 100 times faster). Exits 1 when the goal is missed, 2 on
// a usage or set-up error. A Windows program: Google Benchmark has no
// Windows build here, and the two DLLs share one name, so each is loaded by
// path and unloaded before the other.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using AddFltSimEntryFunction = unsigned char(__stdcall*)(
    const char*, const char*, const char*, const char*, const char*, const char*, const char*,
    const char*, const char*, const char*, const char*, const char*, const char*, const char*,
    const char*, const char*, const char*, const char*, const char*, const char*, const char*,
    const char*, const char*, const char*, const char*);

constexpr double kGoalRatio = 100.0;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// The median time of `calls` first calls of AddFltSimEntry through `dll`.
double MedianAddSeconds(const std::string& dll, const std::string& file,
                        const std::string& pristine, int calls) {
  std::vector<double> times;
  for (int call = 0; call < calls; ++call) {
    WriteBytes(file, pristine);
    HMODULE library = LoadLibraryA(dll.c_str());
    if (library == nullptr) throw std::runtime_error("cannot load " + dll);
    FARPROC address = GetProcAddress(library, "AddFltSimEntry");
    AddFltSimEntryFunction add = nullptr;
    static_assert(sizeof add == sizeof address);
    std::memcpy(&add, &address, sizeof add);  // one function pointer type to another
    if (add == nullptr) throw std::runtime_error(dll + " has no AddFltSimEntry");
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    unsigned char added =
        add(file.c_str(), "Bench Added Livery", "BT_A320", "", "", "", "NEWLIVERY", "", "", "",
            "N4711", "Newline", "4711", "", "Bench Traffic Suite", "Aerlan A320-200",
            "Newline 2026", "Commercial Airliner", "Bench Traffic Suite", "GATE",
            "An added livery", "", "", "", "1");
    QueryPerformanceCounter(&end);
    FreeLibrary(library);
    if (added != 1) throw std::runtime_error("AddFltSimEntry failed through " + dll);
    times.push_back(Seconds(start, end));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s BUILTIN_DLL WIN32_DLL FILE [CALLS]\n", argv[0]);
    return 2;
  }
  try {
    const std::string file = std::string(argv[3]) + ".bench";
    const std::string pristine = ReadBytes(argv[3]);
    int calls = argc == 5 ? std::max(1, std::atoi(argv[4])) : 9;
    double builtin = MedianAddSeconds(argv[1], file, pristine, calls);
    double win32 = MedianAddSeconds(argv[2], file, pristine, calls);
    DeleteFileA(file.c_str());
    double ratio = win32 / builtin;
    std::printf("AddFltSimEntry on %s (%llu bytes), median of %d first calls\n", argv[3],
                static_cast<unsigned long long>(pristine.size()), calls);
    std::printf("  builtin profile: %10.3f ms\n", builtin * 1e3);
    std::printf("  win32 profile:   %10.3f ms\n", win32 * 1e3);
    std::printf("  %s builtin %.1f x faster than win32 (at least %.0f x)\n",
                ratio >= kGoalRatio ? "met   " : "MISSED", ratio, kGoalRatio);
    return ratio >= kGoalRatio ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fltsim_profile_ratio: %s\n", error.what());
    return 2;
  }
}
