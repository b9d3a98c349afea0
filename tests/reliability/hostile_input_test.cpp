// Files no installer should meet, through the exports: things that are not
// regular files, paths at the system's limits, and text that bends the INI
// format. Each gets a clear failure result, or a correct edit that keeps
// every byte it should; none crashes or hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fltsim.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

// Passed to every add in both tests and looked for afterwards. It must match no title in the
// table, or the check that the delete removed it would find the other one.
constexpr char kNewTitle[] = "Hostile Input Livery";

// Most cases put this after their own odd text, so that text is what the "before the variations"
// checks compare. The title Alpha and the texture A are the ones the delete and replace calls
// name.
const std::string kVariations =
    "[fltsim.0]\ntitle=Alpha\nsim=Plane\ntexture=A\n\n[fltsim.1]\ntitle=Bravo\nsim=Plane\ntexture="
    "B\n";

// Picks the branch each test takes. Both test for the two refusals first and treat whatever is
// left as editable, so a new value here would run the edit checks until it got a branch of its
// own.
enum class Expect {
  kRefused,         // every export fails and the path stays as it was
  kRewriteRefused,  // loading works; what rewrites the variations fails and changes nothing
  kEdited,          // adding and deleting a variation work and keep the rest
};

// One row of the table. `make` runs once per test in a fresh directory, so it may leave links and
// odd permissions behind. `after_add` is called by the export test alone, and only for kEdited
// rows.
struct HostileCase {
  const char* name;
  Expect expect;
  // Creates the input in `dir` and returns the path to pass.
  std::function<std::string(const TempDir& dir)> make;
  // What else must hold once a variation was added; may be empty.
  std::function<void(const TempDir& dir, const std::string& path)> after_add = {};
};

// GoogleTest finds this by argument-dependent lookup and uses it when it shows the parameter.
// Without it the struct would be printed as raw bytes.
void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

std::string Regular(const TempDir& dir, const std::string& bytes) {
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, bytes);
  return path;
}

// A path of `length` bytes, through directories of the longest names allowed.
std::string LongPath(const TempDir& dir, size_t length, const std::string& contents) {
  // `path` is only text here, built up to be returned. Each system call after the first gets one
  // name relative to `parent`, because a call given the whole path would fail once it passes
  // PATH_MAX.
  std::string path = dir.path().string();
  int parent = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  while (length > path.size() + NAME_MAX + 1 + 20) {
    std::string name(NAME_MAX, 'd');
    EXPECT_EQ(::mkdirat(parent, name.c_str(), 0755), 0);
    int child = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(parent);
    // The old parent is closed before the child takes its place, so however deep the tree goes,
    // one directory descriptor is open between rounds.
    parent = child;
    path += "/" + name;
  }
  // The 1 taken off is the slash that joins directory and file, which makes the result exactly
  // `length` bytes. With a 4000-byte directory and a length of 4095, the name gets 94 letters:
  // 4000 + 1 + 94 = 4095.
  std::string file(length - path.size() - 1, 'f');
  int fd = ::openat(parent, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0) << "cannot create the file of a " << length << "-byte path";
  if (fd >= 0) {
    EXPECT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    ::close(fd);
  }
  ::close(parent);
  return path + "/" + file;
}

