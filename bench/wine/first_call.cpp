// fltsim_first_call: the first calls of fltsim.dll against a Windows floor,
// measured by this one program under Wine (or on Windows).
//
//   fltsim_first_call DLL CORPUS_FILE WORK_DIRECTORY [REPETITIONS]
//
// Each call runs in a fresh process (this program started again with
// --child), which loads the DLL as an installer does (not measured), calls
// one export once and writes the call's time to a result file. Before each
// call the file is restored (not measured) and the Windows floor of the same
// file is measured the same way, in a process of its own: ReadFile of the
// whole file, a temporary file beside it written with exactly the bytes the
// call writes (its output for that file, from one run of the call) in 1 MiB
// writes and FlushFileBuffers'd, and MoveFileExA over the original (replace,
// write-through): what any atomic editor of that change pays at least there.
// A call that only reads has the read alone for its floor. Files:
// CORPUS_FILE (corpus 01) and generated files of 1,000 and 10,000 variations
// in LF and CR LF, written into WORK_DIRECTORY. Prints a Markdown table of
// medians and, for the 32-bit DLL, the goal table (its add on corpus 01 and
// on 1,000 variations at most 2× the Windows floor). Exits 1 when a goal is
// missed or a call failed, 2 on a usage or set-up error. A program of its
// own: Google Benchmark has no Windows build here.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../generated_config.h"
#include "fltsim.h"

namespace {

constexpr double kGoalFloorRatio = 2.0;
constexpr size_t kWriteSize = 1024 * 1024;
constexpr const char* kChildFlag = "--child";
constexpr const char* kFloor = "floor";
constexpr const char* kReadsOnly = "-";  // the floor output of a call that writes nothing
const char* const kOperations[] = {"LoadAllFltSimEntries", "AddFltSimEntry_new",
                                   "AddFltSimEntry_replace", "DeleteFltSimEntry",
                                   "ReplaceIniItem", "ReplaceIniItemInAllSections"};
const char* const kGoalOperation = "AddFltSimEntry_new";

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

struct WinFile {
  std::string label;
  std::string path;
  std::string pristine;
  std::string section;  // the middle variation's, and its title
  std::string title;
  std::string prefix;   // the title's first bytes
};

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

std::string Trim(std::string text) {
  const char* space = " \t\r\n";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The middle [fltsim.N] section and its title, by a plain scan of the lines:
// enough for the well-formed files measured here.
void FindMiddleVariation(WinFile* file) {
  std::vector<std::pair<std::string, std::string>> variations;  // section, title
  size_t at = 0;
  while (at < file->pristine.size()) {
    size_t end = file->pristine.find('\n', at);
    if (end == std::string::npos) end = file->pristine.size();
    std::string line = Trim(file->pristine.substr(at, end - at));
    at = end + 1;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      std::string name = line.substr(1, line.size() - 2);
      if (_strnicmp(name.c_str(), "fltsim.", 7) == 0) variations.push_back({name, ""});
    } else if (!variations.empty() && variations.back().second.empty() &&
               _strnicmp(line.c_str(), "title", 5) == 0) {
      size_t equals = line.find('=');
      if (equals != std::string::npos && Trim(line.substr(5, equals - 5)).empty()) {
        variations.back().second = Trim(line.substr(equals + 1));
      }
    }
  }
  if (variations.empty()) throw std::runtime_error(file->label + ": no variations");
  const auto& [section, title] = variations[variations.size() / 2];
  if (title.empty()) throw std::runtime_error(file->label + ": untitled middle variation");
  file->section = section;
  file->title = title;
  file->prefix = title.substr(0, std::min<size_t>(3, title.size()));
}

void WriteAll(HANDLE handle, const std::string& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kWriteSize));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      Fail("WriteFile " + path);
    }
    done += written;
  }
}

