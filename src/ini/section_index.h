// SectionIndex: finds the first live section of a name without walking the
// file.
//
// Sections are numbered in file order. Those of one name (ASCII case
// ignored) form a chain in that order, and a hash table of open addressing
// maps each name to its chain, which knows its first live section and its
// last section. Only the first live section of a name is ever removed, so
// the next one in its chain becomes the first. Nothing is allocated per
// section beyond a slot in three arrays: indexing thousands of sections
// costs no allocation per section, and dropping the index no free.
//
// The index keeps no names: `name_of(section)` gives one when a lookup must
// compare it.
#ifndef FLTSIM_INI_SECTION_INDEX_H
#define FLTSIM_INI_SECTION_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ini/line_rules.h"

namespace fltsim::ini {

class SectionIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The first live section named `name`, or kNone.
  template <typename NameOf>
  size_t First(std::string_view name, const NameOf& name_of) const {
    size_t chain = FindChain(name, FoldedNameHash(name), name_of);
    return chain == kNone ? kNone : FromId(chains_[chain].first);
  }

  // Whether `section`, indexed into chain `chain` (what Add returned), is
  // the first live section of its name: no lookup by name.
  bool IsFirst(size_t section, size_t chain) const { return chains_[chain].first == ToId(section); }

  // Room for `sections` sections (a bound, not a promise).
  void Reserve(size_t sections) {
    next_.reserve(sections);
    chains_.reserve(sections);
    size_t slots = 16;
    while (slots < 2 * sections) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
  }

  // Section `section`, which follows every section indexed so far, is named
  // `name`. Returns the chain of that name.
  template <typename NameOf>
  size_t Add(size_t section, std::string_view name, const NameOf& name_of) {
    if (next_.size() <= section) next_.resize(section + 1, kNoId);
    size_t hash = FoldedNameHash(name);
    size_t chain = FindChain(name, hash, name_of);
    if (chain != kNone) {
      Chain& c = chains_[chain];
      next_[c.last] = ToId(section);
      c.last = ToId(section);
      if (c.first == kNoId) c.first = ToId(section);
      return chain;
    }
    // At most half full after any insertion.
    if ((chains_.size() + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    chains_.push_back(Chain{ToId(section), ToId(section), hash});
    Place(chains_.size() - 1);
    return chains_.size() - 1;
  }

  // Marks the first live section named `name` as gone and returns it when
  // `should_remove(section)` holds for it (one lookup where asking First
  // and then removing takes two); else returns kNone.
  template <typename NameOf, typename Predicate = bool (*)(size_t)>
  size_t RemoveFirst(
      std::string_view name, const NameOf& name_of,
      const Predicate& should_remove = [](size_t) { return true; }) {
    size_t chain = FindChain(name, FoldedNameHash(name), name_of);
    if (chain == kNone || chains_[chain].first == kNoId) return kNone;
    Chain& c = chains_[chain];
    size_t removed = c.first;
    if (!should_remove(removed)) return kNone;
    c.first = next_[removed];
    return removed;
  }

 private:
  // Section numbers in 32 bits: a file of four billion sections would not
  // fit in memory first.
  static constexpr uint32_t kNoId = UINT32_MAX;
  static uint32_t ToId(size_t section) { return static_cast<uint32_t>(section); }
  static size_t FromId(uint32_t id) { return id == kNoId ? kNone : id; }

  struct Chain {
    uint32_t first;  // the first live section, or kNoId
    uint32_t last;   // the last section, live or not: any one gives the name
    size_t hash;
  };

  template <typename NameOf>
  size_t FindChain(std::string_view name, size_t hash, const NameOf& name_of) const {
    if (slots_.empty()) return kNone;
    size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      uint32_t entry = slots_[slot];
      if (entry == 0) return kNone;
      const Chain& c = chains_[entry - 1];
      if (c.hash == hash && NamesEqual(name_of(c.last), name)) return entry - 1;
    }
  }

  // Puts chain `chain` in the first free slot of its probe sequence.
  void Place(size_t chain) {
    size_t mask = slots_.size() - 1;
    size_t slot = chains_[chain].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(chain + 1);
  }

  void Rehash(size_t slots) {
    slots_.assign(slots, 0);
    for (size_t chain = 0; chain < chains_.size(); ++chain) Place(chain);
  }

  std::vector<uint32_t> slots_;  // chain + 1, or 0 for a free slot
  std::vector<Chain> chains_;
  std::vector<uint32_t> next_;  // per section: the next section of its name
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_SECTION_INDEX_H
