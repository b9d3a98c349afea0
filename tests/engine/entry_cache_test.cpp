// Filling the cache with a whole file's entries gives std::string's title
// order, whatever the titles share or hold, and keeps the first of a title
// (or the entry cached already).
#include "entries/entry_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace fltsim {
namespace {

CachedEntry EntryTitled(const std::string& title, const std::string& sim) {
  FltSimEntry entry;
  entry.title = title;
  entry.sim = sim;
  return CachedEntry(entry);
}

// Loads `titles` in order and checks the cache against a map filled one
// title at a time: the same titles, in the same order, the first of each.
void ExpectOrderAndFirstKept(const std::vector<std::string>& titles) {
  std::map<std::string, std::string> expected;
  std::vector<CachedEntry> entries;
  for (size_t i = 0; i < titles.size(); ++i) {
    expected.try_emplace(titles[i], std::to_string(i));
    entries.push_back(EntryTitled(titles[i], std::to_string(i)));
  }
  // Into an empty cache, and into one that holds every other title already,
  // which keeps its entry.
  std::map<std::string, std::string> expected_merged = expected;
  FltSimEntryCache filled;
  bool every_other = false;
  for (auto& [title, sim] : expected_merged) {
    if ((every_other = !every_other)) continue;
    sim = "cached";
    filled.put(EntryTitled(title, sim));
  }
  filled.put(EntryTitled("~only cached", "cached"));
  expected_merged["~only cached"] = "cached";
  auto check = [&entries](FltSimEntryCache cache, const std::map<std::string, std::string>& want) {
    cache.insertAllIfAbsent(entries);
    ASSERT_EQ(cache.size(), want.size());
    auto next = want.begin();
    for (const CachedEntry& cached : cache) {
      EXPECT_EQ(cached.title(), next->first);
      EXPECT_EQ(cached.entry().sim, next->second) << testing::PrintToString(next->first);
      ++next;
    }
  };
  check(FltSimEntryCache(), expected);
  check(std::move(filled), expected_merged);
}

TEST(EntryCacheTest, TitlesThatShareTheirStartKeepStringOrder) {
  using namespace std::string_literals;
  ExpectOrderAndFirstKept({
      "Bench Traffic 10",
      "Bench Traffic 2",
      "Bench Traffic 1",
      "Bench Traffic 10",
      "Bench Traffic ",  // the shared prefix itself
      "Bench Traffic 1\0"s,
      "Bench Traffic 1\0\0"s,  // NUL bytes after a prefix
      "Bench Traffic \xFF",
      "Bench Traffic \x80",  // bytes compare unsigned
      "Bench Traffic 123456789a",
      "Bench Traffic 123456789b",  // differ past eight bytes
      "Bench Traffic 12345678",
      "Bench Traffic 2",
  });
  ExpectOrderAndFirstKept({"b", "a", "", "a", "ab", ""});
  ExpectOrderAndFirstKept({});
  // In order after the first, as a file this library wrote: the first goes
  // to the middle, the end or the start, and is kept over a later twin.
  for (const std::vector<std::string>& titles : std::vector<std::vector<std::string>>{
           {"m", "a", "b", "m", "z"}, {"z", "a", "b"}, {"a", "b", "c"}, {"", ""}, {"q"}}) {
    ExpectOrderAndFirstKept(titles);
  }
}

TEST(EntryCacheTest, RandomTitlesKeepStringOrder) {
  // Few byte values, a common start and lengths around the eight bytes
  // compared at once: ties, prefixes and NUL bytes all come up.
  std::mt19937 random(1222);
  const std::string bytes("\0\x01 9aZ\x7F\x80\xFF", 9);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> titles;
    std::string shared(random() % 12, 'P');
    for (int i = 0; i < 60; ++i) {
      std::string title = shared;
      for (size_t n = random() % 12; n > 0; --n) title += bytes[random() % bytes.size()];
      titles.push_back(title);
    }
    ExpectOrderAndFirstKept(titles);
  }
}

}  // namespace
}  // namespace fltsim