// The file's original bytes, flushed, so that no call meets the restore's
// write-back still under way.
void Restore(const WinFile& file) {
  HANDLE handle = CreateFileA(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("CreateFileA " + file.path);
  WriteAll(handle, file.pristine, file.path);
  bool flushed = FlushFileBuffers(handle);
  CloseHandle(handle);
  if (!flushed) Fail("FlushFileBuffers " + file.path);
}

// Reads `path` and, unless `output` is null, replaces it with `output`.
void WindowsFloor(const std::string& path, const std::string* output) {
  HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) Fail("CreateFileA " + path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(in, &size)) Fail("GetFileSizeEx " + path);
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD count = 0;
    if (!ReadFile(in, bytes.data() + done, chunk, &count, nullptr) || count == 0) {
      Fail("ReadFile " + path);
    }
    done += count;
  }
  CloseHandle(in);
  if (output == nullptr) return;
  std::string temporary = path + ".floor-tmp";
  HANDLE out = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) Fail("CreateFileA " + temporary);
  WriteAll(out, *output, temporary);
  if (!FlushFileBuffers(out)) Fail("FlushFileBuffers " + temporary);
  CloseHandle(out);
  if (!MoveFileExA(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail("MoveFileExA " + temporary);
  }
}

template <typename Function>
Function Export(HMODULE library, const char* name) {
  FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) throw std::runtime_error(std::string("no export ") + name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);  // one function pointer type to another
  return function;
}

bool AddLivery(HMODULE library, const char* path, const char* title) {
  auto add = Export<decltype(&::AddFltSimEntry)>(library, "AddFltSimEntry");
  return add(path, title, "BT_A320", "", "", "", "NEWLIVERY", "", "", "", "N4711", "Newline",
             "4711", "", "Bench Traffic Suite", "Aerlan A320-200", "Newline 2026",
             "Commercial Airliner", "Bench Traffic Suite", "GATE", "An added livery", "", "", "",
             "1") == 1;
}

// The call itself, the export already found; false when the DLL reported a
// failure.
bool Call(HMODULE library, const std::string& operation, const char* path, const char* section,
          const char* title, const char* prefix, const std::string* floor_output) {
  if (operation == kFloor) {
    WindowsFloor(path, floor_output);
    return true;
  }
  if (operation == "LoadAllFltSimEntries") {
    return Export<decltype(&::LoadAllFltSimEntries)>(library, "LoadAllFltSimEntries")(path) > 0;
  }
  if (operation == "AddFltSimEntry_new") return AddLivery(library, path, "Bench Added Livery");
  if (operation == "AddFltSimEntry_replace") return AddLivery(library, path, title);
  if (operation == "DeleteFltSimEntry") {
    return Export<decltype(&::DeleteFltSimEntry)>(library, "DeleteFltSimEntry")(path, title) == 1;
  }
  if (operation == "ReplaceIniItem") {
    return Export<decltype(&::ReplaceIniItem)>(library, "ReplaceIniItem")(
               path, section, "title", prefix, "XyZ") == 1;
  }
  if (operation == "ReplaceIniItemInAllSections") {
    return Export<decltype(&::ReplaceIniItemInAllSections)>(library,
                                                           "ReplaceIniItemInAllSections")(
               path, "fltsim", "title", prefix, "XyZ") == 1;
  }
  throw std::runtime_error("unknown operation " + operation);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// argv: --child OPERATION DLL FILE SECTION TITLE PREFIX RESULT_FILE FLOOR_OUTPUT
int RunChild(char** argv) {
  std::string operation = argv[2];
  // Read before the timed part: it stands for bytes that the call makes.
  std::string floor_output;
  bool floor_writes = std::strcmp(argv[9], kReadsOnly) != 0;
  if (operation == kFloor && floor_writes) floor_output = ReadBytes(argv[9]);
  HMODULE library = nullptr;
  if (operation != kFloor) {
    library = LoadLibraryA(argv[3]);
    if (library == nullptr) Fail(std::string("LoadLibraryA ") + argv[3]);
  }
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  bool succeeded = Call(library, operation, argv[4], argv[5], argv[6], argv[7],
                        floor_writes ? &floor_output : nullptr);
  QueryPerformanceCounter(&end);
  if (!succeeded) {
    std::fprintf(stderr, "%s on %s: the DLL reported a failure\n", operation.c_str(), argv[4]);
    return 1;
  }
  std::FILE* result = std::fopen(argv[8], "w");
  if (result == nullptr) Fail(std::string("cannot write ") + argv[8]);
  std::fprintf(result, "%.9f\n", Seconds(start, end));
  std::fclose(result);
  return 0;
}

std::string Quoted(const std::string& argument) { return "\"" + argument + "\""; }

// One call in a fresh process; its time, or a negative number when it failed.
double MeasureInChild(const std::string& operation, const std::string& dll, const WinFile& file,
                      const std::string& result_path,
                      const std::string& floor_output = kReadsOnly) {
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) Fail("GetModuleFileNameA");
  std::string command = Quoted(self);
  for (const std::string& argument : {std::string(kChildFlag), operation, dll, file.path,
                                      file.section, file.title, file.prefix, result_path,
                                      floor_output}) {
    command += " " + Quoted(argument);
  }
  DeleteFileA(result_path.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Wine now and then fails a process start with an internal error (1359)
  // that the next attempt does not meet: tried again, and only a start that
  // keeps failing counts as a failed call.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    started = CreateProcessA(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process);
    if (!started) std::fprintf(stderr, "CreateProcessA failed (error %lu)\n", GetLastError());
  }
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (code != 0) return -1;
  std::ifstream result(result_path);
  double seconds = -1;
  if (!(result >> seconds)) return -1;
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Row {
  std::string operation;
  std::string file;
  size_t bytes = 0;
  long long written = -1;  // what the call and its floor write; -1: nothing
  std::vector<double> seconds, floors, ratios;
  int failures = 0;
};

std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  return text;
}

