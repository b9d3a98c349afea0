/*
 * Measures one library call in a process of its own and passes the figures back as text. In the
 * parent, MeasureFirstCall runs this same program with the child flag and six arguments; in the
 * child, RunFirstCallChild looks the operation up in kCalls, loads the library unless it is a
 * floor, times the call and prints the result for the parent to parse. The operation names, the
 * write flags and the dispatch all come from kCalls, so a new operation needs its entry there.
 */
#include "first_call.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "child_process.h"
#include "floor.h"
#include "fltsim.h"

namespace fltsim::bench {
namespace {

// The shared library as a host loads it, with only its exports visible.
class Library {
 public:
  // RTLD_NOW resolves the library's function references during the load, outside the timed call,
  // instead of at their first use within it. When the load fails the constructor throws, so the
  // destructor never runs with a null handle.
  Library() : handle_(::dlopen(FLTSIM_BENCH_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
  }
  ~Library() { ::dlclose(handle_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  template <typename Function>
  Function Find(const char* name) const {
    // The operations call this from inside their timed function, so the symbol lookup is part of
    // the measured time.
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) throw std::runtime_error(std::string("no export ") + name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);  // an object pointer to a function one
    return function;
  }

 private:
  void* handle_;
};

// Borrowed pointers into the child's argv and a local string of RunFirstCallChild, good for the
// length of the one call.
struct CallArguments {
  const char* path;
  const char* section;
  const char* title;                // of that section
  const char* prefix;               // of that title
  const std::string* floor_output;  // what the floor writes; null: it only reads
};

// Every field but the title is fixed, so the title alone decides between the two add operations:
// one passes a new title, the other the middle variation's.
unsigned char AddLivery(const Library& library, const char* path, const char* title) {
  auto add = library.Find<decltype(&::AddFltSimEntry)>("AddFltSimEntry");
  return add(path, title, "BT_A320", "", "", "", "NEWLIVERY", "", "", "", "N4711", "Newline",
             "4711", "", "Bench Traffic Suite", "Aerlan A320-200", "Newline 2026",
             "Commercial Airliner", "Bench Traffic Suite", "GATE", "An added livery", "", "", "",
             "1");
}

// One call; false when the library reported a failure. The library is loaded
// beforehand (not measured) and null for the floors.
using Call = bool (*)(const Library* library, const CallArguments& arguments);

// `writes` defaults to true, so only an operation that leaves the file alone has to state it.
struct NamedCall {
  std::string_view name;
  Call call;
  bool writes = true;
};

// The order here is also the order in which FirstCallOperations lists the names.
const std::vector<NamedCall> kCalls = {
    {kFloor,
     [](const Library*, const CallArguments& a) {
       ReadAndReplace(a.path, a.floor_output);
       return true;
     }},
    {kLaidOutFloor,
     [](const Library*, const CallArguments& a) {
       if (a.floor_output == nullptr) throw std::runtime_error("the laid-out floor writes");
       ReadLayOutAndReplace(a.path, *a.floor_output);
       return true;
     }},
    {"LoadAllFltSimEntries",
     [](const Library* library, const CallArguments& a) {
       return library->Find<decltype(&::LoadAllFltSimEntries)>("LoadAllFltSimEntries")(a.path) > 0;
     },
     false},
    {"AddFltSimEntry_new",
     [](const Library* library, const CallArguments& a) {
       return AddLivery(*library, a.path, "Bench Added Livery") == 1;
     }},
    {"AddFltSimEntry_replace",
     [](const Library* library, const CallArguments& a) {
       return AddLivery(*library, a.path, a.title) == 1;
     }},
    {"DeleteFltSimEntry",
     [](const Library* library, const CallArguments& a) {
       return library->Find<decltype(&::DeleteFltSimEntry)>("DeleteFltSimEntry")(a.path, a.title) ==
              1;
     }},
    {"ReplaceIniItem",
     [](const Library* library, const CallArguments& a) {
       return library->Find<decltype(&::ReplaceIniItem)>("ReplaceIniItem")(
                  a.path, a.section, "title", a.prefix, "XyZ") == 1;
     }},
    {"ReplaceIniItemInAllSections",
     [](const Library* library, const CallArguments& a) {
       return library->Find<decltype(&::ReplaceIniItemInAllSections)>(
                  "ReplaceIniItemInAllSections")(a.path, "fltsim", "title", a.prefix, "XyZ") == 1;
     }},
};

bool IsFloor(std::string_view name) { return name == kFloor || name == kLaidOutFloor; }

}  // namespace

const std::vector<std::string_view>& FirstCallOperations() {
  // Built once, on first use. The views point at string constants, so they stay valid for the
  // whole run.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const NamedCall& call : kCalls) {
      if (!IsFloor(call.name)) all.push_back(call.name);
    }
    return all;
  }();
  return names;
}

bool OperationWrites(std::string_view operation) {
  for (const NamedCall& call : kCalls) {
    if (call.name == operation) return call.writes;
  }
  // An unknown name is taken to write.
  return true;
}

FirstCall MeasureFirstCall(const BenchFile& file, std::string_view operation,
                           const std::string& floor_output) {
  // The order must match the argv indexes that RunFirstCallChild reads. An empty floor output is
  // still passed, as an empty argument, because the child insists on six.
  ChildResult child =
      RunSelf({kFirstCallChildFlag, std::string(operation), file.path, file.middle_section,
               file.middle_title, file.title_prefix, floor_output});
  FirstCall result;
  std::istringstream printed(child.output);
  long long peak = 0;
  // Exit code 0 is not enough: both numbers must parse as well, or whatever the child printed
  // becomes the error text.
  if (child.succeeded && printed >> result.seconds >> peak) {
    result.succeeded = true;
    result.peak_growth = peak;
  } else {
    result.error = child.output.empty() ? "the call failed" : child.output;
    while (!result.error.empty() && result.error.back() == '\n') result.error.pop_back();
  }
  return result;
}

int RunFirstCallChild(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s OPERATION FILE SECTION TITLE PREFIX FLOOR_OUTPUT\n",
                 kFirstCallChildFlag);
    return 2;
  }
  const NamedCall* named = nullptr;
  for (const NamedCall& call : kCalls) {
    if (call.name == argv[0]) named = &call;
  }
  if (named == nullptr) return 2;
  try {
    // Read before the call and before its memory is measured: the floor's
    // output stands for bytes that the call makes, not for a read.
    std::string floor_output;
    // An empty argument turns into a null `floor_output`, which tells the plain floor only to
    // read.
    bool floor_writes = argv[5][0] != '\0';
    if (IsFloor(named->name) && floor_writes) floor_output = ReadFileBytes(argv[5]);
    CallArguments arguments{argv[1], argv[2], argv[3], argv[4],
                            floor_writes ? &floor_output : nullptr};
    // Loaded before the first memory reading and before the clock starts, so the load counts in
    // neither figure.
    std::unique_ptr<Library> library;
    if (!IsFloor(named->name)) library = std::make_unique<Library>();
    // The memory readings enclose the clock readings, so that parsing /proc is not timed. As these
    // are high-water marks, a peak of 6 MiB before and 9 MiB after gives a growth of 3 MiB, and a
    // call that stays below the earlier peak gives 0.
    int64_t before = PeakResidentBytes();
    auto start = std::chrono::steady_clock::now();
    bool succeeded = named->call(library.get(), arguments);
    auto end = std::chrono::steady_clock::now();
    int64_t after = PeakResidentBytes();
    if (!succeeded) {
      // Errors go to standard output because that is the stream the parent captures.
      std::printf("the library reported a failure\n");
      return 1;
    }
    // Nine decimals keep whole nanoseconds: 1.5 ms prints as 0.001500000.
    std::printf("%.9f %lld\n", std::chrono::duration<double>(end - start).count(),
                static_cast<long long>(after - before));
  } catch (const std::exception& error) {
    std::printf("%s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace fltsim::bench
