#include "archive_limits.h"

namespace fltsim::cli {
namespace {

std::string Subject(const std::string& name) {
  return name.empty() ? "it" : "the entry \"" + name + "\"";
}

}  // namespace

std::string SizePastLimits(const std::string& name, uint64_t unpacked) {
  if (name.empty() && unpacked > kMaxArchiveBytes) {
    return "it unpacks to more than " + std::to_string(kMaxArchiveBytes >> 30) + " GiB";
  }
  if (!name.empty() && unpacked > kMaxEntryBytes) {
    return Subject(name) + " unpacks to more than " + std::to_string(kMaxEntryBytes >> 20) + " MiB";
  }
  return "";
}

std::string PackingPastLimits(const std::string& name, uint64_t unpacked, uint64_t packed) {
  // unpacked > kMaxPacking * packed, without the product: packed is at most
  // an archive's size, but an overflow is never worth the risk.
  if (unpacked <= kPackingCheckedFrom || (unpacked - 1) / kMaxPacking < packed) return "";
  return Subject(name) + " is packed " + std::to_string(unpacked / (packed == 0 ? 1 : packed)) +
         ":1" + (name.empty() ? " in all" : "") + ", tighter than the " +
         std::to_string(kMaxPacking) + ":1 a repaint may be";
}

}  // namespace fltsim::cli
