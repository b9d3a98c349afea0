// A line's key names a field exactly when it equals that field's key with
// ASCII case ignored: every key in every case, and no key with any one byte
// changed, including to the bytes next to the letters and to '_'.
#include "entries/entry_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace fltsim {
namespace {

TEST(EntryFieldsTest, KeysMatchInAnyCase) {
  for (size_t i = 0; i < kEntryKeys.size(); ++i) {
    std::string key(kEntryKeys[i]);
    std::string upper = key;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    std::string mixed = key;
    for (size_t j = 0; j < mixed.size(); j += 2) mixed[j] = upper[j];
    for (const std::string& spelling : {key, upper, mixed}) {
      EXPECT_EQ(EntryFieldIndex(std::string_view(spelling)), static_cast<int>(i)) << spelling;
    }
  }
}

TEST(EntryFieldsTest, AnyOtherByteAnywhereIsAnotherKey) {
  // Around 'A'-'Z' and 'a'-'z' (one bit from a letter), '_' and its
  // case-folded neighbour, and a byte with the high bit set.
  const std::string others = std::string("@[`{_\x7F\x80\xC1 =0", 12);
  for (size_t i = 0; i < kEntryKeys.size(); ++i) {
    std::string key(kEntryKeys[i]);
    for (size_t at = 0; at < key.size(); ++at) {
      for (char other : others) {
        if (other == key[at]) continue;
        std::string changed = key;
        changed[at] = other;
        EXPECT_EQ(EntryFieldIndex(std::string_view(changed)), -1)
            << testing::PrintToString(changed);
      }
    }
    EXPECT_EQ(EntryFieldIndex(std::string_view(key + "s")), -1) << key;
    EXPECT_EQ(EntryFieldIndex(std::string_view(key).substr(1)), -1) << key;
  }
}

}  // namespace
}  // namespace fltsim
