/*
 * Exercises an agent's route from planning to arrival over small hand-made meshes, then the debug
 * colours and the reachability report. A mesh leg goes through fixed steps: StartMeshLeg or Plan
 * submits a search, Collect takes the result into the current mesh route, and Follow steers along
 * it and drops nodes as they are reached. Route paths are stored goal first, so the next node to
 * walk to is at the back. Searches need a SearchEnv, which each test or fixture declares first so
 * that it is destroyed last.
 */
#include <gtest/gtest.h>

#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/tests/WorldNvmFixture.h"

namespace NS_ZARN {
namespace {

using namespace navtest;



// One part from a description, in world space as written.
struct Part {
  // Declared before the mesh part so that the bytes are filled before Setup reads them and are
  // destroyed only after the part.
  std::vector<tl_uint8> bytes;
  NaviMeshParts part;
  explicit Part(const gwtools::NavMeshDesc& d) : bytes(Bytes(gwtools::WriteNvm(d))) {
    EXPECT_TRUE(part.Setup(nullptr, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"test"));
  }
};

// A corridor of five triangles along x, one metre wide.
gwtools::NavMeshDesc Corridor() {
  // Vertex 2i lies at (i, 0, 0) and vertex 2i+1 at (i, 0, 1). Each triangle shares an edge with
  // the next, so the only way from triangle 0 to 4 passes through every index between. Vertex 7 is
  // not used, and the mesh ends in a point at x = 3.
  gwtools::NavMeshDesc d;
  for (int i = 0; i < 4; ++i) {
    d.vertices.push_back({static_cast<float>(i), 0.0f, 0.0f});
    d.vertices.push_back({static_cast<float>(i), 0.0f, 1.0f});
  }
  d.triangles = {{{0, 1, 2}, 0}, {{2, 1, 3}, 0}, {{2, 3, 4}, 0}, {{4, 3, 5}, 0}, {{4, 5, 6}, 0}};
  return d;
}

NvmAgentPath& Agent(NvmAgentPath& a) {
  a.arrivalRadius = 0.5f;
  a.verticalReach = 1.0f;
  return a;
}

TEST(AgentPathTest, TheArrivalTestAndItsFineForm) {
  NvmAgentPath a;
  a.arrivalRadius = 1.0f;
  a.verticalReach = 2.0f;
  struct Case {
    Vec4 p;
    bool fine;
    bool reached;
  };
  // The radius is horizontal and the height has its own window. The fine form widens the radius,
  // so 1.5 m passes with an arrivalRadius of 1, but shrinks the reach below to 0.1 * 2 = 0.2 m, so
  // 1 m below fails. The reach above stays at 2 m: 1.9 passes and 2.5 does not.
  const Case cases[] = {{At(0.9f, 0, 0), false, true},  {At(1.5f, 0, 0), false, false}, {At(1.5f, 0, 0), true, true},
                        {At(0, -1.0f, 0), false, true}, {At(0, -1.0f, 0), true, false}, {At(0, 2.5f, 0), false, false},
                        {At(0, 1.9f, 0), true, true}};
  for (const Case& c : cases) {
    a.fineArrival = c.fine ? 1 : 0;
    const float below = c.fine ? 0.1f * a.verticalReach : a.verticalReach;
    EXPECT_EQ(a.Reached(c.p, At(0, 0, 0), below, 0.0f), c.reached) << c.p.x << " " << c.p.y << " " << c.fine;
  }
  a.fineArrival = 0;
  // A larger nodeReachRadius takes over from arrivalRadius: 2.5 m is beyond 1 but within 3.
  a.nodeReachRadius = 3.0f;
  EXPECT_TRUE(a.Reached(At(2.5f, 0, 0), At(0, 0, 0), 2.0f, 0.0f));
}

TEST(AgentPathTest, SmoothingACorridorEmptiesThePath) {
  SearchEnv env;
  Part c(Corridor());
  NvmAgentPath a;
  Agent(a);
  ASSERT_TRUE(a.StartMeshLeg(At(0.3f, 0, 0.3f), At(3.3f, 0, 0.6f), &c.part));
  a.Collect(false, 0.0f, false, nullptr);
  NvmRoute& r = a.CurrentMeshRoute();
  ASSERT_EQ(r.state, 1);
  ASSERT_EQ(r.path.size(), 5u);
  EXPECT_EQ(r.path.front(), 4);
  EXPECT_EQ(r.path.back(), 0);
  // Nothing blocks the straight line to the goal, so smoothing drops all five nodes. An empty path
  // with state 1 is still a live route, not a failed one.
  EXPECT_TRUE(a.Smooth(r));
  EXPECT_TRUE(r.path.empty());
  // Follow now heads for the leg's goal position.
  Vec4 next;
  bool done = false;
  EXPECT_EQ(a.Follow(At(0.3f, 0, 0.3f), At(3.3f, 0, 0.6f), &next, &done, true), NvmAgentPath::kGoing);
  EXPECT_FLOAT_EQ(next.x, 3.3f);
  EXPECT_FLOAT_EQ(next.z, 0.6f);
}

TEST(AgentPathTest, SmoothingStopsAtADoorTriangle) {
  SearchEnv env;
  gwtools::NavMeshDesc d = Corridor();
  d.triangles[2].flags = 0x00040000u;
  Part c(d);
  NvmAgentPath a;
  Agent(a);
  ASSERT_TRUE(a.StartMeshLeg(At(0.3f, 0, 0.3f), At(3.3f, 0, 0.6f), &c.part));
  // The third argument makes Collect smooth the path itself; without it the back would still be
  // triangle 0.
  a.Collect(false, 0.0f, true, nullptr);
  const NvmRoute& r = a.CurrentMeshRoute();
  ASSERT_FALSE(r.path.empty());
  EXPECT_EQ(r.path.back(), 1);  // up to the triangle before the door
}

TEST(AgentPathTest, FollowWaitsOutsideTheArrivalRadiusOfTheNextCentroid) {
  SearchEnv env;
  Part grid(gwtools::GridNavMesh(4, 1, 2.0f, 0.0f, 0.0f, 0.0f));
  NvmAgentPath a;
  Agent(a);
  ASSERT_TRUE(a.StartMeshLeg(At(0.5f, 0, 0.5f), At(7.5f, 0, 1.5f), &grid.part));
  bool empty = false;
  a.Collect(false, 0.0f, false, &empty);
  EXPECT_FALSE(empty);
  NvmRoute& r = a.CurrentMeshRoute();
  ASSERT_GE(r.path.size(), 3u);
  r.path.pop_back();  // the start triangle is behind
  // Popping by hand bypasses Follow, so targetNode has to be brought back in step with the path's
  // back.
  r.targetNode = r.path.back();
  Vec4 centroid;
  ASSERT_TRUE(grid.part.GetCentroidWorld(r.targetNode, &centroid));
  const std::size_t size = r.path.size();
  Vec4 next;
  bool done = false;
  // 1.2 m short of the centroid: outside 0.5, and outside 1.5 with the fine arrival only
  // when also below the tenth of the vertical window.
  const Vec4 near = At(centroid.x - 1.2f, centroid.y, centroid.z);
  EXPECT_EQ(a.Follow(near, At(7.5f, 0, 1.5f), &next, &done, false), NvmAgentPath::kGoing);
  EXPECT_EQ(r.path.size(), size);
  EXPECT_FLOAT_EQ(next.x, centroid.x);
  a.fineArrival = 1;
  // With verticalReach 1 the fine window below is 0.1 m, so 0.5 m below keeps the node although
  // 1.2 m is inside the widened radius. At the centroid's own height the same distance drops
  // exactly one node.
  const Vec4 low = At(centroid.x - 1.2f, centroid.y - 0.5f, centroid.z);
  EXPECT_EQ(a.Follow(low, At(7.5f, 0, 1.5f), &next, &done, false), NvmAgentPath::kGoing);
  EXPECT_EQ(r.path.size(), size);
  EXPECT_EQ(a.Follow(near, At(7.5f, 0, 1.5f), &next, &done, false), NvmAgentPath::kGoing);
  EXPECT_EQ(r.path.size(), size - 1);
}

TEST(AgentPathTest, AMeshSearchWithoutAPathClearsTheRoute) {
  SearchEnv env;
  gwtools::NavMeshDesc d = Corridor();
  d.triangles[2].flags = 0x80000000u;  // closed: nothing passes
  Part c(d);
  NvmAgentPath a;
  Agent(a);
  // Triangle 2 is the only link between the corridor's halves. The failure shows in the return
  // value already, with no Collect, and the route is back to a null graph and state -1.
  EXPECT_FALSE(a.StartMeshLeg(At(0.3f, 0, 0.3f), At(3.3f, 0, 0.6f), &c.part));
  EXPECT_EQ(a.CurrentMeshRoute().graph, nullptr);
  EXPECT_EQ(a.CurrentMeshRoute().state, -1);
  Vec4 next;
  bool done = false;
  EXPECT_EQ(a.Follow(At(0.3f, 0, 0.3f), At(3.3f, 0, 0.6f), &next, &done, false), NvmAgentPath::kNoRoute);
}

// An agent on block 0 of the two-block world, tracked on the mesh.
struct Planned {
  // Members are destroyed in reverse order: the agent goes before the tracker it points to, the
  // manager before its source, and the search environment last.
  SearchEnv env;
  FakeSource source;
  std::unique_ptr<WorldNvmManImpl> man;
  MeshPositionTracker tracker;
  NvmAgentPath agent;
  Planned() {
    source.AddTwoPartBlock(0, -10.0f, false, true);
    source.AddTwoPartBlock(1, 10.0f, true, false);
    man = std::make_unique<WorldNvmManImpl>(&source);
    for (int i = 0; i < 2; ++i) {
      // Each block gets its files before it is built, and is activated only once built.
      AttachOwnFiles(*man->GetBlockNvm(i), source.blocks[static_cast<std::size_t>(i)]);
      EXPECT_TRUE(BuildBlock(*man, i));
      man->ActivateBlock(i);
    }
    tracker.Initialise(0);
    tracker.SetSize(0.5f, 1.0f, -1);
    agent.arrivalRadius = 0.5f;
    agent.verticalReach = 1.0f;
    agent.AttachTracker(&tracker);
  }
  // Call this before Plan with the same start position, so that the tracker and the request agree
  // on where the agent stands.
  void Place(const Vec4& p) { tracker.Update(p, p, true); }
};

TEST(AgentPathTest, PlanWithTheStartAtTheGoalSubmitsNothing) {
  Planned w;
  w.Place(At(-5.0f, 0, 0));
  bool already = false;
  // The goal is 0.3 m away horizontally and 0.5 m up, inside 0.5 and 1.0 taken separately, though
  // the straight distance of about 0.58 m exceeds the radius. Plan also returns false on failure,
  // so only the flag tells the two apart.
  EXPECT_FALSE(w.agent.Plan(At(-5.0f, 0, 0), At(-4.7f, 0.5f, 0), nullptr, nullptr, -1, &already));
  EXPECT_TRUE(already);
  EXPECT_EQ(w.agent.routes[0].state, -1);
  EXPECT_EQ(w.agent.CurrentMeshRoute().graph, nullptr);
  EXPECT_EQ(PathSearchEnv::GetInstance()->GetScheduler()->CountBusySlots(), 0);
}

TEST(AgentPathTest, AOneGateRouteInOnePartLeadsStraightIntoAMeshLeg) {
  Planned w;
  w.Place(At(-7.0f, 0, -3.0f));
  bool already = false;
  ASSERT_TRUE(w.agent.Plan(At(-7.0f, 0, -3.0f), At(-3.0f, 0, 4.0f), nullptr, nullptr, -1, &already));
  EXPECT_FALSE(already);
  // routes[0] holds the gate route. With a single gate and the goal in the same part, the mesh leg
  // aims at the goal itself instead of the gate.
  ASSERT_EQ(w.agent.routes[0].path.size(), 1u);
  const NvmRoute& leg = w.agent.CurrentMeshRoute();
  EXPECT_EQ(leg.graph, w.man->GetBlockNvm(0)->GetMeshPart(0));
  EXPECT_FLOAT_EQ(leg.goalPosition.x, -3.0f);
  EXPECT_FLOAT_EQ(leg.goalPosition.z, 4.0f);
  // State 0 means submitted but not yet collected; Collect turns it into 1.
  EXPECT_EQ(leg.state, 0);
  bool empty = false;
  w.agent.Collect(false, 0.0f, false, &empty);
  EXPECT_EQ(w.agent.CurrentMeshRoute().state, 1);
}

TEST(AgentPathTest, APlanAcrossPartsAimsAtTheNextGate) {
  Planned w;
  w.Place(At(-7.0f, 0, -3.0f));
  bool already = false;
  ASSERT_TRUE(w.agent.Plan(At(-7.0f, 0, -3.0f), At(6.0f, 0, 2.0f), nullptr, nullptr, -1, &already));
  ASSERT_GE(w.agent.routes[0].path.size(), 2u);
  const NvmRoute& leg = w.agent.CurrentMeshRoute();
  EXPECT_EQ(leg.graph, w.man->GetBlockNvm(0)->GetMeshPart(0));
  // Towards the seam, not the goal.
  EXPECT_GT(leg.goalPosition.x, -2.0f);
  EXPECT_LT(leg.goalPosition.x, 0.5f);
}

TEST(AgentPathTest, AGatelessWorldWithoutPartConnectionsPlansNothing) {
  // The first block says it has no gates, but the block found has no part connections.
  struct Gateless : NaviWorld, NaviBlockRecord {
    tl_int32 GetBlockCount() const override { return 1; }
    // One object serves as both the world and its only block; the cast is needed because this
    // const method must return a mutable record.
    NaviBlockRecord* GetBlock(tl_int32 i) const override { return i == 0 ? const_cast<Gateless*>(this) : nullptr; }
    tl_int32 FindBlockAt(const Vec4&) const override { return 0; }
    bool FirstBlockHasNoGates() const override { return true; }
    tl_int32 GetBlockIndex() const override { return 0; }
    tl_int32 GetMeshPartCount() const override { return 0; }
    NaviMeshParts* GetMeshPart(tl_int32) const override { return nullptr; }
    PartsConnection* GetPartsConnection() const override { return nullptr; }
  } world;
  SearchEnv env;
  SetNaviWorld(&world);
  NvmAgentPath a;
  Agent(a);
  bool already = false;
  EXPECT_FALSE(a.Plan(At(0, 0, 0), At(5, 0, 0), nullptr, nullptr, -1, &already));
  EXPECT_FALSE(already);
  EXPECT_EQ(a.CurrentMeshRoute().graph, nullptr);
  // The world is a local object, so the global pointer must be cleared before it goes out of
  // scope, or later tests would reach a dead object.
  SetNaviWorld(nullptr);
}

TEST(NaviDebugTest, TriangleColoursByMode) {
  struct Case {
    tl_uint32 flags;
    tl_int32 neighbours;
    tl_int32 mode;
    NaviRgba colour;
  };
  // A value that no case produces as a colour, so a call that leaves its output untouched can be
  // told from one that writes it. Bit 2 in mode 0 and anything in mode 3 leave it alone.
  const NaviRgba unset = {9, 9, 9, 9};
  const Case cases[] = {
      {1u << 30 | 1u << 31, 0, 0, {0.5f, 0.1f, 0.5f, 1}},  // bit 30 comes first
      {1u << 1, 0, 0, {0.25f, 0.25f, 0.1f, 0.5f}},
      {1u << 31, 0, 0, {0.1f, 0.1f, 0.1f, 1}},
      {1u << 27 | 1u, 0, 0, {0.25f, 0, 0, 1}},  // bit 27 before bit 0
      {1u, 0, 0, {0.25f, 0, 0.25f, 1}},
      {1u << 15, 0, 0, {0.3f, 0.3f, 0, 0.3f}},
      {1u << 14, 0, 0, {0.3f, 0.3f, 0.3f, 1}},
      {1u << 2, 0, 0, unset},
      {0, 2, 1, {0.4f, 0.4f, 0.1f, 1}},
      {0, 3, 1, {0.1f, 0.5f, 0.1f, 1}},
      {0, 0, 2, {0.5f, 0.2f, 0.2f, 1}},
      {1u << 30, 0, 3, unset},
  };
  for (const Case& c : cases) {
    NaviRgba got = unset;
    NaviTriangleColour(c.flags, c.neighbours, c.mode, &got);
    EXPECT_FLOAT_EQ(got.r, c.colour.r) << c.flags << " mode " << c.mode;
    EXPECT_FLOAT_EQ(got.g, c.colour.g) << c.flags << " mode " << c.mode;
    EXPECT_FLOAT_EQ(got.b, c.colour.b) << c.flags << " mode " << c.mode;
    EXPECT_FLOAT_EQ(got.a, c.colour.a) << c.flags << " mode " << c.mode;
  }
}

TEST(NaviDebugTest, TheReachabilityCheckListsUnreachedTriangles) {
  // Two separate corridors: the second is expected reachable but cannot be reached.
  gwtools::NavMeshDesc d = Corridor();
  // The corridor has 8 vertices, so the extra triangle uses 8 to 10 and becomes triangle 5. Bit 30
  // marks it as expected to be reachable.
  const int base = static_cast<int>(d.vertices.size());
  for (int i = 0; i < 3; ++i) d.vertices.push_back({10.0f + static_cast<float>(i), 0.0f, static_cast<float>(i % 2)});
  d.triangles.push_back({{base, base + 1, base + 2}, 1u << 30});
  Part lost(d);
  MeshCheckReport unreached, degenerate;
  NaviCheckReachability(&lost.part, -1, &unreached, &degenerate);
  ASSERT_EQ(unreached.groups.size(), 1u);
  EXPECT_EQ(unreached.groups[0].triangles, std::vector<tl_int32>{5});
  const std::u16string text = unreached.Text();
  // The text says that the following nodes could not be reached; the one checked for absence below
  // says that the mesh has no errors. The heading between them carries the name that Part gives to
  // Setup.
  EXPECT_NE(text.find(u"以下のノードに到達できませんでした。\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"[[ test ]]\n   5 \n"), std::u16string::npos);
  EXPECT_EQ(text.find(u"メッシュにエラーはありませんでした。"), std::u16string::npos);
  tl_uint32 flags = 0;
  // The check writes to the mesh: it leaves bit 0 set on the triangles it reached, which is why
  // the clean case below uses a fresh part.
  lost.part.GetNodeFlags(4, &flags);
  EXPECT_TRUE(flags & 1u);  // reached
  Part clean(Corridor());
  MeshCheckReport none;
  NaviCheckReachability(&clean.part, 2, &none, nullptr);
  EXPECT_NE(none.Text().find(u"メッシュにエラーはありませんでした。"), std::u16string::npos);
}

}  // namespace
}  // namespace NS_ZARN
