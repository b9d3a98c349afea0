/*
 * Folds each name before comparing it, so that entries, side files and the names left out at the
 * top match whatever their ASCII case.
 */
#include "package/layout_entry.h"

#include "ini/line_rules.h"

namespace fltsim::package {

std::string LayoutKey(std::string_view path) { return ini::FoldName(path); }

bool IsSideFileName(std::string_view name) {
  std::string folded = ini::FoldName(name);
  if (folded.starts_with(".") && folded.find(".fltsim-") != std::string::npos) return true;
  // "a.cfg.bak.2" matches, "a.bakery" does not.
  return folded.ends_with(".bak") || folded.find(".bak.") != std::string::npos;
}

bool IsTopExclusion(std::string_view name) {
  std::string folded = ini::FoldName(name);
  return folded == kLayoutName || folded == kManifestName || folded == "_cvt_";
}

}  // namespace fltsim::package
