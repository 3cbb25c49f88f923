#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Source/AiTarget/AiAreaObserver.h"
#include "Source/AiTarget/tests/FakeTargetAccessor.h"
#include "Source/Draw/EzDraw.h"

namespace {

using namespace NS_ZARN;
using aifake::FakeTarget;

// A think of fake targets by kind, a region test that answers for one region id and a
// dummy polygon at a set place.
class ObserveThinkFake : public AiObserveThink {
 public:
  const ITargetCharaAccessor* GetObserveTarget(tl_int32 kind) const override {
    auto it = targets.find(kind);
    return it == targets.end() ? nullptr : &it->second;
  }
  bool IsObserveTargetInRegion(tl_int32 kind, tl_int32 regionId) const override {
    ++regionAsks;
    return GetObserveTarget(kind) && regionId == insideRegion;
  }
  Vec4 GetOwnDummyPolyPosition(tl_int32) const override { return dummy; }
  void DrawObserveRegion(tl_int32 regionId, EzDraw*) const override { drawnRegions.push_back(regionId); }

  std::map<tl_int32, FakeTarget> targets;
  tl_int32 insideRegion = -1;
  mutable int regionAsks = 0;
  mutable std::vector<tl_int32> drawnRegions;
  Vec4 dummy{0.0f, 0.0f, 0.0f, 1.0f};
};

class AiAreaObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    think.targets[-1] = FakeTarget(0.0f, 0.0f, 0.0f);  // the base, facing +z
    think.targets[0] = FakeTarget(0.0f, 0.0f, 2.0f);   // 2 m in front
  }
  bool Area(tl_int32 dir, tl_float32 angle, tl_float32 distance) {
    return IsInsideArea(think.GetObserveTarget(0), think.GetObserveTarget(-1), dir, angle, distance);
  }
  ObserveThinkFake think;
  AiAreaObserver set;
};

TEST_F(AiAreaObserverTest, CreationReusesTheIdAndReplacesAnotherType) {
  ASSERT_TRUE(set.AddObserveArea(5, -1, 0, 1, 90.0f, 3.0f));
  ASSERT_TRUE(set.AddObserveArea(5, -1, 0, 2, 45.0f, 4.0f));
  ASSERT_EQ(1, set.GetCount());
  auto* area = static_cast<AiAreaObserve*>(set.Find(5));
  EXPECT_EQ(AiAreaObserveBase::kArea, area->GetType());
  EXPECT_EQ(2, area->m_dirType);
  EXPECT_EQ(45.0f, area->m_angle);
  EXPECT_EQ(4.0f, area->m_dist);
  ASSERT_TRUE(set.AddObserveRegion(5, 0, 1000));
  ASSERT_EQ(1, set.GetCount());
  EXPECT_EQ(AiAreaObserveBase::kRegion, set.Find(5)->GetType());
  // A new observer of another id goes at the end; removing an absent id changes nothing.
  ASSERT_TRUE(set.AddObserveChrDmySphere(6, 0, 300, 1.0f));
  EXPECT_EQ(6, set.GetAt(1)->GetId());
  EXPECT_EQ(44, static_cast<AiChrDmyObserveSphere*>(set.GetAt(1))->m_dmyPolyId);
  set.Remove(7);
  EXPECT_EQ(2, set.GetCount());
  set.Remove(5);
  EXPECT_EQ(1, set.GetCount());
  EXPECT_EQ(nullptr, set.Find(5));
  EXPECT_FALSE(set.IsInside(5, &think));
}

TEST_F(AiAreaObserverTest, IdsAreReducedToEightBitsInEveryOperation) {
  ASSERT_TRUE(set.AddObserveArea(300, -1, 0, 1, 90.0f, 3.0f));
  EXPECT_EQ(44, set.GetAt(0)->GetId());
  EXPECT_EQ(set.Find(44), set.Find(300));
  EXPECT_TRUE(set.IsInside(300, &think));
  EXPECT_TRUE(set.IsInside(44, &think));
  // 10 000 updates adding observers under changing ids keep one per 8-bit id.
  for (tl_int32 i = 0; i < 10000; ++i) set.AddObserveArea(i * 7 - 5000, -1, 0, i % 10, 90.0f, 3.0f);
  EXPECT_EQ(256, set.GetCount());
  set.Remove(-1);  // 255
  EXPECT_EQ(nullptr, set.Find(255));
}