std::string Ratio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ratio);
  return text;
}

std::string MiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MiB", bytes / (1024.0 * 1024.0));
  return text;
}

bool Writes(const std::string& operation) { return operation != "LoadAllFltSimEntries"; }

// What `operation` writes on `file`, from one run of it, kept at
// `output_path` for its floor; kReadsOnly for a call that writes nothing, ""
// when the call failed.
std::string FloorOutput(const std::string& operation, const std::string& dll,
                        const WinFile& file, const std::string& result_path,
                        const std::string& output_path, long long* written) {
  if (!Writes(operation)) return kReadsOnly;
  Restore(file);
  bool succeeded = MeasureInChild(operation, dll, file, result_path) >= 0;
  std::string output = succeeded ? ReadBytes(file.path) : "";
  Restore(file);
  if (!succeeded) return "";
  std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
  out.write(output.data(), static_cast<std::streamsize>(output.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + output_path);
  *written = static_cast<long long>(output.size());
  return output_path;
}

int RunParent(int argc, char** argv) {
  const std::string dll = argv[1];
  const std::string directory = argv[3];
  const int repetitions = argc == 5 ? std::max(1, std::atoi(argv[4])) : 7;
  const char* architecture = sizeof(void*) == 8 ? "x64" : "x86";
  const bool goals = sizeof(void*) == 4;  // the goal is the 32-bit DLL's
  if (LoadLibraryA(dll.c_str()) == nullptr) Fail("LoadLibraryA " + dll);  // fail early

  std::vector<WinFile> files;
  files.push_back({"corpus/01", directory + "\\corpus-01.cfg", ReadBytes(argv[2]), "", "", ""});
  for (int variations : {1000, 10000}) {
    for (bool lf : {true, false}) {
      std::string label = "generated/" + std::to_string(variations) + (lf ? "-lf" : "-crlf");
      files.push_back({label, directory + "\\generated-" + std::to_string(variations) +
                                  (lf ? "-lf" : "-crlf") + ".cfg",
                       fltsim::bench::GenerateAircraftConfig(
                           variations, lf ? fltsim::bench::LineEnding::kLf
                                          : fltsim::bench::LineEnding::kCrLf),
                       "", "", ""});
    }
  }
  const std::string result_path = directory + "\\first-call-result.txt";

  std::vector<Row> rows;
  int output_count = 0;
  for (WinFile& file : files) {
    FindMiddleVariation(&file);
    std::fprintf(stderr, "%s first calls: %s\n", architecture, file.label.c_str());
    std::vector<Row> calls;
    std::vector<std::string> outputs;
    for (const char* operation : kOperations) {
      calls.push_back({operation, file.label, file.pristine.size(), -1, {}, {}, {}, 0});
      outputs.push_back(FloorOutput(operation, dll, file, result_path,
                                    directory + "\\floor-output-" +
                                        std::to_string(output_count++) + ".cfg",
                                    &calls.back().written));
    }
    for (int run = 0; run < repetitions; ++run) {
      for (size_t i = 0; i < calls.size(); ++i) {
        Row& row = calls[i];
        if (outputs[i].empty()) {
          ++row.failures;
          continue;
        }
        Restore(file);
        double floor_seconds = MeasureInChild(kFloor, dll, file, result_path, outputs[i]);
        Restore(file);
        double seconds = MeasureInChild(row.operation, dll, file, result_path);
        if (floor_seconds <= 0 || seconds < 0) {
          ++row.failures;
          continue;
        }
        row.seconds.push_back(seconds);
        row.floors.push_back(floor_seconds);
        row.ratios.push_back(seconds / floor_seconds);
      }
    }
    Restore(file);
    for (const std::string& output : outputs) {
      if (output != kReadsOnly && !output.empty()) DeleteFileA(output.c_str());
    }
    rows.insert(rows.end(), calls.begin(), calls.end());
  }
  DeleteFileA(result_path.c_str());

  bool met = true;
  if (goals) {
    std::printf("| goal | measured | against | ratio | at most | result |\n"
                "|---|---:|---:|---:|---:|---|\n");
    for (const Row& row : rows) {
      bool goal = row.operation == kGoalOperation &&
                  (row.file == "corpus/01" || row.file.rfind("generated/1000-", 0) == 0);
      if (!goal) continue;
      std::printf("| %s %s on %s | ", architecture, row.operation.c_str(), row.file.c_str());
      if (row.seconds.empty()) {
        met = false;
        std::printf("failed | | | %s | **not met** |\n", Ratio(kGoalFloorRatio).c_str());
        continue;
      }
      double ratio = Median(row.ratios);
      if (ratio > kGoalFloorRatio) met = false;
      std::printf("%s | %s | %s | %s | %s |\n", Milliseconds(Median(row.seconds)).c_str(),
                  Milliseconds(Median(row.floors)).c_str(), Ratio(ratio).c_str(),
                  Ratio(kGoalFloorRatio).c_str(),
                  ratio <= kGoalFloorRatio ? "met" : "**not met**");
    }
    std::printf("\n");
  } else {
    std::printf("No goal for this DLL (the goal is the 32-bit one's); measured for "
                "comparison.\n\n");
  }
  std::printf("| DLL | operation | file | size | written | first call | Windows floor before it "
              "| × floor | runs |\n|---|---|---|---:|---:|---:|---:|---:|---:|\n");
  for (const Row& row : rows) {
    std::printf("| %s | %s | %s | %s | %s | ", architecture, row.operation.c_str(),
                row.file.c_str(), MiB(static_cast<double>(row.bytes)).c_str(),
                row.written < 0 ? "nothing" : MiB(static_cast<double>(row.written)).c_str());
    if (row.seconds.empty()) {
      std::printf("failed | | | 0 |\n");
      continue;
    }
    std::printf("%s | %s | %s | %zu |\n", Milliseconds(Median(row.seconds)).c_str(),
                Milliseconds(Median(row.floors)).c_str(), Ratio(Median(row.ratios)).c_str(),
                row.seconds.size());
  }
  for (const Row& row : rows) {
    if (row.failures == 0) continue;
    met = false;
    std::printf("\nFailed: %s %s on %s, %d of %d times\n", architecture, row.operation.c_str(),
                row.file.c_str(), row.failures, repetitions);
  }
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 10 && std::strcmp(argv[1], kChildFlag) == 0) return RunChild(argv);
    if (argc < 4 || argc > 5) {
      std::fprintf(stderr, "usage: %s DLL CORPUS_FILE WORK_DIRECTORY [REPETITIONS]\n", argv[0]);
      return 2;
    }
    return RunParent(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fltsim_first_call: %s\n", error.what());
    return 2;
  }
}