// Bytes as the file holds them, read through its directory so that paths
// over PATH_MAX can be read too; "" when unreadable.
std::string BytesAt(const std::string& path) {
  // O_NONBLOCK matters for the FIFO case: a plain read-only open would wait for a writer that
  // never comes. The type check below then turns the FIFO away.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "";
  struct stat status {};
  std::string bytes;
  // Only regular files are read. /dev/zero and /dev/urandom never reach an end, so reading them
  // here would hang the test itself. Directories, devices and FIFOs therefore all give "".
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    char buffer[65536];
    // Ends at the end of the file (0) or at an error (-1). After an error the bytes read so far
    // are returned.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The two limits count differently. PATH_MAX includes the closing NUL, so the longest usable path
// has PATH_MAX - 1 bytes. NAME_MAX does not, so a name of NAME_MAX bytes is allowed and one byte
// more is not.
const HostileCase kCases[] = {
    {"directory", Expect::kRefused,
     [](const TempDir& dir) {
       std::string path = dir.File("aircraft.cfg");
       ::mkdir(path.c_str(), 0755);
       return path;
     }},
    {"FIFO", Expect::kRefused,
     [](const TempDir& dir) {
       std::string path = dir.File("aircraft.cfg");
       ::mkfifo(path.c_str(), 0644);
       return path;
     }},
    {"/dev/zero", Expect::kRefused, [](const TempDir&) { return std::string("/dev/zero"); }},
    {"/dev/null", Expect::kRefused, [](const TempDir&) { return std::string("/dev/null"); }},
    {"/dev/full", Expect::kRefused, [](const TempDir&) { return std::string("/dev/full"); }},
    {"/dev/urandom", Expect::kRefused, [](const TempDir&) { return std::string("/dev/urandom"); }},
    {"dangling symbolic link", Expect::kRefused,
     [](const TempDir& dir) {
       // The link's target is never created. A call that opened the path with permission to create
       // would make nothing.cfg appear through the link.
       std::string path = dir.File("aircraft.cfg");
       ::symlink(dir.File("nothing.cfg").c_str(), path.c_str());
       return path;
     }},
    {"looping symbolic link", Expect::kRefused,
     [](const TempDir& dir) {
       // The two links name each other, so resolving either one never arrives at a file and the
       // system reports an error.
       std::string path = dir.File("aircraft.cfg");
       ::symlink(dir.File("loop.cfg").c_str(), path.c_str());
       ::symlink(path.c_str(), dir.File("loop.cfg").c_str());
       return path;
     }},
    {"missing file", Expect::kRefused, [](const TempDir& dir) { return dir.File("aircraft.cfg"); }},
    {"path over PATH_MAX", Expect::kRefused,
     [](const TempDir& dir) { return LongPath(dir, PATH_MAX + 20, kVariations); }},
    {"name over NAME_MAX", Expect::kRefused,
     [](const TempDir& dir) { return dir.File(std::string(NAME_MAX + 1, 'n')); }},
    {"name at NAME_MAX", Expect::kEdited,
     [](const TempDir& dir) {
       // A helper file named after this one, in the way .aircraft.cfg.fltsim-tmp is named after
       // aircraft.cfg, would go over the limit. The edit must succeed all the same.
       std::string path = dir.File(std::string(NAME_MAX, 'n'));
       WriteBytes(path, kVariations);
       return path;
     }},
    {"path at PATH_MAX", Expect::kEdited,
     [](const TempDir& dir) { return LongPath(dir, PATH_MAX - 1, kVariations); }},
    {"symbolic link to a file", Expect::kEdited,
     [](const TempDir& dir) {
       WriteBytes(dir.File("target.cfg"), kVariations);
       // The link holds a relative target, which the system resolves from the directory the link
       // stands in, not from the working directory.
       std::string path = dir.File("aircraft.cfg");
       ::symlink("target.cfg", path.c_str());
       return path;
     },
     [](const TempDir& dir, const std::string& path) {
       struct stat status {};
       // lstat describes the link itself. stat would follow it and report the regular file behind
       // it, so the check below could not tell the two apart.
       ASSERT_EQ(::lstat(path.c_str(), &status), 0);
       EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a file";
       EXPECT_EQ(ReadBytes(dir.File("target.cfg")), ReadBytes(path));
     }},
    {"several hard links", Expect::kEdited,
     [](const TempDir& dir) {
       // Three names share one inode. A save that renamed a new file over aircraft.cfg would leave
       // the other two names on the old bytes, which the comparisons after the add would show.
       std::string path = Regular(dir, kVariations);
       ::link(path.c_str(), dir.File("second.cfg").c_str());
       ::link(path.c_str(), dir.File("third.cfg").c_str());
       return path;
     },
     [](const TempDir& dir, const std::string& path) {
       EXPECT_EQ(ReadBytes(dir.File("second.cfg")), ReadBytes(path));
       EXPECT_EQ(ReadBytes(dir.File("third.cfg")), ReadBytes(path));
     }},
    // Root writes regardless of permissions; then what can be checked is
    // that only the owner's write bit was added.
    {"read-only file in a read-only directory", Expect::kEdited,
     [](const TempDir& dir) {
       std::string sub = dir.File("readonly");
       ::mkdir(sub.c_str(), 0755);
       // The file is written before the modes are taken away. Once the directory is 0555, an
       // ordinary user can no longer create anything in it.
       std::string path = sub + "/aircraft.cfg";
       WriteBytes(path, kVariations);
       ::chmod(path.c_str(), 0444);
       ::chmod(sub.c_str(), 0555);
       return path;
     },
     [](const TempDir& dir, const std::string& path) {
       struct stat status {};
       ASSERT_EQ(::stat(path.c_str(), &status), 0);
       // 0444 plus the owner's write bit 0200 is 0644. The mask 07777 also takes in the set-ID and
       // sticky bits, so one of those turning up would fail too.
       EXPECT_EQ(status.st_mode & 07777, 0644u);
       // The test body looks for leftovers in the temporary directory's own path. This file lives
       // one level down, so its directory is named here.
       EXPECT_TRUE(TemporaryFilesIn(dir.File("readonly")).empty());
     }},
    {"empty file", Expect::kEdited, [](const TempDir& dir) { return Regular(dir, ""); }},
    {"only NUL bytes", Expect::kEdited,
     [](const TempDir& dir) { return Regular(dir, std::string(4096, '\0')); }},
    {"binary file", Expect::kEdited,
     [](const TempDir& dir) {
       // The standard fixes the output of mt19937 for a given seed, so every run tests the same
       // 65536 bytes and a failure can be repeated. The cast keeps the low eight bits of each
       // number.
       std::mt19937 random(7);
       std::string bytes;
       for (int i = 0; i < 65536; ++i) bytes += static_cast<char>(random());
       return Regular(dir, bytes);
     }},
    {"50 MB file", Expect::kEdited,
     [](const TempDir& dir) {
       std::string bytes = "[general]\n";
       // The loop adds whole lines until the size reaches 50 MiB, so it ends less than one line
       // beyond. The variations come last, behind all of it.
       std::string line =
           "; a comment line of a very large file, kept byte for byte ................\n";
       while (bytes.size() < 50u * 1024 * 1024) bytes += line;
       return Regular(dir, bytes + kVariations);
     }},
    {"one line of 10 MB", Expect::kEdited,
     [](const TempDir& dir) {
       return Regular(dir, "[general]\ndescription=" + std::string(10u * 1024 * 1024, 'x') + "\n" +
                               kVariations);
     }},
    {"no final newline", Expect::kEdited,
     [](const TempDir& dir) {
       // Drops the last byte, so the text ends in "texture=B" with no line break. A section header
       // put straight after it would become part of that value.
       return Regular(dir, kVariations.substr(0, kVariations.size() - 1));
     }},
    {"UTF-8 byte-order mark", Expect::kEdited,
     [](const TempDir& dir) {
       return Regular(dir, "\xEF\xBB\xBF[general]\nname=\xC3\xA9t\xC3\xA9\n\n" + kVariations);
     }},
    {"CR-only line endings", Expect::kEdited,
     [](const TempDir& dir) {
       std::string bytes = "[general]\nname=cr\n\n" + kVariations;
       // No LF is left anywhere, so a reader that splits lines at LF alone would see the whole
       // file as one line.
       for (char& c : bytes) c = c == '\n' ? '\r' : c;
       return Regular(dir, bytes);
     }},
    {"duplicate keys", Expect::kEdited,
     [](const TempDir& dir) {
       // A key repeated inside one section does not stop an edit, unlike a variation section that
       // appears twice.
       return Regular(
           dir,
           "[general]\nname=one\nname=two\n\n[fltsim.0]\ntitle=Alpha\ntitle=Again\nsim=Plane\n");
     }},
    {"duplicate sections", Expect::kEdited,
     [](const TempDir& dir) {
       return Regular(dir, "[general]\nname=one\n\n[general]\nname=two\n\n" + kVariations);
     }},
    // Only the first of two [fltsim.1] is loaded; rewriting would lose the other.
    {"duplicate variation sections", Expect::kRewriteRefused,
     [](const TempDir& dir) {
       return Regular(dir, kVariations + "\n[fltsim.1]\ntitle=Charlie\nsim=Plane\ntexture=C\n");
     }},
    {"duplicate variation sections in other case", Expect::kRewriteRefused,
     [](const TempDir& dir) {
       // Differs from the row before only in the case of the header. Section names match
       // regardless of case, so this counts as the same duplicate.
       return Regular(dir, kVariations + "\n[FLTSIM.1]\ntitle=Charlie\nsim=Plane\ntexture=C\n");
     }},
    {"header without ]", Expect::kEdited,
     [](const TempDir& dir) { return Regular(dir, "[general\nname=open\n\n" + kVariations); }},
    {"text before the first header", Expect::kEdited,
     [](const TempDir& dir) {
       return Regular(dir, "stray text\nkey=value without section\n\n" + kVariations);
     }},
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, FailsClearlyOrEditsCorrectly) {
  const HostileCase& hostile = GetParam();
  TempDir dir;
  std::string path = hostile.make(dir);
  std::string before = BytesAt(path);
  // With no bytes to read, TitlesIn is not called, which keeps this process from parsing a device
  // or FIFO outside a child. The empty file also gets an empty list, so no old titles are looked
  // for later.
  std::vector<std::string> titles_before =
      before.empty() ? std::vector<std::string>{} : TitlesIn(path);
  const char* p = path.c_str();

  // Each call in a child of its own: a crash or a hang shows as that call.
  if (hostile.expect == Expect::kRefused) {
    // Each of these calls reports failure as 0, so one expected value serves the whole group.
    EXPECT_EQ(RunInChild([&] { return ::LoadAllFltSimEntries(p); }), 0);
    EXPECT_EQ(RunInChild([&] { return AddTitle(path, kNewTitle); }), 0);
    EXPECT_EQ(RunInChild([&] { return ::DeleteFltSimEntry(p, "Alpha"); }), 0);
    EXPECT_EQ(RunInChild([&] { return ::DeleteAllFltSimEntries(p); }), 0);
    EXPECT_EQ(RunInChild([&] { return ::SaveAllFltSimEntries(p); }), 0);
    EXPECT_EQ(RunInChild([&] { return ::ReplaceIniItem(p, "fltsim.0", "texture", "A", "Z"); }), 0);
    EXPECT_EQ(
        RunInChild([&] { return ::ReplaceIniItemInAllSections(p, "fltsim", "texture", "A", "Z"); }),
        0);
    // For these rows `before` is "", so this fails if a call put a regular file with contents at
    // the path, for instance through the dangling link.
    EXPECT_EQ(BytesAt(path), before);
    EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
    return;
  }

  if (hostile.expect == Expect::kRewriteRefused) {
    // One fewer than the titles in the text: Alpha, Bravo and Charlie make three, but Bravo and
    // Charlie share a section name, so two entries load.
    EXPECT_EQ(RunInChild([&] { return ::LoadAllFltSimEntries(p); }),
              static_cast<int>(titles_before.size()) - 1);
    EXPECT_EQ(RunInChild([&] { return AddTitle(path, kNewTitle); }), 0);
    EXPECT_EQ(RunInChild([&] { return ::DeleteFltSimEntry(p, "Alpha"); }), 0);
    EXPECT_EQ(RunInChild([&] { return ::DeleteAllFltSimEntries(p); }), 0);
    EXPECT_EQ(BytesAt(path), before);
    EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
    return;
  }

  // An ASSERT, since everything below examines the result of this add.
  ASSERT_EQ(RunInChild([&] { return AddTitle(path, kNewTitle); }), 1);
  std::string added = BytesAt(path);
  // Compares only as many bytes as the old leading text had, so text added after it, such as a
  // line break before the new section, is allowed. A shorter or altered beginning fails. For the
  // empty file the compared length is 0.
  EXPECT_EQ(TextBeforeVariations(added).substr(0, TextBeforeVariations(before).size()),
            TextBeforeVariations(before))
      << "bytes before the variations changed";
  std::vector<std::string> titles = TitlesIn(path);
  // Looks for each old title anywhere in the list, so the order of the variations may change but
  // none may disappear.
  for (const std::string& title : titles_before) {
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << "lost " << title;
  }
  EXPECT_NE(std::find(titles.begin(), titles.end(), kNewTitle), titles.end());
  if (hostile.after_add) hostile.after_add(dir, path);

  // The add ran in a different child, so nothing but the file carries over and the delete has to
  // find the new title there.
  ASSERT_EQ(RunInChild([&] { return ::DeleteFltSimEntry(p, kNewTitle); }), 1);
  titles = TitlesIn(path);
  EXPECT_EQ(std::find(titles.begin(), titles.end(), kNewTitle), titles.end());
  EXPECT_EQ(TextBeforeVariations(BytesAt(path)).substr(0, TextBeforeVariations(before).size()),
            TextBeforeVariations(before));
  EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
}

#ifdef FLTSIM_CLI
// The same inputs through the command line: a refused file fails with exit
// status 1 (refused) or 3 (cannot be read) and stays as it was; an editable
// one is edited; nothing crashes (a signal) or hangs.
TEST_P(HostileInputTest, CommandLineFailsClearlyOrEditsCorrectly) {
  const HostileCase& hostile = GetParam();
  TempDir dir;
  std::string path = hostile.make(dir);
  std::string before = BytesAt(path);
  auto run = [&](std::vector<std::string> arguments) {
    return RunProgram(FLTSIM_CLI, arguments, 120);
  };

  auto refused = [](int status) { return status == 1 || status == 3; };
  // The table does not say which files pass a check, so success and both failure statuses are
  // accepted. `before` was read earlier, so the byte comparisons in the branches below also catch
  // a check that changes the file.
  int check = run({"check", path});
  EXPECT_TRUE(check == 0 || refused(check)) << "check: " << check;
  if (hostile.expect == Expect::kRefused) {
    EXPECT_PRED1(refused, run({"list", path}));
    EXPECT_PRED1(refused, run({"add", path, "--title", kNewTitle}));
    EXPECT_PRED1(refused, run({"delete", path, "Alpha"}));
    EXPECT_PRED1(refused, run({"replace-all", path, "fltsim", "texture", "A", "Z"}));
    EXPECT_EQ(BytesAt(path), before);
  } else if (hostile.expect == Expect::kRewriteRefused) {
    EXPECT_EQ(run({"list", path}), 0);
    // Exactly 1 here, not either failure status: the file can be read, as the list above shows,
    // and it is the rewrite that is refused.
    EXPECT_EQ(run({"add", path, "--title", kNewTitle}), 1);
    EXPECT_EQ(run({"delete", path, "Alpha"}), 1);
    EXPECT_EQ(BytesAt(path), before);
  } else {
    EXPECT_EQ(run({"list", path}), 0);
    // Runs before the real add, while the file should still equal `before`. It must report success
    // without writing.
    EXPECT_EQ(run({"add", path, "--title", kNewTitle, "--dry-run"}), 0);
    EXPECT_EQ(BytesAt(path), before) << "a dry run changed the file";
    ASSERT_EQ(run({"add", path, "--title", kNewTitle}), 0);
    std::vector<std::string> titles = TitlesIn(path);
    EXPECT_NE(std::find(titles.begin(), titles.end(), kNewTitle), titles.end());
    ASSERT_EQ(run({"delete", path, kNewTitle}), 0);
    EXPECT_EQ(TextBeforeVariations(BytesAt(path)).substr(0, TextBeforeVariations(before).size()),
              TextBeforeVariations(before));
  }
  EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
}
#endif

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& param_info) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "/dev/zero" becomes "_dev_zero". Two rows whose names
                           // differ only in punctuation would collide, and duplicate names are
                           // rejected.
                           for (const char* c = param_info.param.name; *c != '\0'; ++c) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace fltsim::testing