TEST_F(AiAreaObserverTest, TheAreaTestByDirectionTypeAngleAndReach) {
  // Angle 90, the target 2 m in front of the base (facing +z), reach 3.
  const struct {
    tl_int32 dir;
    bool inside;
  } kCases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true},
                {6, false}, {7, false}, {8, false}, {9, true}, {42, true}};
  for (const auto& c : kCases) EXPECT_EQ(c.inside, Area(c.dir, 90.0f, 3.0f)) << c.dir;
  // Out of reach at 1.9 for every type; exactly at the reach inside.
  for (tl_int32 dir = 0; dir < 10; ++dir) EXPECT_FALSE(Area(dir, 360.0f, 1.9f)) << dir;
  EXPECT_TRUE(Area(1, 90.0f, 2.0f));
  // Exactly on the cone's edge is outside: an opening of 0 straight ahead, and the
  // target at 45 degrees with an opening of 90.
  EXPECT_FALSE(Area(1, 0.0f, 3.0f));
  think.targets[0] = FakeTarget(1.0f, 0.0f, 1.0f);
  EXPECT_FALSE(Area(1, 90.0f, 3.0f));
  EXPECT_TRUE(Area(1, 90.5f, 3.0f));
  // Square to the line (7, 8) only above 180 degrees; from the target (6) never. (At
  // exactly 180 and 360 the answer rests on the rounding of the degree factor and of the
  // normalised directions, so the openings here stay a degree off those.)
  EXPECT_FALSE(Area(7, 179.0f, 3.0f));
  EXPECT_TRUE(Area(7, 181.0f, 3.0f));
  EXPECT_FALSE(Area(8, 179.0f, 3.0f));
  EXPECT_TRUE(Area(8, 181.0f, 3.0f));
  EXPECT_FALSE(Area(6, 359.0f, 3.0f));
  // Straight above the base: inside exactly when the opening is above 180.
  think.targets[0] = FakeTarget(0.0f, 2.0f, 0.0f);
  EXPECT_FALSE(Area(1, 179.0f, 3.0f));
  EXPECT_TRUE(Area(1, 181.0f, 3.0f));
  // Straight behind: not even an opening of 360 takes it.
  think.targets[0] = FakeTarget(0.0f, 0.0f, -2.0f);
  EXPECT_FALSE(Area(1, 360.0f, 3.0f));
  EXPECT_TRUE(Area(2, 10.0f, 3.0f));
  // NaN positions and missing targets are outside.
  think.targets[0] = FakeTarget(NAN, 0.0f, 1.0f);
  EXPECT_FALSE(Area(1, 360.0f, 3.0f));
  EXPECT_FALSE(IsInsideArea(nullptr, think.GetObserveTarget(-1), 1, 360.0f, 3.0f));
}

TEST_F(AiAreaObserverTest, EachObserverTypesOwnTest) {
  // Area: kinds of -2 or without a target are never inside and draw nothing.
  set.AddObserveArea(1, -1, 0, 1, 90.0f, 3.0f);
  set.AddObserveArea(2, -2, 0, 1, 90.0f, 3.0f);
  set.AddObserveArea(3, -1, 7, 1, 90.0f, 3.0f);
  EXPECT_TRUE(set.IsInside(1, &think));
  EXPECT_FALSE(set.IsInside(1, nullptr));
  EXPECT_FALSE(set.IsInside(2, &think));
  EXPECT_FALSE(set.IsInside(3, &think));
  set.Find(3)->DebugDraw(&think, nullptr);
  EXPECT_EQ(0.0f, set.Find(3)->GetLastDrawColour()[3]);
  // Region: -2 and negative ids never ask the think.
  think.insideRegion = 1000;
  set.AddObserveRegion(10, -2, 1000);
  set.AddObserveRegion(11, 0, -1);
  set.AddObserveRegion(12, 0, 1000);
  set.AddObserveRegion(13, 0, 1001);
  EXPECT_FALSE(set.IsInside(10, &think));
  EXPECT_FALSE(set.IsInside(11, &think));
  EXPECT_EQ(0, think.regionAsks);
  EXPECT_TRUE(set.IsInside(12, &think));
  EXPECT_FALSE(set.IsInside(13, &think));
  // Dummy sphere: strictly inside the radius of the dummy polygon.
  think.dummy = Vec4{0.0f, 0.0f, 1.0f, 1.0f};
  set.AddObserveChrDmySphere(20, 0, 5, 1.0f);
  EXPECT_FALSE(set.IsInside(20, &think));  // the target 1 m away
  set.AddObserveChrDmySphere(20, 0, 5, 1.01f);
  EXPECT_TRUE(set.IsInside(20, &think));
  set.AddObserveChrDmySphere(21, 9, 5, 100.0f);
  EXPECT_FALSE(set.IsInside(21, &think));
  EXPECT_TRUE(set.AnyInside(&think));
  set.Remove(1);
  set.Remove(12);
  set.Remove(20);
  EXPECT_FALSE(set.AnyInside(&think));
}

