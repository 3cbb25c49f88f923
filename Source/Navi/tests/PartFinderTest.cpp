#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NaviWorld.h"
#include "Source/Navi/NvmPartFinder.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

// Block 0 of a one-block world: part 0 a strip from x 0 to 5, part 1 a strip from 5 to 10,
// the part graph joining them and a gate graph of three gates (on part 0, at the seam, on
// part 1) with one edge on each part.
class World : public NaviWorld, public NaviBlockRecord {
 public:
  explicit World(bool withGates = true) : noGates_(!withGates) {
    gwtools::NavMeshDesc strip = gwtools::GridNavMesh(5, 1, 1.0f, 0, 0, 0);
    strip.banks = {{40, {0, 1}}};
    const std::string nvm = gwtools::WriteNvm(strip);
    const float at0[3] = {0, 0, 0}, at1[3] = {5, 0, 0};
    gwtools::McpPart p0 = gwtools::McpPartOfMesh(strip, 0, at0), p1 = gwtools::McpPartOfMesh(strip, 1, at1);
    p0.links = {1};
    p1.links = {0};
    const std::string mcp = gwtools::WriteMcp({p0, p1});
    mcp_.assign(mcp.begin(), mcp.end());
    EXPECT_TRUE(parts_.Build(mcp_.data(), static_cast<tl_uint32>(mcp_.size())));
    for (int i = 0; i < 2; ++i) {
      nvm_[i].assign(nvm.begin(), nvm.end());
      part_[i] = std::make_unique<NaviMeshParts>(this);
      part_[i]->SetPartIndex(i);
      NaviPartPlacement placement;
      placement.position = {5.0f * static_cast<float>(i), 0, 0};
      EXPECT_TRUE(part_[i]->Setup(&placement, nvm_[i].data(), static_cast<tl_uint32>(nvm_[i].size()), u"strip"));
    }
    gwtools::McgGate g0, g1, g2;
    g0.position[0] = 2.5f, g0.position[2] = 0.5f, g0.mcpEntry = 0, g0.links = {{1, 0}};
    g1.position[0] = 5.0f, g1.position[2] = 0.5f, g1.links = {{0, 0}, {2, 1}};
    g2.position[0] = 7.5f, g2.position[2] = 0.5f, g2.mcpEntry = 1, g2.links = {{1, 1}};
    gwtools::McgEdge e0, e1;
    e0.gates[0] = 0, e0.gates[1] = 1, e0.meshPart = 0, e0.cost = 2.5f;
    e1.gates[0] = 1, e1.gates[1] = 2, e1.meshPart = 1, e1.cost = 2.5f;
    const std::string mcg = withGates ? gwtools::WriteMcg({g0, g1, g2}, {e0, e1}) : gwtools::WriteMcg({}, {});
    mcg_.assign(mcg.begin(), mcg.end());
    EXPECT_TRUE(gates_.Build(mcg_.data(), static_cast<tl_uint32>(mcg_.size())));
    gates_.RegisterGatesWithParts();
    SetNaviWorld(this);
    PathSearchEnv::Create();
    PathSearchEnv::CreateScheduler();
  }
  ~World() override {
    SetNaviWorld(nullptr);
    PathSearchEnv::Destroy();
  }
  tl_int32 GetBlockCount() const override { return 1; }
  NaviBlockRecord* GetBlock(tl_int32 i) const override {
    ++lookups;
    return i == 0 ? const_cast<World*>(this) : nullptr;
  }
  tl_int32 FindBlockAt(const Vec4&) const override {
    ++lookups;
    return 0;
  }
  bool FirstBlockHasNoGates() const override { return noGates_; }
  tl_int32 GetBlockIndex() const override { return 0; }
  tl_int32 GetMeshPartCount() const override { return 2; }
  NaviMeshParts* GetMeshPart(tl_int32 i) const override { return i >= 0 && i < 2 ? part_[i].get() : nullptr; }
  PartsConnection* GetPartsConnection() const override { return &parts_; }
  GateConnection* GetGateConnection() const override { return &gates_; }
  NaviMeshParts& Part(int i) { return *part_[i]; }
  mutable int lookups = 0;

 private:
  bool noGates_;
  std::vector<tl_uint8> mcp_, mcg_, nvm_[2];
  std::unique_ptr<NaviMeshParts> part_[2];
  mutable PartsConnection parts_{this};
  mutable GateConnection gates_{this};
};

Vec4 V(float x, float y, float z) { return {x, y, z, 1.0f}; }

TEST(PartFinderTest, PartsComeThroughGateEdgesAndGatesOffChoosesNone) {
  World world;
  NvmPartFinder finder;
  finder.radius = 0.4f;
  finder.position = V(8.3f, 0.0f, 0.4f);
  finder.blockIndex = 0;
  finder.gatesOff = 1;
  finder.Run();
  EXPECT_EQ(finder.part, &world.Part(1));
  EXPECT_NE(finder.triangle, -1);
  EXPECT_EQ(finder.gate, nullptr);
  // With gates: the nearest gate of the part's edges is chosen (handle -1: no probes).
  NvmPartFinder gates;
  gates.radius = 0.4f;
  gates.position = V(8.3f, 0.0f, 0.4f);
  gates.blockIndex = 0;
  gates.Run();
  EXPECT_EQ(gates.part, &world.Part(1));
  ASSERT_NE(gates.gate, nullptr);
  EXPECT_EQ(gates.gate->nodeIndex, 2);
}

