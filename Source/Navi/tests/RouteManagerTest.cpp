/*
 * Drives a route manager frame by frame with a scripted character and target, and checks steering,
 * stuck detection, arrival and replanning. RouteTestThink answers the manager's questions from
 * plain fields, so a test changes the world by assigning to them between updates. With path
 * finding stopped the manager steers straight at the target. The last test allows it and gives the
 * manager a real mesh, a tracker and a search environment. The character never moves by itself,
 * which is what lets the stuck checker fire.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Navi/tests/WorldNvmFixture.h"

namespace NS_ZARN {
namespace {

using namespace navtest;

constexpr tl_float32 kRouteFrame = 1.0f / 30.0f;

class RouteTestThink : public RouteThink {
 public:
  // The id -2 never resolves, and on failure `out` is left untouched.
  bool QueryTargetPosition(tl_int32 id, tl_int32, tl_float32, Vec4* out) const override {
    if (id == -2 || !targetKnown) return false;
    *out = target;
    return true;
  }
  bool CheckTarget(tl_int32) const override { return targetKnown; }
  // One offset is backed by a field; any other reads as 0.
  tl_uint8 GetThinkParamByte(tl_uint32 offset) const override { return offset == 0x5D ? noPathFinding : 0; }
  bool IsPathFindingStopped() const override { return stopped; }
  Vec4 GetCharacterPosition() const override { return self; }
  tl_float32 GetCollisionRadius() const override { return 0.5f; }
  tl_float32 GetCollisionHeight() const override { return 1.8f; }
  NaviMeshParts* GetTargetMeshPart(tl_int32) const override { return targetPart; }

  Vec4 self = At(0, 0, 0);
  Vec4 target = At(20, 0, 0);
  bool targetKnown = true;
  // Stopped by default, so a test gets direct steering unless it clears this.
  bool stopped = true;
  tl_uint8 noPathFinding = 0;
  NaviMeshParts* targetPart = nullptr;
};

// A route manager whose mesh around the character is open or absent at will.
class OpenMeshRouteManager : public RouteManager {
 public:
  using RouteManager::RouteManager;
  // Replaces the mesh query, so these tests can pass a null tracker.
  bool IsNearCurrentTriangle(const Vec4&, tl_int32) const override { return open; }
  bool open = true;
};

RouteTarget TargetOf(RouteThink* think, tl_int32 id = 0) {
  RouteTarget t;
  t.think = think;
  t.id = id;
  t.kind = 1;
  return t;
}

TEST(RouteManagerTest, DirectStepsArePulledToFiveMetresOrStopAtTheMeshEdge) {
  RouteTestThink think;
  OpenMeshRouteManager open(&think, nullptr);
  ASSERT_TRUE(open.SetTarget(TargetOf(&think)));
  EXPECT_FALSE(open.IsPathMode());
  open.Update(kRouteFrame);
  EXPECT_EQ(open.GetMoveResult(), 0);
  // The target is 20 m away, so the step is cut to 5 m along x.
  EXPECT_NEAR(open.GetSteeringPoint().x, 5.0f, 1e-5f);
  EXPECT_FALSE(open.IsBlocked());
  // Near the target the step is the whole way.
  think.target = At(3, 0, 0);
  open.Update(kRouteFrame);
  EXPECT_NEAR(open.GetSteeringPoint().x, 3.0f, 1e-5f);

  OpenMeshRouteManager edge(&think, nullptr);
  edge.open = false;
  think.target = At(20, 0, 0);
  ASSERT_TRUE(edge.SetTarget(TargetOf(&think)));
  edge.Update(kRouteFrame);
  // With no mesh ahead the steering point stays at the character, and the point tested was 0.5 m
  // towards the target.
  EXPECT_FLOAT_EQ(edge.GetSteeringPoint().x, 0.0f);
  EXPECT_TRUE(edge.IsBlocked());
  EXPECT_NEAR(edge.testPoint.x, 0.5f, 1e-6f);
  // A blocked character is not counted as stuck.
  for (int f = 0; f < 40; ++f) edge.Update(kRouteFrame);
  EXPECT_FALSE(edge.IsStuck());
  // A target that no longer resolves gives -1 and leaves the steering point.
  think.targetKnown = false;
  open.Update(kRouteFrame);
  EXPECT_EQ(open.GetMoveResult(), -1);
}

TEST(RouteManagerTest, TheShortCheckerFlagsAStandingCharacterOnlyAwayFromItsSteeringPoint) {
  RouteTestThink think;
  think.target = At(10, 0, 0);
  OpenMeshRouteManager m(&think, nullptr);
  ASSERT_TRUE(m.SetTarget(TargetOf(&think)));
  int flagged = -1;
  for (int f = 1; f <= 40 && flagged < 0; ++f) {
    m.Update(kRouteFrame);
    if (m.IsStuck()) flagged = f;
  }
  // Just over one second.
  EXPECT_TRUE(flagged == 31 || flagged == 30) << flagged;
  // Within 0.1 m of the steering point nothing is ever flagged.
  think.target = At(0.05f, 0, 0);
  OpenMeshRouteManager near(&think, nullptr);
  ASSERT_TRUE(near.SetTarget(TargetOf(&think)));
  // 200 frames are more than six seconds, so time alone would have raised the flag long before.
  for (int f = 0; f < 200; ++f) {
    near.Update(kRouteFrame);
    EXPECT_FALSE(near.IsStuck()) << f;
  }
}

TEST(RouteManagerTest, AnEmptyTargetIsArrivedAndNeverStuck) {
  RouteTestThink think;
  OpenMeshRouteManager m(&think, nullptr);
  EXPECT_FALSE(m.SetTarget(RouteTarget()));
  EXPECT_TRUE(m.IsArrived(0.5f));
  EXPECT_FALSE(m.IsStuck());
  EXPECT_FALSE(m.IsBlocked());
  // The pending slot: empty means nothing to apply; kept, it comes back.
  EXPECT_FALSE(m.ApplyPendingTarget());
  ASSERT_TRUE(m.SetTarget(TargetOf(&think, 7)));
  // KeepTarget fills the pending slot. The first Reset takes the target back from it and empties
  // it, so the second Reset leaves no target.
  m.KeepTarget();
  m.Reset();
  EXPECT_EQ(m.GetCurrentTarget().id, 7);
  m.Reset();
  EXPECT_TRUE(m.GetCurrentTarget().IsEmpty());
}

TEST(RouteManagerTest, TheArrivalTestCountsTheRangeForKindsZeroAndNine) {
  RouteTestThink think;
  think.target = At(3, 0, 0);
  RouteManager m(&think, nullptr);
  struct Case {
    tl_int32 kind;
    tl_float32 range;
    bool targetKnown;
    bool arrived;
  };
  // Radius 1 + margin 0.5 = 1.5 from the target at 3: the character at 0 needs range > 1.5.
  const Case cases[] = {{0, 2.0f, true, true}, {9, 2.0f, true, true}, {1, 2.0f, true, false},
                        {0, 1.5f, true, false}, {0, 2.0f, false, false}};
  for (const Case& c : cases) {
    think.targetKnown = c.targetKnown;
    RouteTarget t = TargetOf(&think);
    t.kind = c.kind;
    t.range = c.range;
    t.radius = 1.0f;
    // The target is passed in directly, so no SetTarget is needed. Kind 1 ignores its range of 2
    // and fails because 3 m is more than 1.5, and a range of exactly 1.5 is not enough.
    EXPECT_EQ(m.IsArrivedAt(t, At(0, 0, 0), 0.5f), c.arrived) << c.kind << " " << c.range;
  }
}

// A corridor along x of the agent path tests, one metre wide and three long.
gwtools::NavMeshDesc RouteCorridor() {
  gwtools::NavMeshDesc d;
  for (int i = 0; i < 4; ++i) {
    d.vertices.push_back({static_cast<float>(i) * 4.0f, 0.0f, 0.0f});
    d.vertices.push_back({static_cast<float>(i) * 4.0f, 0.0f, 1.0f});
  }
  // Each triangle shares an edge with the one before, such as 1-2 and then 2-3, so the five form a
  // single chain. The last one narrows to vertex 6 at x 12.
  d.triangles = {{{0, 1, 2}, 0}, {{2, 1, 3}, 0}, {{2, 3, 4}, 0}, {{4, 3, 5}, 0}, {{4, 5, 6}, 0}};
  return d;
}

TEST(RouteManagerTest, ATargetThatMovedMoreThanTwoMetresIsReplannedAfterTheCooldown) {
  // Declared first, so the search environment outlives the manager and any search it has running.
  SearchEnv env;
  std::vector<tl_uint8> bytes = Bytes(gwtools::WriteNvm(RouteCorridor()));
  NaviMeshParts part;
  ASSERT_TRUE(part.Setup(nullptr, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"corridor"));
  MeshPositionTracker tracker;
  tracker.part = &part;
  // Triangle 0 has corners (0, 0), (0, 1) and (4, 0) in x and z, so it holds the character at
  // (0.5, 0.3).
  tracker.triangle = 0;
  RouteTestThink think;
  think.stopped = false;
  think.self = At(0.5f, 0, 0.3f);
  think.target = At(10.0f, 0, 0.5f);
  think.targetPart = &part;
  RouteManager m(&think, &tracker);
  m.GetAgentPath()->arrivalRadius = 0.5f;
  m.GetAgentPath()->verticalReach = 1.0f;
  ASSERT_TRUE(m.SetTarget(TargetOf(&think)));
  ASSERT_TRUE(m.IsPathMode());
  EXPECT_FLOAT_EQ(m.GetPlannedGoal().x, 10.0f);
  EXPECT_EQ(m.GetMoveResult(), 0);
  m.Update(kRouteFrame);
  EXPECT_FLOAT_EQ(m.GetPlannedGoal().x, 10.0f);

  // 1.5 m: no replan.
  think.target = At(8.5f, 0, 0.5f);
  m.Update(kRouteFrame);
  EXPECT_FLOAT_EQ(m.GetPlannedGoal().x, 10.0f);
  // 2.5 m: the next update replans, then the cooldown holds the next one back.
  think.target = At(7.5f, 0, 0.5f);
  // The distance counts from the planned goal at 10, not from the target's last place. The target
  // moved just 1 m from 8.5 to 7.5, yet it is now 2.5 m from the plan.
  m.Update(kRouteFrame);
  EXPECT_FLOAT_EQ(m.GetPlannedGoal().x, 7.5f);
  // The replan sets 0.3 s, and one frame is already taken off in the same update.
  EXPECT_FLOAT_EQ(m.GetReplanCooldown(), 0.3f - kRouteFrame);
  think.target = At(4.0f, 0, 0.5f);
  int frames = 0;
  // The new target is 3.5 m from the plan, so the cooldown alone delays it. The remaining 0.267 s
  // last eight frames, the ninth replans, and rounding may cost one more. The limit of 30 stops
  // the loop if no replan comes.
  while (m.GetPlannedGoal().x != 4.0f && frames < 30) {
    m.Update(kRouteFrame);
    ++frames;
  }
  EXPECT_GE(frames, 9);
  EXPECT_LE(frames, 10);
}

}  // namespace
}  // namespace NS_ZARN
