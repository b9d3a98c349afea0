// A variation section's format: its name, [fltsim.N]; the 24 keys that
// FltSimEntry holds, in record order; the comment lines of a written
// section and the default marker. CachedEntry lays a section out.
#ifndef FLTSIM_ENTRIES_ENTRY_FIELDS_H
#define FLTSIM_ENTRIES_ENTRY_FIELDS_H

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fltsim.h"

namespace fltsim {

// N when `name` is "fltsim.N" (ASCII case ignored) with N written as "%d"
// writes a non-negative int: decimal digits, no sign, no leading zero.
std::optional<int> ParseVariationNumber(std::string_view name);
// "fltsim.N".
std::string VariationSectionName(int number);

struct EntryField {
  const char* key;                   // the key in the file, as written
  std::string FltSimEntry::*member;  // where the record keeps it
  const char* default_when_read;     // the value read for a missing or empty key
};

inline constexpr std::array<EntryField, 24> kEntryFields = {{
    {"title", &FltSimEntry::title, ""},
    {"sim", &FltSimEntry::sim, ""},
    {"model", &FltSimEntry::model, " "},
    {"panel", &FltSimEntry::panel, " "},
    {"sound", &FltSimEntry::sound, " "},
    {"texture", &FltSimEntry::texture, ""},
    {"kb_checklists", &FltSimEntry::kb_checklists, ""},
    {"kb_reference", &FltSimEntry::kb_reference, ""},
    {"atc_model", &FltSimEntry::atc_model, ""},
    {"atc_id", &FltSimEntry::atc_id, ""},
    {"atc_airline", &FltSimEntry::atc_airline, ""},
    {"atc_flight_number", &FltSimEntry::atc_flight_number, ""},
    {"atc_type", &FltSimEntry::atc_type, ""},
    {"ui_manufacturer", &FltSimEntry::ui_manufacturer, ""},
    {"ui_type", &FltSimEntry::ui_type, ""},
    {"ui_variation", &FltSimEntry::ui_variation, ""},
    {"ui_typerole", &FltSimEntry::ui_typerole, ""},
    {"ui_createdby", &FltSimEntry::ui_createdby, ""},
    {"atc_parking_types", &FltSimEntry::atc_parking_types, ""},
    {"description", &FltSimEntry::description, ""},
    {"engine_variant", &FltSimEntry::engine_variant, ""},
    {"system_variant", &FltSimEntry::system_variant, ""},
    {"selcal_id", &FltSimEntry::selcal_id, ""},
    {"version", &FltSimEntry::version, "1"},
}};

// The keys as views, in the same order: the loops that compare or append
// them once per line need no strlen.
inline constexpr std::array<std::string_view, kEntryFields.size()> kEntryKeys = [] {
  std::array<std::string_view, kEntryFields.size()> keys{};
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = kEntryFields[i].key;
  return keys;
}();

// The defaults as views, in the same order: loading takes one for every
// empty or missing value of every variation.
inline constexpr std::array<std::string_view, kEntryFields.size()> kEntryDefaults = [] {
  std::array<std::string_view, kEntryFields.size()> defaults{};
  for (size_t i = 0; i < defaults.size(); ++i) defaults[i] = kEntryFields[i].default_when_read;
  return defaults;
}();

// The position of a field in the table.
constexpr size_t EntryFieldIndex(std::string FltSimEntry::*member) {
  for (size_t i = 0; i < kEntryFields.size(); ++i) {
    if (kEntryFields[i].member == member) return i;
  }
  return kEntryFields.size();
}

// The record index of the field whose key is `key` (ASCII case ignored, as
// the file's own lookups do), or -1 for any other key.
int EntryFieldIndex(std::string_view key);

inline constexpr std::string_view kAddedVariablesBegin = "// Korven Added Variables";
inline constexpr std::string_view kAddedVariablesEnd = "// END Korven Added Variables";
inline constexpr std::string_view kDefaultVariationMarker = "KORVEN";

// True when ui_variation, with ASCII a-z upper-cased, is exactly the marker.
bool IsDefaultVariation(const FltSimEntry& entry);
bool IsDefaultVariationValue(std::string_view ui_variation);

// True for either comment line of the layout (blanks around it ignored).
bool IsLayoutCommentLine(std::string_view line);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_FIELDS_H
