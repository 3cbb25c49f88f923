/*
 * Checks the tendency data: clamped moves, the 64-byte save form, moves from kills and from
 * parameter rows, range tests against a row, and the backup kept during a visit to another world.
 * There is an x and y pair for the character and one for each of seven areas, and the areas gather
 * their changes apart from their tendency. An area id has the area number in its top byte, so
 * 0x02000000 is index 1 and 0x03000000 is index 2.
 */
#include <gtest/gtest.h>

#include "Source/GameData/QwcData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

using NS_ZARN::QwcData;
using NS_ZARN::QwcTendency;

TEST(QwcData, MovesStayWithinTheRange) {
  // Results are held to -200 to 200: 199.5 + 1.0 would be 200.5 and ends at 200. The 1e30 deltas
  // overshoot the range in one step.
  const struct {
    float start;
    double delta;
    float expected;
  } cases[] = {{199.5f, 1.0, 200.0f}, {-200.0f, -3.0, -200.0f}, {10.0f, -2.5, 7.5f}, {0.0f, 1e30, 200.0f}, {5.0f, -1e30, -200.0f}};
  for (const auto& c : cases) {
    QwcTendency t{c.start, c.start};
    EXPECT_TRUE(QwcData::MoveTendency(t, c.delta, c.delta));
    EXPECT_EQ(c.expected, t.x) << c.start << " " << c.delta;
    EXPECT_EQ(c.expected, t.y);
  }
}

