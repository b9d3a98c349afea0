// The section index against the plain walk it replaces: after any mix of
// sections added and first sections removed, the first live section of each
// name, with ASCII case ignored, is the one a walk of the file finds.
#include "ini/section_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace fltsim::ini {
namespace {

struct Model {
  std::vector<std::string> names;  // per section, as written
  std::vector<bool> live;

  size_t First(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i) {
      if (live[i] && NamesEqual(names[i], name)) return i;
    }
    return SectionIndex::kNone;
  }
};

TEST(SectionIndexTest, FindsWhatAWalkFinds) {
  std::mt19937 random(2026);
  // Few names, so that most have several sections; spelled in either case.
  const std::vector<std::string> stems = {"fltsim.0", "fltsim.1", "General", "", "a", "x]"};
  for (int round = 0; round < 40; ++round) {
    Model model;
    SectionIndex index;
    std::vector<size_t> chains;  // what Add returned for each section
    auto name_of = [&model](size_t i) -> std::string_view { return model.names[i]; };
    for (int step = 0; step < 400; ++step) {
      std::string name = stems[random() % stems.size()];
      if (random() % 3 == 0) {
        for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      }
      if (random() % 4 == 0) {
        // Half the removals only take an even-numbered first section.
        bool only_even = random() % 2 == 0;
        size_t expected = model.First(name);
        if (only_even && expected % 2 != 0) expected = SectionIndex::kNone;
        size_t removed = only_even
                             ? index.RemoveFirst(name, name_of, [](size_t s) { return s % 2 == 0; })
                             : index.RemoveFirst(name, name_of);
        ASSERT_EQ(removed, expected) << name;
        if (expected != SectionIndex::kNone) model.live[expected] = false;
      } else {
        model.names.push_back(name);
        model.live.push_back(true);
        chains.push_back(index.Add(model.names.size() - 1, name, name_of));
      }
      // Every name is one of the stems in some case, so the walk's answer
      // for each stem says which sections are first.
      std::vector<size_t> firsts;
      for (const std::string& stem : stems) {
        firsts.push_back(model.First(stem));
        ASSERT_EQ(index.First(stem, name_of), firsts.back());
      }
      for (size_t i = 0; i < model.names.size(); ++i) {
        size_t stem = 0;
        while (!NamesEqual(stems[stem], model.names[i])) ++stem;
        ASSERT_EQ(index.IsFirst(i, chains[i]), firsts[stem] == i);
      }
    }
  }
}

TEST(SectionIndexTest, ManyNamesSurviveTheTableGrowing) {
  std::vector<std::string> names;
  SectionIndex index;
  auto name_of = [&names](size_t i) -> std::string_view { return names[i]; };
  for (size_t i = 0; i < 5000; ++i) {
    names.push_back("fltsim." + std::to_string(i));
    index.Add(i, names.back(), name_of);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    std::string upper = "FLTSIM." + std::to_string(i);
    ASSERT_EQ(index.First(upper, name_of), i);
  }
  EXPECT_EQ(index.First("fltsim.5000", name_of), SectionIndex::kNone);
}

}  // namespace
}  // namespace fltsim::ini
