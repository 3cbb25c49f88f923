/*
 * Compares ParamStableSortById with std::stable_sort over several sizes and key shapes, then finds
 * every id of a 3000-row table through the loaded table's lookups. The seeds are fixed, so a
 * failure comes back with the same keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Source/Res/Param/ParamSort.h"
#include "Source/Res/Param/tests/ParamTestSupport.h"

using namespace NS_ZARN;

namespace {

// Keys of several shapes: small, shared high bytes, the top bit set, many repeats.
std::vector<ParamIndexEntry> Keys(std::uint32_t count, std::uint32_t mask, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<ParamIndexEntry> e(count);
  // The row member records the starting position, which is what tells equal ids apart when the
  // order is compared.
  for (std::uint32_t i = 0; i < count; ++i) e[i] = {static_cast<std::uint32_t>(random()) & mask, i};
  return e;
}

}  // namespace

TEST(ParamSort, OrdersByUnsignedKeyAndKeepsTheOrderOfEqualKeys) {
  const std::uint32_t counts[] = {0, 1, 2, 47, 48, 1000, 65535};
  // The masks force repeats: 0x80000007 leaves four bits, so 1000 entries share at most 16 keys.
  const std::uint32_t masks[] = {0xFFFFFFFFu, 0x80000007u, 0x0000FF00u, 0xF0F0F0F0u};
  for (std::uint32_t count : counts) {
    for (std::uint32_t mask : masks) {
      std::vector<ParamIndexEntry> keys = Keys(count, mask, count ^ mask);
      std::vector<ParamIndexEntry> expected = keys;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const ParamIndexEntry& a, const ParamIndexEntry& b) { return a.id < b.id; });
      for (bool withScratch : {true, false}) {
        // Without a scratch buffer the sort is tried up to 1000 entries; 65535 runs only with one.
        if (!withScratch && count > 1000) continue;
        std::vector<ParamIndexEntry> sorted = keys;
        std::vector<ParamIndexEntry> scratch(count);
        ParamStableSortById(sorted.data(), count, withScratch ? scratch.data() : nullptr);
        for (std::uint32_t i = 0; i < count; ++i) {
          ASSERT_EQ(expected[i].id, sorted[i].id) << count << " " << mask << " " << i;
          ASSERT_EQ(expected[i].row, sorted[i].row) << count << " " << mask << " " << i;
        }
      }
    }
  }
}

class ParamLargeTable : public paramtest::ParamTest {};

TEST_F(ParamLargeTable, EveryRowOfALargeTableIsFoundWhereverItsIdLies) {
  std::mt19937 random(41);
  std::vector<std::uint32_t> ids(3000);
  // About three quarters of the ids end up with the top bit set.
  for (std::uint32_t& id : ids) id = static_cast<std::uint32_t>(random()) | (random() % 2 ? 0x80000000u : 0);
  ids[100] = ids[2000];  // one repeat
  ParamResCap* t = Load(u"Large", paramtest::Table("LARGE_ST", ids));
  ASSERT_NE(nullptr, t->GetData());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // For the repeated id either row may be answered, so the id is compared and not the position.
    // Both rows hold id + 1000 and read the same.
    const tl_int32 row = ParamFindRowIndexById(t->GetData(), ids[i]);
    ASSERT_GE(row, 0);
    EXPECT_EQ(ids[i], static_cast<std::uint32_t>(ParamGetRowIdAt(t->GetData(), row)));
    EXPECT_EQ(ids[i] + 1000u, paramtest::GetU32(ParamGetRowById(t->GetData(), ids[i]), 0));
  }
}
