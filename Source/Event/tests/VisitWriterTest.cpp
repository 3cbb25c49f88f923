// Records and files of the project's own writer (tools/nfdwrite) applied by the store:
// the writer lays the format out on its own, so the two check each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Event/tests/EventFlagFakes.h"
#include "tools/nfdwrite/NfdWriter.h"

namespace visitwritertest {

using eventtest::ScopedFlagStore;

TEST(VisitWriter, StoreAppliesWhatTheWriterLaysOut) {
  const std::string list =
      "# a visit of block 14_1\n"
      "0\n1999\n5000\n5511\n"
      "11410000\n11410999\n11415000\n11416511\n11417100\n"
      "61410500   # group 6\n"
      "19900003\n";  // area 99: group 0's block slot 0, not the record's
  nfdwrite::VisitFlags flags;
  std::string error;
  ASSERT_TRUE(nfdwrite::ParseFlagList(list, &flags, &error)) << error;
  std::vector<std::uint8_t> file;
  ASSERT_FALSE(nfdwrite::WriteVisitFile(flags, &file, &error));  // 19900003 is group 1, slot 0
  flags.ids.pop_back();
  ASSERT_TRUE(nfdwrite::WriteVisitFile(flags, &file, &error)) << error;
  ASSERT_EQ(file.size(), 824u);

  ScopedFlagStore s;
  s.links.UseBuiltInWorld();
  s.links.file.bytes = file;
  s.store->LoadVisitFile(1);
  ASSERT_EQ(s.store->ApplyVisitFile(), 816u);
  s.store->SelectFlagBank(1);
  for (tl_int32 id : flags.ids) EXPECT_TRUE(s.store->GetEventFlag(id, false)) << id;
  // Exactly those bits: as many set bits in the visited bank as ids.
  const tl_uint8* bank = s.store->GetBankBytes(1);
  size_t bits = 0;
  for (tl_uint32 i = 0; i < s.store->GetBankByteCount(1); ++i) bits += static_cast<size_t>(__builtin_popcount(bank[i]));
  EXPECT_EQ(bits, flags.ids.size());

  // The store's own record of the same flags is the writer's record.
  s.store->SelectFlagBank(0);
  for (tl_int32 id : flags.ids) s.store->SetEventFlag(id, false, true);
  s.links.PlacePlayer(14, 1);
  std::vector<tl_uint8> built(816);
  ASSERT_EQ(s.store->BuildVisitRecord(built.data()), 816u);
  EXPECT_EQ(built, std::vector<tl_uint8>(file.begin() + 8, file.end()));
}

TEST(VisitWriter, RefusesListsItCannotCarry) {
  struct Case {
    const char* list;
    bool parses;
  };
  for (const Case& c : {Case{"12x\n", false}, Case{"slot\n", false}, Case{"slot 18\n", false}, Case{"1 2\n", false},
                        Case{"-5\n", false}, Case{"2000\n", true}, Case{"5512\n", true}, Case{"11018000\n", true},
                        Case{"11000000\n11100000\n", true}, Case{"slot 3\n11000000\n", true},
                        Case{"21000000\n", true}, Case{"1000000\n", true}}) {
    SCOPED_TRACE(c.list);
    nfdwrite::VisitFlags flags;
    std::string error;
    EXPECT_EQ(nfdwrite::ParseFlagList(c.list, &flags, &error), c.parses);
    if (!c.parses) continue;
    std::vector<std::uint8_t> record;
    EXPECT_FALSE(nfdwrite::WriteVisitRecord(flags, &record, &error));
    EXPECT_FALSE(error.empty());
  }
  nfdwrite::VisitFlags slotOnly;
  std::string error;
  ASSERT_TRUE(nfdwrite::ParseFlagList("slot 5\n", &slotOnly, &error));
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(nfdwrite::WriteVisitRecord(slotOnly, &record, &error));
  EXPECT_EQ(record[16], 5);
}

}  // namespace visitwritertest
