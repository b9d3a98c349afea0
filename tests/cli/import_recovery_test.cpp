// An import (or a removal, by the same steps) killed at random moments, and
// journals that fltsim did not leave: after the next command the aircraft is
// exactly as it was or exactly as the import makes it, nothing of the import
// is left, the temporary directory is never used, and a journal that is not
// provably ours is neither applied nor removed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/content_digest.h"
#include "cli/cli_files.h"
#include "cli/import_fixtures.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uid_t kOtherUser = 65534;
constexpr char kJournal[] = ".aircraft.cfg.fltsim-import";
constexpr char kStaging[] = ".aircraft.cfg.fltsim-staging";

// FLTSIM_IMPORT_KILLS sets the number of kills per import for a long run.
int KillCount() {
  const char* value = std::getenv("FLTSIM_IMPORT_KILLS");
  return value != nullptr ? std::atoi(value) : 100;
}

std::string Program() {
  const char* program = std::getenv("FLTSIM_CLI");
  return program != nullptr ? program : "fltsim";
}

// Runs the program with TMPDIR set to `tmpdir`, stdout discarded, stderr
// into *err; with `kill_after`, sends it SIGKILL that long after the start
// unless it ended first. The exit status, or -1 when it was killed.
int Spawn(const std::vector<std::string>& arguments, const std::string& tmpdir,
          std::optional<std::chrono::microseconds> kill_after, std::string* err = nullptr) {
  TempDir capture;  // made before the child runs, outside `tmpdir`
  std::string err_file = capture.File("err");
  pid_t child = ::fork();
  if (child == 0) {
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    int null = ::open("/dev/null", O_RDWR);
    int errors = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    std::string program = Program();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (kill_after) {
    std::this_thread::sleep_for(*kill_after);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  if (err != nullptr) *err = ReadBytes(err_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What differs between two snapshots, for a failure message.
std::string Difference(const std::map<std::string, std::string>& got,
                       const std::map<std::string, std::string>& want) {
  std::string difference;
  for (const auto& [name, bytes] : got) {
    auto it = want.find(name);
    if (it == want.end())
      difference += " +" + name;
    else if (it->second != bytes)
      difference += " ~" + name;
  }
  for (const auto& [name, bytes] : want) {
    if (got.count(name) == 0) difference += " -" + name;
  }
  return difference;
}

// A repaint of two liveries: the Flying Club again (replacing the example's
// texture.club, which only that variation uses) and a new one; textures
// large enough that copying them takes a while.
void MakeReplacingRepaint(const fs::path& folder) {
  // Bytes that pack as real textures do, not past the archive's ratio limit.
  std::mt19937 random(7);
  std::string texture(64 << 10, 'x');
  for (char& byte : texture) byte = static_cast<char>('a' + random() % 26);
  for (const char* name : {"texture.club", "texture.polar"}) {
    fs::create_directories(folder / name);
    for (int i = 0; i < 12; ++i) {
      texture[0] = static_cast<char>('a' + i);
      WriteBytes((folder / name / ("part" + std::to_string(i) + ".dds")).string(), texture);
    }
  }
  WriteBytes((folder / "readme.txt").string(),
             "[fltsim.x]\ntitle=Corvid Skylark 200 Flying Club\nsim=skylark200\ntexture=club\n"
             "\n[fltsim.y]\ntitle=Corvid Skylark 200 Polar\nsim=skylark200\ntexture=polar\n");
}

struct KilledImport {
  const char* test_name;
  const char* name;
  bool zip;
  std::vector<std::string> options;
  // Not an import but `remove` of this title, which takes texture.club to
  // the trash by the same steps.
  const char* removed_title = nullptr;
};

const KilledImport kKilledImports[] = {
    {"ArchiveReplacingWithBackup",
     "an archive, replacing a folder, with --backup",
     true,
     {"--replace", "--backup"}},
    {"FolderReplacing", "a folder, replacing a folder", false, {"--replace"}},
    {"RemoveToTheTrash", "a removal, its folder to the trash", false, {},
     "Corvid Skylark 200 Flying Club"},
};

void PrintTo(const KilledImport& killed, std::ostream* out) { *out << killed.name; }

class KilledImportTest : public ::testing::TestWithParam<KilledImport> {};

TEST_P(KilledImportTest, EndsWholeAfterTheNextCommand) {
  TempDir fixtures;
  fs::path repaint = fixtures.path() / "repaint";
  MakeReplacingRepaint(repaint);
  std::string archive = fixtures.File("repaint.zip");
  bool zip = WriteZip(archive, FolderItems(repaint));
  fs::path pristine = fixtures.path() / "pristine";
  fs::create_directory(pristine);
  fs::copy(FLTSIM_EXAMPLE_AIRCRAFT, pristine, fs::copy_options::recursive);
  const std::map<std::string, std::string> old_state = TreeSnapshot(pristine);

  const KilledImport& killed = GetParam();
  {
    if (killed.zip && !zip) GTEST_SKIP() << "built without libzip";
    TempDir dir;
    fs::path aircraft = dir.path() / "aircraft";
    fs::path tmpdir = dir.path() / "tmp";
    fs::create_directory(tmpdir);
    std::string file = (aircraft / "aircraft.cfg").string();
    std::vector<std::string> import = {"import", file, killed.zip ? archive : repaint.string()};
    if (killed.removed_title != nullptr) import = {"remove", file, killed.removed_title};
    import.insert(import.end(), killed.options.begin(), killed.options.end());
    // A removal's trash, outside the aircraft's folder.
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    auto lay_out = [&] {
      fs::remove_all(aircraft);
      fs::copy(pristine, aircraft, fs::copy_options::recursive);
    };

    // The state the import makes, and how long it takes, undisturbed; the
    // kills fall between the program's start-up and the import's end.
    lay_out();
    Clock::time_point start = Clock::now();
    Spawn({"--version"}, tmpdir.string(), std::nullopt);
    auto start_up = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    start = Clock::now();
    std::string err;
    ASSERT_EQ(Spawn(import, tmpdir.string(), std::nullopt, &err), 0) << err;
    auto duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const std::map<std::string, std::string> new_state = TreeSnapshot(aircraft);
    ASSERT_NE(new_state, old_state);
    ASSERT_TRUE(fs::is_empty(tmpdir));

    std::random_device seed_source;
    unsigned seed = seed_source();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay_us(
        static_cast<long>(start_up.count()) * 3 / 4,
        std::max(static_cast<long>(duration.count()), static_cast<long>(start_up.count())));
    int kills = KillCount();
    // Where the kills cut the import, by its journal: staging, planned
    // (folders moving), committed (finishing).
    int cut[3] = {0, 0, 0};
    int ended_old = 0;
    int ended_new = 0;
    for (int kill = 0; kill < kills; ++kill) {
      lay_out();
      Spawn(import, tmpdir.string(), std::chrono::microseconds(delay_us(random)));
      if (fs::exists(aircraft / kJournal)) {
        std::string journal = ReadBytes((aircraft / kJournal).string());
        bool committed = journal.find("\ncommitted\n") != std::string::npos ||
                         journal.find("\nbackup ") != std::string::npos;
        ++cut[committed ? 2 : journal.find("\nend ") != std::string::npos ? 1 : 0];
      }
      // The next command, one that only reads, ends what the kill left.
      ASSERT_EQ(Spawn({"list", file}, tmpdir.string(), std::nullopt, &err), 0)
          << err << " after kill " << kill << " (seed " << seed << ")";
      ASSERT_EQ(err, "") << "after kill " << kill << " (seed " << seed << ")";
      std::map<std::string, std::string> now = TreeSnapshot(aircraft);
      bool is_old = now == old_state;
      bool is_new = now == new_state;
      ASSERT_TRUE(is_old || is_new) << "after kill " << kill << " (seed " << seed
                                    << "), against the old state:" << Difference(now, old_state)
                                    << "; against the new:" << Difference(now, new_state);
      ended_old += is_old;
      ended_new += is_new;
      ASSERT_TRUE(fs::is_empty(tmpdir)) << "the temporary directory was used, kill " << kill;
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_GT(ended_new, 0) << "no import ever completed: the kills came too soon";
    std::printf(
        "import kills (%s): %d kills (seed %u) within %lld us; cut while staging/planned/"
        "committed: %d/%d/%d; ended old/new: %d/%d\n",
        killed.name, kills, seed, static_cast<long long>(duration.count()), cut[0], cut[1], cut[2],
        ended_old, ended_new);
  }
}

INSTANTIATE_TEST_SUITE_P(Imports, KilledImportTest, ::testing::ValuesIn(kKilledImports),
                         [](const ::testing::TestParamInfo<KilledImport>& killed) {
                           return std::string(killed.param.test_name);
                         });

std::string Hex(uint64_t value) {
  char text[17];
  auto [end, error] = std::to_chars(text, text + 16, value, 16);
  (void)error;
  return std::string(text, end);
}

// What someone plants, or what is left beside the aircraft: the journal
// and the staging folder, whose file "precious" recovery would remove if
// it acted on the journal. `reason` is in the report; empty for a journal
// that is ours and is acted on.
struct Planted {
  const char* name;
  const char* reason;
  bool needs_root;  // gives a file to another user
  void (*plant)(const fs::path& journal, const fs::path& staging);
};

void Staging(const fs::path& staging) {
  fs::create_directory(staging);
  ::chmod(staging.c_str(), 0700);
  WriteBytes((staging / "precious").string(), "not fltsim's to remove\n");
}

void Journal(const fs::path& journal, const std::string& text, mode_t mode) {
  WriteBytes(journal.string(), text);
  ::chmod(journal.c_str(), mode);
}

const std::string kHeader = "fltsim-import 1 aircraft.cfg\n";

const Planted kPlanted[] = {
    {"another user's journal", "belongs to uid 65534", true,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, kHeader, 0600);
       (void)::chown(journal.c_str(), kOtherUser, kOtherUser);
     }},
    {"a journal others may read", "has mode 0644", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, kHeader, 0644);
     }},
    {"a symbolic link to a journal", "symbolic link", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       fs::path elsewhere = staging.parent_path().parent_path() / "journal";
       Journal(elsewhere, kHeader, 0600);
       fs::create_symlink(elsewhere, journal);
     }},
    {"a journal with a second name", "has 2 links", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, kHeader, 0600);
       fs::create_hard_link(journal, staging.parent_path().parent_path() / "second-name");
     }},
    {"text fltsim did not write", "does not read as an import journal", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, "fltsim-import 1 aircraft.cfg\nremove everything\n", 0600);
     }},
    {"a journal for another file", "names no import of aircraft.cfg", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, "fltsim-import 1 sim.cfg\n", 0600);
     }},
    {"another user's staging folder", "belongs to uid 65534", true,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       (void)::chown(staging.c_str(), kOtherUser, kOtherUser);
       Journal(journal, kHeader, 0600);
     }},
    {"a plan the file matches in neither state", "holds neither", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       std::string plan = "plan 0 1 2 0\n";
       Journal(journal, kHeader + plan + "end " + Hex(ContentDigest(plan)) + "\n", 0600);
     }},
    {"our own import, cut while staging", "", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, kHeader, 0600);
     }},
    {"our own journal, cut while it was made", "", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, kHeader.substr(0, 10), 0600);
     }},
    {"our own plan, cut before its end", "", false,
     [](const fs::path& journal, const fs::path& staging) {
       Staging(staging);
       Journal(journal, kHeader + "plan 2 1 2 0\nfolder texture.polar 1 2\nfolder tex", 0600);
     }},
};

