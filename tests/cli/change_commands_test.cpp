// add, delete, replace and replace-all, with --dry-run and --backup, on the
// example and on every corpus file.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

// What a changing command needs to know of the file it runs on.
struct FileFacts {
  std::string first_title;    // in title order
  std::string first_section;  // of that title
  std::string first_texture;
};

FileFacts ReadFacts(const std::string& file) {
  Json json = ParsedOutput(RunCli({"list", file, "--json"}));
  const Json& first = json["variations"][0];
  return {first["title"].text, first["section"].text, first["texture"].text};
}

struct ChangeCase {
  const char* name;
  bool rewrites_variations;  // refused, then, on a file whose variations share a title
  std::function<std::vector<std::string>(const std::string& file, const FileFacts&)> arguments;
};

const std::vector<ChangeCase>& ChangeCases() {
  static const std::vector<ChangeCase> cases = {
      {"add", true, [](const std::string& file, const FileFacts&) {
         return std::vector<std::string>{"add", file, "--title", "Zz new livery", "--texture",
                                         "zz", "--ui_variation", "Zz"};
       }},
      {"add --from", true, [](const std::string& file, const FileFacts& facts) {
         return std::vector<std::string>{"add", file, "--title", "Aa copy", "--from",
                                         facts.first_title, "--atc_id", "N1"};
       }},
      {"delete", true, [](const std::string& file, const FileFacts& facts) {
         return std::vector<std::string>{"delete", file, facts.first_title};
       }},
      {"replace", false, [](const std::string& file, const FileFacts& facts) {
         return std::vector<std::string>{"replace", file, facts.first_section, "title",
                                         facts.first_title.substr(0, 1), "#"};
       }},
      {"replace-all", false, [](const std::string& file, const FileFacts&) {
         return std::vector<std::string>{"replace-all", file, "fltsim", "title", "e", "E"};
       }},
  };
  return cases;
}

std::vector<std::string> With(std::vector<std::string> arguments, const std::string& option) {
  arguments.push_back(option);
  return arguments;
}

// Runs one case three ways on copies of the same file: --dry-run (which must
// change nothing and print a diff), the real run with --backup, and `patch`
// applying the diff to a third copy, which must give the real run's bytes.
void ExpectDryRunMatchesRealRun(const ChangeCase& change, const std::string& original_bytes,
                                const std::function<std::string(const TempDir&)>& make_file,
                                bool shares_titles = false) {
  SCOPED_TRACE(change.name);
  TempDir dry_dir;
  std::string dry_file = make_file(dry_dir);
  FileFacts facts = ReadFacts(dry_file);
  if (shares_titles && change.rewrites_variations) {
    for (const char* option : {"--dry-run", "--backup"}) {
      CliResult refused = RunCli(With(change.arguments(dry_file, facts), option));
      EXPECT_EQ(refused.status, 1) << option;
      EXPECT_NE(refused.err.find(dry_file + ": [fltsim.0] and [fltsim.1] share the title"),
                std::string::npos)
          << refused.err;
      EXPECT_EQ(ReadBytes(dry_file), original_bytes);
    }
    return;
  }
  std::string listing = dry_dir.Listing();
  CliResult dry = RunCli(With(change.arguments(dry_file, facts), "--dry-run"));
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(ReadBytes(dry_file), original_bytes) << "--dry-run changed the file";
  EXPECT_EQ(dry_dir.Listing(), listing) << "--dry-run left files beside the original";

  TempDir real_dir;
  std::string real_file = make_file(real_dir);
  CliResult real = RunCli(With(change.arguments(real_file, facts), "--backup"));
  ASSERT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(real.err, "");
  std::string changed = ReadBytes(real_file);
  if (changed == original_bytes) {
    EXPECT_FALSE(std::filesystem::exists(real_file + ".bak")) << "a backup of an unchanged file";
  } else {
    EXPECT_EQ(ReadBytes(real_file + ".bak"), original_bytes) << "--backup lost the old bytes";
  }
  EXPECT_EQ(dry.out.empty(), changed == original_bytes) << "a diff exactly when bytes change";

  TempDir patch_dir;
  std::string patch_file = make_file(patch_dir);
  WriteBytes(patch_dir.File("change.diff"), dry.out);
  ASSERT_EQ(RunShell("patch -s " + ShellQuote(patch_file) + " < " +
                     ShellQuote(patch_dir.File("change.diff"))),
            0)
      << "patch refused the diff (is patch installed? scripts/install-deps.sh cli):\n"
      << dry.out;
  EXPECT_EQ(ReadBytes(patch_file), changed) << "the diff does not give what the real run wrote";
}

TEST(ChangeCommands, DryRunDiffAndBackupOnTheExample) {
  std::string original = ReadBytes(std::string(FLTSIM_EXAMPLE_AIRCRAFT) + "/aircraft.cfg");
  for (const ChangeCase& change : ChangeCases()) {
    ExpectDryRunMatchesRealRun(change, original, CopyExample);
  }
}

TEST(ChangeCommands, DryRunDiffAndBackupOnEveryCorpusFile) {
  for (const std::string& name : CorpusFiles()) {
    SCOPED_TRACE(name);
    for (const ChangeCase& change : ChangeCases()) {
      ExpectDryRunMatchesRealRun(
          change, CorpusBytes(name), [&](const TempDir& dir) { return CopyCorpus(dir, name); },
          name.find("duplicate-titles") != std::string::npos);
    }
  }
}

// `add --from` reads the source variation and adds in one edit of the file:
// a writer that comes between them must not have its change undone.
TEST(ChangeCommands, ConcurrentAddsFromAnotherVariationLoseNoSuccessfulAdd) {
  TempDir dir;
  std::string file = CopyCorpus(dir, "06-crlf-1-variation-minimal.cfg");
  std::string from = ReadFacts(file).first_title;
  std::string succeeded = dir.File("succeeded.txt");
  // Six writers, each adding its titles one process at a time; a title is
  // listed once its process has exited 0.
  std::string script = "for w in 1 2 3 4 5 6; do (for c in 1 2 3 4 5 6 7 8; do "
                       "t=\"Copy $w-$c\"; " +
                       ShellQuote(std::getenv("FLTSIM_CLI")) + " add " + ShellQuote(file) +
                       " --title \"$t\" --from " + ShellQuote(from) +
                       " 2>/dev/null && echo \"$t\" >> " + ShellQuote(succeeded) +
                       "; done) & done; wait";
  ASSERT_EQ(RunShell(script), 0);
  Json listed = ParsedOutput(RunCli({"list", file, "--json"}));
  std::set<std::string> present;
  for (const Json& variation : listed["variations"].items) present.insert(variation["title"].text);
  std::istringstream lines(ReadBytes(succeeded));
  int adds = 0;
  for (std::string title; std::getline(lines, title); ++adds) {
    EXPECT_TRUE(present.count(title)) << "lost: " << title;
  }
  EXPECT_GT(adds, 0);
  EXPECT_TRUE(present.count(from));
}

}  // namespace
}  // namespace fltsim::testing
