// The bonfire database: spot points within their limits, the parent flag, point reports
// to and from peers, the level from its parameter row, the script latches and the save
// records.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

namespace NS_ZARN {
namespace {

// The limits are reached through a static reference and so are shared by all bonfire databases.
// TearDown puts the defaults back because one test lowers the total, which would otherwise carry
// over into the tests after it.
class BonfireTest : public ::testing::Test {
 protected:
  void TearDown() override { ZarnNetBonfireDb::GetLimits() = ZarnNetBonfireDb::Limits(); }
  // Builds a report as the database sends it: entity id in bytes 0 to 3, count in bytes 4 to 7.
  static std::vector<tl_uint8> Report(tl_int32 entity, tl_int32 count) {
    std::vector<tl_uint8> b(8);
    NetPutU32(b.data(), static_cast<tl_uint32>(entity));
    NetPutU32(b.data() + 4, static_cast<tl_uint32>(count));
    return b;
  }
  ZarnNetBonfireDb db;
};

TEST_F(BonfireTest, PointsStayWithinTheLimitsBaseFirst) {
  // The total limit is 40: base takes its 30 first and leaves room for 10 of the 30 additional
  // points.
  db.AddPoints(1950, 30, 30, 0);
  tl_int32 base = -1, additional = -1;
  db.GetSpotPoints(1950, &base, &additional);
  EXPECT_EQ(base, 30);
  EXPECT_EQ(additional, 10);
  // Taking 25 from 10 stops at zero and does not reach into the base points.
  db.ConsumeAdditional(1950, 25);
  db.GetSpotPoints(1950, &base, &additional);
  EXPECT_EQ(additional, 0);
  db.AddPoints(1950, -100, 5, 0);
  db.GetSpotPoints(1950, &base, &additional);
  EXPECT_EQ(base, 0);
  EXPECT_EQ(additional, 5);
  // A lower total cuts the additional points of every item first.
  db.AddPoints(1951, 20, 15, 0);
  // 20 + 15 fits under 40, but under 25 the additional points drop to 5 while the base keeps its
  // 20. The new limit reaches the held items through ApplyLimits.
  ZarnNetBonfireDb::GetLimits().totalMax = 25;
  db.ApplyLimits();
  db.GetSpotPoints(1951, &base, &additional);
  EXPECT_EQ(base, 20);
  EXPECT_EQ(additional, 5);
  // A missing bonfire reads (0, 0) and is made by the reading; the flags make nothing.
  EXPECT_EQ(db.GetLevel(2000), 0);
  EXPECT_EQ(db.GetItemCount(), 2);
  db.GetSpotPoints(2000, &base, &additional);
  EXPECT_EQ(db.GetItemCount(), 3);
  EXPECT_EQ(db.GetItemAt(0)->entityId, 2000);  // the newest stands first
}

TEST_F(BonfireTest, TheParentFlagRaisesBasePointsTo20) {
  db.AddPoints(1950, 5, 0, 0);
  db.SetParent(1950, 1);
  tl_int32 base, additional;
  db.GetSpotPoints(1950, &base, &additional);
  EXPECT_EQ(base, 20);
  EXPECT_EQ(db.GetParentFlag(1950), 1);
  db.SetEnabledAndLevel(1950, 1, 3);
  db.SetEnabledAndLevel(1999, 1, 3);  // missing: nothing
  EXPECT_EQ(db.GetEnabledFlag(1950), 1);
  EXPECT_EQ(db.GetLevel(1950), 3);
  EXPECT_EQ(db.GetItemCount(), 1);
}

TEST_F(BonfireTest, ReportsGoToEveryPeerAndComeBackOnlyForKnownBonfires) {
  ZarnNetConnectNodeInfo own, remoteA, remoteB;
  ZarnNetDbIf a(&own, &remoteA, &db), b(&own, &remoteB, &db);
  a.Attach();
  b.Attach();
  // The fourth argument is what goes out to peers. It is not added to this world's own points: the
  // first report below brings the additional points to 4, not 7.
  db.AddPoints(1950, 0, 0, 3);
  // Each face gets a packet of its own, which the taker has to delete.
  for (ZarnNetDbIf* face : {&a, &b}) {
    ZarnNetDbPacket* sent = face->TakeSend();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->type, 0);
    ASSERT_EQ(sent->size, 8);
    EXPECT_EQ(NetGetU32(sent->data), 1950u);
    EXPECT_EQ(NetGetU32(sent->data + 4), 3u);
    DeleteDbPacket(sent);
  }
  const struct {
    tl_int32 entity;
    tl_int32 count;
    tl_uint16 size;
    tl_int32 additional;
  } cases[] = {
      {1950, 4, 8, 4},       // a known bonfire takes the points
      {1950, 0, 8, 4},       // nothing to add
      {1950, -5, 8, 4},      // no negative reports
      {1950, 100000, 8, 4},  // more than any report carries
      {1950, 4, 7, 4},       // a cut report
      {1777, 4, 8, 4},       // a bonfire this world never touched makes no record
  };
  // The rows share one database, so their order matters. Only the first adds points; any later row
  // that was accepted would move the count away from 4.
  for (const auto& c : cases) {
    const std::vector<tl_uint8> r = Report(c.entity, c.count);
    // The size comes from the row and not from the vector, which is how the seven-byte report gets
    // cut.
    a.Deliver(MakeDbPacket(0, r.data(), c.size));
    db.Update(0.0f);
    tl_int32 base, additional;
    db.GetSpotPoints(1950, &base, &additional);
    EXPECT_EQ(additional, c.additional) << c.entity << " " << c.count << " " << c.size;
  }
  // FindItem is used because GetSpotPoints would itself make the missing record.
  EXPECT_EQ(db.FindItem(1777), nullptr);
}

TEST_F(BonfireTest, ScriptRequestsAreSeenOneFrameLaterThenClear) {
  // One level-up request sets two latches, level-up and regene, and leaves respawn at -1, the
  // value for no request.
  db.RequestLevelUp(1951);
  EXPECT_EQ(db.GetPreviousRequest(ZarnNetBonfireDb::kLevelUp), -1);
  db.Update(0.0f);
  EXPECT_EQ(db.GetPreviousRequest(ZarnNetBonfireDb::kLevelUp), 1951);
  EXPECT_EQ(db.GetPreviousRequest(ZarnNetBonfireDb::kRegene), 1951);
  EXPECT_EQ(db.GetPreviousRequest(ZarnNetBonfireDb::kRespawn), -1);
  db.Update(0.0f);
  EXPECT_EQ(db.GetPreviousRequest(ZarnNetBonfireDb::kLevelUp), -1);
}

TEST_F(BonfireTest, RecordsComeBackFromTheSaveSection) {
  db.AddPoints(1950, 12, 7, 0);
  // SetParent makes the missing 1951, so two records are saved. SetEnabledAndLevel would not have
  // made it and has to come second.
  db.SetParent(1951, 1);
  db.SetEnabledAndLevel(1951, 1, 2);
  std::vector<tl_uint8> buffer(256, 0);
  ZarnNetDataChunk out(buffer.data(), static_cast<tl_uint32>(buffer.size()), false);
  ASSERT_TRUE(db.SaveRecords(out));
  EXPECT_EQ(buffer[4], 11);  // the packed record
  ZarnNetBonfireDb loaded;
  ZarnNetDataChunk in(buffer.data(), static_cast<tl_uint32>(buffer.size()), true);
  ASSERT_TRUE(loaded.LoadRecords(in, 0, 0));
  ASSERT_EQ(loaded.GetItemCount(), 2);
  tl_int32 base, additional;
  loaded.GetSpotPoints(1950, &base, &additional);
  EXPECT_EQ(base, 12);
  EXPECT_EQ(additional, 7);
  EXPECT_EQ(loaded.GetParentFlag(1951), 1);
  EXPECT_EQ(loaded.GetLevel(1951), 2);
  EXPECT_EQ(loaded.GetEnabledFlag(1951), 1);
  // Stored points past the limits come back within them.
  NetPutI16(buffer.data() + 8 + 4, 5000);
  ZarnNetDataChunk again(buffer.data(), static_cast<tl_uint32>(buffer.size()), true);
  ASSERT_TRUE(loaded.LoadRecords(again, 0, 0));
  // The item is reached by its place in the list. The sum is checked, so the split between base
  // and additional points is left open.
  loaded.GetSpotPoints(loaded.GetItemAt(1)->entityId, &base, &additional);
  EXPECT_LE(base + additional, 40);
}

class BonfireLevelTest : public solotest::SoloTest {};

TEST_F(BonfireLevelTest, TheLevelComesFromRow150) {
  ZarnNetBonfireDb db;
  db.AddPoints(1950, 5, 0, 0);
  EXPECT_EQ(db.LookupLevelValue(1950), 0);  // no table yet
  solotest::RowBuilder row;
  // Five ascending thresholds and the value for each. The first threshold not below the base
  // points is chosen: 11 passes 10 and stops at 20, index 1. Past the last one the last index
  // holds, so 40 gives 4. Values lose their fraction, 1.9 reading as 1 and 5.5 as 5.
  const float t[5] = {10, 20, 30, 35, 38}, w[5] = {1.9f, 2, 3, 4, 5.5f};
  for (int i = 0; i < 5; ++i) row.At(4 * i).F32(t[i]);
  for (int i = 0; i < 5; ++i) row.At(20 + 4 * i).F32(w[i]);
  ASSERT_NE(Load(u"CalcCorrectGraph", solotest::Table({{150, row}})), nullptr);
  const struct {
    tl_int32 base;
    tl_int32 value;
    tl_int32 index;
  } cases[] = {{5, 1, 0}, {10, 1, 0}, {11, 2, 1}, {25, 3, 2}, {36, 5, 4}, {40, 5, 4}};
  for (const auto& c : cases) {
    // AddPoints takes a difference, so the points already held are subtracted: going from 10 to 11
    // adds 1. Item 0 is 1950, the only one here.
    db.AddPoints(1950, c.base - db.GetItemAt(0)->basePoints, 0, 0);
    EXPECT_EQ(db.LookupLevelValue(1950), c.value) << c.base;
    EXPECT_EQ(db.LookupLevelIndex(1950), c.index) << c.base;
  }
  EXPECT_EQ(db.LookupLevelValue(4242), 0);  // no such bonfire
}

}  // namespace
}  // namespace NS_ZARN
