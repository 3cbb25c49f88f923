/*
 * Checks the trophy record of weapons: its 3048-byte save form, the limit of 128 grade records,
 * and the achievements reported through the game data links when box weapons are upgraded. The
 * upgrade test loads four weapon rows, plants weapon ids straight into box entries and upgrades
 * them in turn, comparing the box entry, the group bits and the reported ids along the way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/GameData/TrophyEquipData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

using NS_ZARN::TrophyEquipData;

class Unlocks : public NS_ZARN::GameDataLinks {
 public:
  // Keeps the reports in order, so a repeated or early achievement shows up in the comparisons.
  void ReportAchievement(tl_int32 id) override { ids.push_back(id); }
  std::vector<tl_int32> ids;
};

TEST(TrophyEquipData, SavedFormAndShortReads) {
  TrophyEquipData data;
  EXPECT_EQ(3048u, TrophyEquipData::kSavedSize);
  data.m_gradeSNum = 2;
  data.grades[1] = {0, 101000, 1, 0, 0, 7};
  data.groupBits[3] = 0x81;
  gamedatatest::MemoryOut out;
  ASSERT_TRUE(data.Write(out));
  ASSERT_EQ(3048u, out.bytes.size());
  // A record takes 16 bytes after the 4-byte count, so record 1 begins at byte 20 and its second
  // word is at 24.
  EXPECT_EQ(101000, gamedatatest::GetWord(out.bytes, 4 + 16 + 4));
  EXPECT_EQ(0x81, out.bytes[4 + 2048 + 4 + 960 + 3]);
  TrophyEquipData back;
  gamedatatest::MemoryIn in(out.bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(1, back.refreshed);
  EXPECT_EQ(7, back.grades[1].groupId);
  EXPECT_EQ(0x81, back.groupBits[3]);
  // The cuts fall before the count, inside it, among the grade records (bytes 4 to 2051) and one
  // byte before the end. refreshed is expected to be 1 even after these failed reads.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{2000}, size_t{3047}}) {
    TrophyEquipData partial;
    gamedatatest::MemoryIn shortIn(std::vector<std::uint8_t>(out.bytes.begin(), out.bytes.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(partial.Read(shortIn, 58)) << cut;
    EXPECT_EQ(1, partial.refreshed) << cut;
  }
  std::vector<std::uint8_t> damaged = out.bytes;
  // A count beyond the array is cut to 128, so indexes below m_gradeSNum stay inside grades.
  gamedatatest::PutWord(damaged, 0, 100000);
  gamedatatest::MemoryIn bad(damaged);
  TrophyEquipData clamped;
  ASSERT_TRUE(clamped.Read(bad, 58));
  EXPECT_EQ(128, clamped.m_gradeSNum);
}

TEST(TrophyEquipData, GradeRecordsFillUp) {
  TrophyEquipData data;
  for (tl_int32 i = 0; i < TrophyEquipData::kGradeRecords; ++i) ASSERT_TRUE(data.AddGradeS(100000 + 100 * i)) << i;
  EXPECT_EQ(128, data.m_gradeSNum);
  EXPECT_FALSE(data.AddGradeS(999900));
  EXPECT_EQ(-1, data.grades[0].groupId);  // no parameter rows
}

class TrophyRowTest : public gamedatatest::ParamTest {
 protected:
  void TearDown() override {
    // The Unlocks object lives in the test body and is gone by now, so the registered pointer must
    // be reset. Doing it here also covers a test that stops early at an ASSERT.
    NS_ZARN::SetGameDataLinks(nullptr);
    gamedatatest::ParamTest::TearDown();
  }
};

TEST_F(TrophyRowTest, UpgradingABoxWeaponMarksGroupsAndUnlocks) {
  using paramgen::RuleRow;
  std::map<std::uint32_t, RuleRow> rows;
  // Builds a row whose upgrade columns above lastLevel are -1: a lastLevel of 5 sets upgrade6 to
  // upgrade15, and 15 sets none.
  auto weapon = [&](std::uint32_t id, int group, int achievement, int lastLevel) {
    RuleRow row(paramgen::EquipParamWeaponType());
    row.Set("sGradeGroup", group).Set("achievementId", achievement);
    for (int k = lastLevel + 1; k <= 15; ++k) row.Set("upgrade" + std::to_string(k), -1);
    rows.emplace(id, row);
  };
  weapon(100000, 0, -1, 5);   // group 0, final at +5, no achievement of its own
  weapon(200000, 1, -1, 15);  // group 1
  weapon(300000, 1, 12, 10);  // group 1, its own achievement at the final level
  weapon(400000, -1, -1, 15);  // no group
  LoadTable(paramgen::EquipParamWeaponType(), rows);

  Unlocks unlocks;
  NS_ZARN::SetGameDataLinks(&unlocks);
  NS_ZARN::RepositoryData box;
  // Keys hold the row id plus the level: 100003 is row 100000 at +3.
  box.GetEntry(4)->key = 0x00000000 | 100003;
  box.GetEntry(5)->key = 200001;
  box.GetEntry(6)->key = 300009;
  TrophyEquipData data;
  data.OnBoxWeaponUpgraded(2048, box, 100004);  // no such entry
  data.OnBoxWeaponUpgraded(6, box, 300010);     // final with an achievement: no group marking
  EXPECT_EQ(std::vector<tl_int32>{12}, unlocks.ids);
  EXPECT_EQ(300010, box.GetEntry(6)->key);
  EXPECT_EQ(0, data.groupBits[0]);
  data.OnBoxWeaponUpgraded(4, box, 100005);  // group 0 marked, group 1 still open
  EXPECT_EQ(100005, box.GetEntry(4)->key);
  EXPECT_EQ(std::vector<tl_int32>{12}, unlocks.ids);
  data.OnBoxWeaponUpgraded(5, box, 200002);  // the last group: achievement 3
  EXPECT_EQ((std::vector<tl_int32>{12, 3}), unlocks.ids);

  EXPECT_TRUE(data.AddGradeS(200000));
  EXPECT_EQ(1, data.grades[0].groupId);
  EXPECT_TRUE(data.RecordGradeS(300000));  // same group: no new record
  EXPECT_EQ(1, data.m_gradeSNum);
  EXPECT_TRUE(data.Refresh());
  EXPECT_EQ(2, data.m_gradeSNum);  // the two group-1 weapons
  EXPECT_EQ(1, data.refreshed);
}

}  // namespace
