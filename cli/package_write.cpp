#include "package_write.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core_api/packages.h"
#include "exit_codes.h"

namespace fltsim::cli {
namespace {

std::string Shown(const std::filesystem::path& path) { return PathText(path); }

// `text` as one shell word, for a command a message suggests.
std::string ShellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789._/-+:,@") == std::string::npos) {
    return text;
  }
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string LayoutFix(const std::filesystem::path& root) {
  return "fltsim layout " + ShellWord(Shown(root));
}

int FinishPackageWrite(const std::string& path, PackageWriteWatch& watch) {
  // The edited file's entry is the core's; a failure there is taken first,
  // and what fails it (layout.json as it is) would fail the rest too.
  Status updated = profile::TakePackageFailure();
  LayoutChanges changes;
  if (updated.ok() && watch.in_package()) updated = watch.Finish(&changes);
  if (updated.ok()) return kExitOk;
  std::string fix = watch.in_package() ? " (" + LayoutFix(watch.root()) + " rebuilds it)" : "";
  return ReportFailure(
      path, "changed, but the package's layout.json was not updated: " + updated.message() + fix);
}

void PrintPackageDryRun(const std::string& path, uint64_t new_size) {
  std::optional<std::filesystem::path> root = FindPackageRoot(TextPath(path));
  if (!root) return;
  std::error_code error;
  std::filesystem::path file = std::filesystem::absolute(TextPath(path), error).lexically_normal();
  std::filesystem::path top = std::filesystem::absolute(*root, error).lexically_normal();
  if (!top.has_filename()) top = top.parent_path();
  std::string relative = Utf8Of(file.lexically_relative(top));
  auto now = std::chrono::system_clock::now().time_since_epoch();
  LayoutEntry entry{relative, new_size,
                    FileTimeOf(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())};
  std::map<std::string, LayoutEntry> on_disk{{LayoutKey(relative), entry}};
  LayoutChanges changes;
  std::string layout = Shown(*root / "layout.json");
  Status would = UpdateLayout(*root, on_disk, {LayoutKey(relative)}, true, &changes);
  std::string out;
  if (!would.ok()) {
    out = "would not update " + layout + ": " + would.message() + "\n";
  } else {
    for (const std::string& line : changes.lines)
      out += "would update " + layout + ": " + line + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace fltsim::cli