TEST(PartFinderTest, TheHintsWidenedRadiusAndTheVerifyStep) {
  World world;
  // Slightly off the strip's side (z = 1.5, the strip ends at 1.0): the widened radius
  // 1.5 x 0.4 = 0.6 accepts it, the plain 0.4 of the verify step does not.
  NvmPartFinder finder;
  finder.radius = 0.4f;
  finder.height = 0.5f;
  finder.position = V(2.2f, 0.0f, 1.5f);
  finder.hint = &world.Part(0);
  finder.gatesOff = 1;
  finder.Run();
  EXPECT_EQ(finder.part, &world.Part(0));
  NvmPartFinder verified = finder;
  verified.verify = 1;
  verified.Run();
  EXPECT_EQ(verified.part, nullptr);
}

TEST(PartFinderTest, ABlockWithoutGatesTakesItsFirstPart) {
  World world(false);
  NvmPartFinder finder;
  finder.position = V(8.0f, 0.0f, 0.5f);
  finder.blockIndex = 0;
  finder.Run();
  EXPECT_EQ(finder.part, &world.Part(0));
}

TEST(PartFinderTest, NodeBankCentresWithinALimit) {
  World world;
  std::vector<NodeBankCentre> banks;
  ASSERT_TRUE(NaviCollectNodeBankCentres(&world.Part(0), banks));
  ASSERT_EQ(banks.size(), 1u);
  const Vec4 c = banks[0].centre;
  EXPECT_EQ(banks[0].bank.entityId, 40);
  EXPECT_EQ(NaviNearestNodeBank(banks, V(c.x + 10.5f, c.y, c.z), 10.0f), nullptr);
  EXPECT_NE(NaviNearestNodeBank(banks, V(c.x + 9.5f, c.y, c.z), 10.0f), nullptr);
  EXPECT_EQ(NaviNearestNodeBank({}, c, 10.0f), nullptr);
}

TEST(MeshPositionTrackerTest, FindsStaysStepsAndKeepsItsPart) {
  World world;
  PathSearchFilter filter;
  MeshPositionTracker t;
  t.Initialise(-1);
  t.SetSize(0.4f, 1.8f, -1);
  t.filter = &filter;
  t.Update(V(6.3f, 0.0f, 0.2f), V(0.0f, 50.0f, 0.0f), false);
  ASSERT_EQ(t.part, &world.Part(1));
  ASSERT_TRUE(NaviIsOnNode(V(6.3f, 0.0f, 0.2f), t.part, t.triangle, nullptr));
  EXPECT_EQ(t.blockIndex, 0);
  // No move: nothing is tested, not even the closed triangle under it.
  t.part->ChangeNodeFlags(t.triangle, 0, NvmFlag::kClosed);
  t.Update(V(6.3f, 0.0f, 0.2f), V(6.3f, 0.0f, 0.2f), false);
  EXPECT_EQ(filter.startClosed, 0);
  // A forced update tests it: standing on a closed triangle opens closed ground to it.
  const tl_int32 closed = t.triangle;
  t.Update(V(6.3f, 0.0f, 0.2f), V(6.3f, 0.0f, 0.2f), true);
  EXPECT_EQ(filter.startClosed, 1);
  EXPECT_EQ(t.triangle, closed);
  // A step onto the neighbour is found by the local search, without any part search.
  world.lookups = 0;
  t.Update(V(6.8f, 0.0f, 0.8f), V(6.3f, 0.0f, 0.2f), false);
  EXPECT_EQ(world.lookups, 0);
  EXPECT_NE(t.triangle, closed);
  EXPECT_TRUE(NaviIsOnNode(V(6.8f, 0.0f, 0.8f), t.part, t.triangle, nullptr));
  EXPECT_EQ(t.previousTriangle, closed);
  // Off every mesh with no world to search: the part stays, the triangle is its nearest.
  SetNaviWorld(nullptr);
  t.Update(V(30.0f, 0.0f, 0.5f), V(6.8f, 0.0f, 0.8f), false);
  EXPECT_EQ(t.part, &world.Part(1));
  EXPECT_NE(t.triangle, -1);
  Vec4 c;
  t.part->GetCentroidWorld(t.triangle, &c);
  EXPECT_GT(c.x, 9.0f);
}

}  // namespace
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace {

TEST(PartsConnectionReachTest, PartsWithinTheBudgetThroughTheirGates) {
  World world;
  MeshPositionTracker agent;
  agent.Initialise(-1);
  agent.SetSize(0.4f, 1.8f, -1);
  agent.Update(V(1.2f, 0.0f, 0.4f), V(0.0f, 50.0f, 0.0f), false);
  ASSERT_EQ(agent.part, &world.Part(0));
  PartsConnection& graph = *world.GetPartsConnection();
  std::map<PartsConnectionNode*, tl_float32> costs;
  graph.CollectReachableParts(graph.GetNode(0), 100.0f, V(1.2f, 0.0f, 0.4f), &agent, costs);
  ASSERT_EQ(costs.size(), 2u);
  EXPECT_EQ(costs[graph.GetNode(0)], 0.0f);
  // Part 1 costs the mesh path from the agent to the seam gate: about 3.8 m.
  const tl_float32 toSeam = costs[graph.GetNode(1)];
  EXPECT_GT(toSeam, 2.5f);
  EXPECT_LT(toSeam, 5.0f);
  // A budget below that reaches only the start.
  std::map<PartsConnectionNode*, tl_float32> near;
  graph.CollectReachableParts(graph.GetNode(0), toSeam * 0.5f, V(1.2f, 0.0f, 0.4f), &agent, near);
  EXPECT_EQ(near.size(), 1u);
}

}  // namespace
}  // namespace NS_ZARN