TEST_F(AiAreaObserverTest, TheDebugTestObserverAndTheColours) {
  AiObserveTestSettings test;
  set.DrawObservers(&think, test, nullptr);
  EXPECT_EQ(0, set.GetCount());
  test.enabled = true;
  test.areaBaseKind = -1;
  test.areaTargetKind = 0;
  test.areaDirType = 1;
  test.areaAngle = 90;
  test.areaDistance = 3.0f;
  test.draw = true;
  set.AddObserveArea(4, -1, 0, 2, 90.0f, 3.0f);
  set.DrawObservers(&think, test, nullptr);
  ASSERT_EQ(2, set.GetCount());
  AiAreaObserveBase* probe = set.Find(AiObserveTestSettings::kTestId);
  ASSERT_NE(nullptr, probe);
  EXPECT_EQ(1.0f, probe->GetLastDrawColour()[0]);  // inside: red
  EXPECT_EQ(0.0f, probe->GetLastDrawColour()[1]);
  // The other observer is drawn only with the set's flag, in grey while outside.
  EXPECT_EQ(0.0f, set.Find(4)->GetLastDrawColour()[3]);
  set.drawFlag = true;
  set.DrawObservers(&think, test, nullptr);
  EXPECT_EQ(0.5f, set.Find(4)->GetLastDrawColour()[0]);
  // Switched to the region type, the test observer becomes a region observer.
  test.type = 1;
  set.DrawObservers(&think, test, nullptr);
  EXPECT_EQ(AiAreaObserveBase::kRegion, set.Find(AiObserveTestSettings::kTestId)->GetType());
  EXPECT_STREQ("AI_DIR_TYPE_ToR", AiObserveDirTypeName(8));
  EXPECT_STREQ("TARGET_LOCALPLAYER", AiObserveTargetKindName(21));
  EXPECT_EQ(nullptr, AiObserveTargetKindName(3));
}

class ObserveDrawCollect : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState& s) override { reds.push_back(s.primaryColor[0]); }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { ++shapes; }
  std::vector<float> reds;
  int shapes = 0;
};

TEST_F(AiAreaObserverTest, TheObserversDrawTheirConeRegionAndSphere) {
  EzDraw ez(nullptr, 0, 1 << 16);
  set.drawFlag = true;
  set.AddObserveArea(1, -1, 0, 1, 90.0f, 3.0f);
  set.AddObserveRegion(2, 0, 1000);
  set.AddObserveChrDmySphere(3, 0, 0, 1.0f);
  set.DrawObservers(&think, AiObserveTestSettings(), &ez);
  ObserveDrawCollect c;
  ez.GetCommandBuffer()->Replay(&c);
  // The cone: its two edges and 1 + 90 / 10 chords, in red (the target is inside).
  ASSERT_EQ(12u, c.reds.size());
  for (float red : c.reds) EXPECT_EQ(1.0f, red);
  EXPECT_EQ(std::vector<tl_int32>{1000}, think.drawnRegions);
  EXPECT_LE(1, c.shapes);  // the sphere
  EXPECT_EQ(0.5f, set.Find(3)->GetLastDrawColour()[0]);  // outside: olive
}

}  // namespace