TEST(ImportRecovery, OnlyAJournalThatIsProvablyOursIsActedOn) {
  TempDir fixtures;
  MakeRepaintFolder(fixtures.path() / "repaint");
  for (const Planted& planted : kPlanted) {
    SCOPED_TRACE(planted.name);
    if (planted.needs_root && ::geteuid() != 0) {
      std::printf("planted journals: \"%s\" skipped, not root\n", planted.name);
      continue;
    }
    TempDir dir;
    fs::path aircraft = dir.path() / "aircraft";
    fs::create_directory(aircraft);
    fs::copy(FLTSIM_EXAMPLE_AIRCRAFT, aircraft, fs::copy_options::recursive);
    std::string file = (aircraft / "aircraft.cfg").string();
    std::map<std::string, std::string> untouched = TreeSnapshot(aircraft);
    planted.plant(aircraft / kJournal, aircraft / kStaging);
    std::map<std::string, std::string> before = TreeSnapshot(aircraft);
    std::string journal = (aircraft / kJournal).generic_string();

    if (std::string(planted.reason).empty()) {
      // Ours, and cut before anything of the user's moved: undone, silently.
      CliResult listed = RunCli({"list", file});
      EXPECT_EQ(listed.status, 0) << listed.err;
      EXPECT_EQ(listed.err, "");
      EXPECT_EQ(Difference(TreeSnapshot(aircraft), untouched), "");
      continue;
    }
    // Reading commands warn and go on, with the file as it is.
    for (std::vector<std::string> reading : {std::vector<std::string>{"list", file},
                                             {"get", file, "Corvid Skylark 200 Factory", "title"},
                                             {"check", file}}) {
      CliResult read = RunCli(reading);
      EXPECT_NE(read.status, 2) << reading[0] << ": " << read.err;
      EXPECT_NE(read.out, "") << reading[0];
      EXPECT_EQ(read.err.rfind("fltsim: warning: " + file + ": ", 0), 0u) << read.err;
      EXPECT_NE(read.err.find(journal), std::string::npos) << read.err;
      EXPECT_NE(read.err.find(planted.reason), std::string::npos) << read.err;
    }
    // Writing commands fail, naming it.
    for (std::vector<std::string> writing :
         {std::vector<std::string>{"add", file, "--title", "Planted"},
          {"import", file, (fixtures.path() / "repaint").string()},
          {"import", file, (fixtures.path() / "repaint").string(), "--dry-run"}}) {
      CliResult refused = RunCli(writing);
      EXPECT_EQ(refused.status, 1) << writing[0];
      EXPECT_TRUE(IsOneLine(refused.err)) << refused.err;
      EXPECT_EQ(refused.err.rfind(file + ": ", 0), 0u) << refused.err;
      EXPECT_NE(refused.err.find(journal), std::string::npos) << refused.err;
      EXPECT_NE(refused.err.find(planted.reason), std::string::npos) << refused.err;
    }
    EXPECT_EQ(Difference(TreeSnapshot(aircraft), before), "");
  }
}

}  // namespace
}  // namespace fltsim::testing