TEST(QwcData, SaveKeepsOnlyTheAreaXValues) {
  QwcData data(QwcTendency{12.0f, -34.0f});
  for (int i = 0; i < QwcData::kAreaCount; ++i) {
    data.areaTendency[i] = {float(i + 1), float(-(i + 1))};
    data.areaChange[i] = {float(10 * i), float(5 * i)};
  }
  gamedatatest::MemoryOut out;
  ASSERT_TRUE(data.Write(out));
  ASSERT_EQ(QwcData::kSavedSize, out.bytes.size());
  EXPECT_EQ(2, out.calls);
  for (int i = 0; i < QwcData::kAreaCount; ++i) {
    EXPECT_EQ(0.0f, data.areaTendency[i].y) << i;  // zeroed in memory by the save
    // After the 8-byte character pair an area takes 8 bytes, tendency x and then change x. Area 3
    // thus has its change, 30, at byte 36.
    EXPECT_EQ(float(10 * i), NS_ZARN::gamedata::GetF32(out.bytes.data() + 8 + 8 * i + 4));
  }
  QwcData back;
  // Stale values that Read must replace, including the y that is not saved and comes back as 0.
  back.areaChange[3] = {99.0f, 99.0f};
  gamedatatest::MemoryIn in(out.bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(12.0f, back.character.x);
  EXPECT_EQ(-34.0f, back.character.y);
  for (int i = 0; i < QwcData::kAreaCount; ++i) {
    EXPECT_EQ(float(i + 1), back.areaTendency[i].x);
    EXPECT_EQ(0.0f, back.areaTendency[i].y);
    EXPECT_EQ(float(10 * i), back.areaChange[i].x);
    EXPECT_EQ(0.0f, back.areaChange[i].y);
  }
}

TEST(QwcData, ShortPiecesAndDamagedValues) {
  QwcData data;
  data.areaTendency[0] = {1.0f, 7.0f};
  gamedatatest::MemoryOut first(7);
  EXPECT_FALSE(data.Write(first));
  EXPECT_EQ(7.0f, data.areaTendency[0].y);  // nothing changed
  std::vector<std::uint8_t> bytes(64, 0);
  NS_ZARN::gamedata::PutF32(bytes.data(), 1e9f);
  const tl_uint32 nan = 0x7FC00000u;
  // Puts the raw bits into the first area's x. Read must turn them into 0, whereas the oversized
  // 1e9 is cut to 200.
  std::memcpy(bytes.data() + 8, &nan, 4);
  QwcData back;
  gamedatatest::MemoryIn in(bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(200.0f, back.character.x);
  EXPECT_EQ(0.0f, back.areaTendency[0].x);
  gamedatatest::MemoryIn shortIn(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 63));
  EXPECT_FALSE(QwcData().Read(shortIn, 58));
}

TEST(QwcData, KillMovesFollowTheLocalType) {
  // The expected moves match differences of pairs: 4 - 1 = 3 and 2 - 10 = -8 for the character, 9
  // - 3 = 6 and 5 - 0 = 5 for the area.
  const tl_uint8 b[8] = {1, 4, 10, 2, 3, 9, 0, 5};
  QwcData data;
  data.MoveCharacterByKill(b);
  EXPECT_EQ(3.0f, data.character.x);
  EXPECT_EQ(-8.0f, data.character.y);
  data.MoveAreaByKill(b, 0x02000000, 0);
  EXPECT_EQ(6.0f, data.areaChange[1].x);
  EXPECT_EQ(5.0f, data.areaChange[1].y);
  data.MoveAreaByKill(b, 0x02000000, 1);  // not a type that moves areas
  data.MoveAreaByKill(b, 0x09000000, 8);  // no such area
  EXPECT_EQ(6.0f, data.areaChange[1].x);
}

class QwcRowTest : public gamedatatest::ParamTest {};

TEST_F(QwcRowTest, ApplyAndTestRows) {
  using paramgen::RuleRow;
  std::map<std::uint32_t, RuleRow> change;
  change.emplace(10, RuleRow(paramgen::QwcChangeParamType()));
  // To columns add and From columns subtract, so the character ends at x 5, y -2.
  change.at(10).Set("chrXTo", 5).Set("chrYFrom", 2).Set("areaXTo", 7).Set("areaYTo", 1);
  LoadTable(paramgen::QwcChangeParamType(), change);
  std::map<std::uint32_t, RuleRow> judge;
  judge.emplace(20, RuleRow(paramgen::QwcJudgeParamType()));
  // Both ends belong to the range: the character's x must be exactly 5, and an area x of 7 passes
  // where 7.5 fails.
  judge.at(20).Set("chrXLow", 5).Set("chrXHigh", 5).Set("areaXLow", 0).Set("areaXHigh", 7);
  LoadTable(paramgen::QwcJudgeParamType(), judge);

  // A false result does not mean that nothing changed: without a matching area, or with type 2,
  // the character still moves and the area does not. The skip flag does the reverse.
  const struct {
    tl_int32 areaId;
    bool skip;
    tl_int32 chrType;
    bool result;
    float chrX;
  } cases[] = {
      {0x03000000, false, 0, true, 5.0f},  {0x00000000, false, 0, false, 5.0f}, {0x08000000, false, 8, false, 5.0f},
      {0x03000000, true, 0, true, 0.0f},   {0x03000000, false, 2, false, 5.0f},
  };
  for (const auto& c : cases) {
    QwcData data;
    EXPECT_EQ(c.result, data.ApplyParamRow(10, c.areaId, c.skip, c.chrType)) << std::hex << c.areaId;
    EXPECT_EQ(c.chrX, data.character.x);
    EXPECT_EQ(c.skip ? 0.0f : -2.0f, data.character.y);
    EXPECT_EQ(c.result ? 7.0f : 0.0f, data.areaChange[2].x);
  }
  QwcData data;
  EXPECT_FALSE(data.ApplyParamRow(11, 0x03000000, false, 0));  // no row
  EXPECT_EQ(0.0f, data.character.x);
  data.character.x = 5.0f;
  data.areaTendency[2] = {7.0f, 0.0f};
  EXPECT_TRUE(data.TestParamRow(20, 0x03000000));
  EXPECT_FALSE(data.TestParamRow(20, 0x00000000));
  EXPECT_FALSE(data.TestParamRow(21, 0x03000000));
  data.areaTendency[2].x = 7.5f;
  EXPECT_FALSE(data.TestParamRow(20, 0x03000000));
}

TEST(QwcData, SnapshotAndOtherWorld) {
  QwcData data;
  for (int i = 0; i < QwcData::kAreaCount; ++i) data.areaTendency[i] = {float(i), float(-i)};
  data.TakeSnapshot();
  EXPECT_EQ(6.0f, data.areaSnapshot[6].x);
  tl_float32 host[14];
  for (int k = 0; k < 14; ++k) host[k] = float(100 + k);
  const tl_int32 words[2] = {4, 5};
  data.EnterOtherWorld(host, words);
  EXPECT_EQ(1, data.backupHeld);
  // Host values are x, y pairs by area, so area 6 takes its x from host[12], which is 112.
  EXPECT_EQ(112.0f, data.areaTendency[6].x);
  EXPECT_EQ(5, data.hostValues[1]);
  data.LeaveOtherWorld();
  EXPECT_EQ(0, data.backupHeld);
  EXPECT_EQ(6.0f, data.areaTendency[6].x);
  EXPECT_EQ(-6.0f, data.areaTendency[6].y);
}

}  // namespace
