// fltsim_tree_bench: `fltsim check` on a whole generated simulator tree of
// 5,000 aircraft (three variations each, texture and model folders, a
// finding in every tenth), and on one aircraft at the bottom of 1,500 nested
// folders (the search is linear in the folders at any depth), run as a user
// runs it, process start included.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kAircraft = 5000;
constexpr int kVariations = 3;

void WriteAircraft(const fs::path& folder, int number) {
  fs::create_directories(folder / "model");
  std::ofstream out(folder / "aircraft.cfg", std::ios::binary);
  for (int v = 0; v < kVariations; ++v) {
    std::string texture = "livery" + std::to_string(v);
    // Every tenth aircraft misses its last texture folder.
    if (number % 10 != 0 || v + 1 < kVariations) fs::create_directories(folder / ("texture." + texture));
    out << "[fltsim." << v << "]\ntitle=Aircraft " << number << " livery " << v
        << "\nsim=aircraft" << number << "\nmodel=\npanel=\nsound=\ntexture=" << texture
        << "\natc_id=N" << number << "\nui_manufacturer=Generated\nui_type=Type " << number
        << "\nui_variation=Livery " << v << "\ndescription=A generated aircraft.\n\n";
  }
  out << "[General]\natc_type=GENERATED\n";
}

class Tree {
 public:
  Tree() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("fltsim-tree-bench-" + std::to_string(seed()));
    for (int i = 0; i < kAircraft; ++i) {
      WriteAircraft(root_ / "SimObjects" / "Airplanes" / ("Aircraft " + std::to_string(i)), i);
    }
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string simobjects() const { return (root_ / "SimObjects").string(); }

 private:
  fs::path root_;
};

void TreeCheck(benchmark::State& state) {
  static Tree tree;
  const std::string command =
      std::string("'") + FLTSIM_CLI + "' check '" + tree.simobjects() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    int status = std::system(command.c_str());
    // Every tenth aircraft has a finding: status 1, nothing else.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("fltsim check did not report the planted findings");
      break;
    }
  }
  state.counters["aircraft"] = kAircraft;
  state.counters["files_per_second"] =
      benchmark::Counter(static_cast<double>(kAircraft) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(TreeCheck)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

constexpr int kDeepLevels = 1500;

// One clean aircraft under kDeepLevels folders named "d": about 3,000
// characters of path, within PATH_MAX.
class DeepTree {
 public:
  DeepTree() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("fltsim-deep-bench-" + std::to_string(seed()));
    fs::path folder = root_;
    fs::create_directory(folder);
    // Level by level: create_directories gives up on so long a path.
    for (int level = 0; level < kDeepLevels; ++level) fs::create_directory(folder /= "d");
    fs::create_directory(folder / "model");
    std::ofstream(folder / "aircraft.cfg", std::ios::binary) << "[fltsim.0]\ntitle=Deep\nsim=deep\n";
  }
  ~DeepTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string root() const { return root_.string(); }

 private:
  fs::path root_;
};

void DeepTreeCheck(benchmark::State& state) {
  static DeepTree tree;
  const std::string command =
      std::string("'") + FLTSIM_CLI + "' check '" + tree.root() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("fltsim check did not find the clean aircraft at the bottom");
      break;
    }
  }
  state.counters["levels"] = kDeepLevels;
}
BENCHMARK(DeepTreeCheck)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
