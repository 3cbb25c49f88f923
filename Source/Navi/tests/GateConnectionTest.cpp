#include "Source/Navi/GateConnection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/PartGateNode.h"
#include "Source/Navi/PathSearch.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

using gwtools::McgEdge;
using gwtools::McgGate;

McgGate Gate(float x, float z, std::vector<std::pair<std::uint32_t, std::uint32_t>> links) {
  McgGate g;
  g.position[0] = x;
  g.position[2] = z;
  g.links = links;
  return g;
}

McgEdge Edge(std::uint32_t a, std::uint32_t b, float cost) {
  McgEdge e;
  e.gates[0] = a;
  e.gates[1] = b;
  e.cost = cost;
  return e;
}

// A block of one strip part (10 cells of 1 m along x) and a gate graph over it: gate 0 at
// the strip's start, gate 1 at its end, gate 2 ten metres further along.
class GateBlock : public NaviBlockRecord {
 public:
  explicit GateBlock(const std::string& mcg) : mcg_(mcg.begin(), mcg.end()) {
    const std::string s = gwtools::WriteNvm(gwtools::GridNavMesh(10, 1, 1.0f, 0, 0, 0));
    nvm_.assign(s.begin(), s.end());
    part_.SetPartIndex(0);
    EXPECT_TRUE(part_.Setup(nullptr, nvm_.data(), static_cast<tl_uint32>(nvm_.size()), u"strip"));
    built = graph_.Build(mcg_.data(), static_cast<tl_uint32>(mcg_.size()));
    PathSearchEnv::Create();
    PathSearchEnv::CreateScheduler();
  }
  ~GateBlock() override { PathSearchEnv::Destroy(); }
  tl_int32 GetBlockIndex() const override { return 3; }
  tl_int32 GetMeshPartCount() const override { return 1; }
  NaviMeshParts* GetMeshPart(tl_int32 i) const override { return i == 0 ? &part_ : nullptr; }
  PartsConnection* GetPartsConnection() const override { return nullptr; }
  GateConnection* GetGateConnection() const override { return &graph_; }
  GateConnection& Graph() { return graph_; }
  NaviMeshParts& Part() { return part_; }
  bool built = false;

 private:
  std::vector<tl_uint8> mcg_, nvm_;
  mutable NaviMeshParts part_{this};
  mutable GateConnection graph_{this};
};

std::string ThreeGates() {
  return gwtools::WriteMcg({Gate(0.3f, 0.3f, {{1, 0}}), Gate(9.7f, 0.7f, {{0, 0}, {2, 1}}), Gate(19.7f, 0.7f, {{1, 1}})},
                           {Edge(0, 1, 9.0f), Edge(1, 2, -4.0f)});
}

TEST(GateConnectionTest, BuildsGatesEdgesAndLinks) {
  GateBlock block(ThreeGates());
  ASSERT_TRUE(block.built);
  GateConnection& g = block.Graph();
  EXPECT_EQ(g.GetGateCount(), 3);
  EXPECT_EQ(g.GetNeighborNum(1), 2u);
  EXPECT_EQ(g.GetNeighbor(1, 1), 2);
  EXPECT_EQ(g.GetNeighbor(1, 2), -1);
  EXPECT_EQ(g.GetNeighborNum(9), 0u);
  // Heuristic: twice the distance of gates 10 m apart.
  EXPECT_FLOAT_EQ(g.GetHeuristicCost(1, 2, nullptr), 20.0f);
  EXPECT_EQ(g.GetHeuristicCost(1, 7, nullptr), PathFinding::kNoCost);
  // A negative cost from the file is read as 0.
  EXPECT_EQ(g.GetEdge(1)->linkCost, 0.0f);
  PathSearchFilter f;
  EXPECT_FLOAT_EQ(g.GetCost(0, 1, &f), 9.0f);
  EXPECT_EQ(g.GetCost(0, 1, nullptr), PathFinding::kNoCost);
  EXPECT_EQ(g.GetCost(0, 2, &f), PathFinding::kNoCost);
  std::vector<tl_int32> ends;
  g.GetEndpoints(g.GetEdge(0), g.GetGate(1), ends);
  EXPECT_TRUE(ends.empty());
}

TEST(GateConnectionTest, MeshChecksAndTheCache) {
  GateBlock block(ThreeGates());
  ASSERT_TRUE(block.built);
  GateConnection& g = block.Graph();
  GateValidPathCacheDb& cache = *g.GetCache();
  // Handle -1: every link passes and the cache is never touched.
  PathSearchFilter nobody;
  EXPECT_TRUE(g.IsValidEdge(1, 0, &nobody));
  EXPECT_EQ(cache.Find(0, 0, 1), nullptr);
  // A character: the mesh joins gates 0 and 1 (state 1 stored with the mesh cost); edge 1
  // runs on part 0 too but its far gate lies off the strip's end, still on the nearest
  // triangle, so it is joined as well.
  PathSearchFilter someone;
  someone.characterHandle = 4;
  someone.cacheMask = 0x20;
  EXPECT_TRUE(g.IsValidEdge(1, 0, &someone));
  const GateValidPathCacheRecord* r = cache.Find(0, 0x20, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetState(), 1);
  EXPECT_GT(r->cost, 0.0f);
  EXPECT_FLOAT_EQ(g.GetCost(0, 1, &someone), r->cost);
  // Closing the strip's middle: the cached answer stands until the pair is cleared.
  block.Part().ChangeNodeFlags(10, 0, NvmFlag::kClosed);
  block.Part().ChangeNodeFlags(11, 0, NvmFlag::kClosed);
  EXPECT_TRUE(g.IsValidEdge(1, 0, &someone));
  cache.ClearPair(0, 1);
  EXPECT_FALSE(g.IsValidEdge(1, 0, &someone));
  EXPECT_EQ(cache.Find(0, 0x20, 1)->GetState(), 2);
  // The search's own start gate as the target: from the filter's position, never cached.
  PathSearchFilter start = someone;
  start.gateIndex = 2;
  start.position = {18.0f, 0.0f, 0.5f, 1.0f};
  EXPECT_TRUE(g.IsValidEdge(2, 1, &start));
  EXPECT_EQ(cache.Find(1, 0x20, 2), nullptr);
}

TEST(GateConnectionTest, DamagedFilesBuildNothing) {
  // An edge link past the edge count leaves the gate's two lists unequal.
  GateBlock past(gwtools::WriteMcg({Gate(0, 0, {{1, 5}}), Gate(1, 0, {{0, 0}})}, {Edge(0, 1, 1.0f)}));
  EXPECT_FALSE(past.built);
  GateBlock badGate(gwtools::WriteMcg({Gate(0, 0, {})}, {Edge(0, 4, 1.0f)}));
  EXPECT_FALSE(badGate.built);
  const std::string good = ThreeGates();
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {{"version 2", 0, 2}, {"gates past the end", 8, 100000}, {"edges past the end", 16, 100000},
               {"links past the end", 24, 0x10000000}, {"end triangles past the end", 24 + 3 * 32 + 4, 0x10000000}};
  for (const Case& c : cases) {
    std::string s = good;
    std::memcpy(&s[c.at], &c.value, 4);
    GateBlock b(s);
    EXPECT_FALSE(b.built) << c.what;
    EXPECT_EQ(b.Graph().GetGateCount(), 0) << c.what;
  }
}

TEST(GateConnectionTest, RunTimeEdgesAndDynamicGates) {
  GateBlock block(ThreeGates());
  ASSERT_TRUE(block.built);
  GateConnection& g = block.Graph();
  // A run-time edge between two file gates on part 0: its cost is the mesh path's.
  GateEdge* edge = g.AddEdge(new GateEdge());
  edge->gates[0] = g.GetGate(0);
  edge->gates[1] = g.GetGate(1);
  edge->blockIndex = 3;
  edge->meshPart = 0;
  EXPECT_TRUE(g.RecomputeEdgeCost(edge));
  EXPECT_GT(edge->linkCost, 5.0f);
  EXPECT_EQ(edge->linkCost, edge->floodCost);
  // No path: 99999 in both costs.
  for (tl_int32 t = 8; t < 12; ++t) block.Part().ChangeNodeFlags(t, 0, NvmFlag::kClosed);
  EXPECT_FALSE(g.RecomputeEdgeCost(edge));
  EXPECT_EQ(edge->linkCost, GateConnection::kUnjoinedCost);
  EXPECT_EQ(edge->floodCost, GateConnection::kUnjoinedCost);
  // A dynamic gate's id from its ends' first triangles and the block.
  PartGateNode a, b;
  a.owner = &block.Part();
  a.count = 1;
  a.triangles[0] = 1234;
  a.position = {0, 0, 0, 1};
  b.owner = &block.Part();
  b.count = 1;
  b.triangles[0] = 7;
  b.position = {2, 0, 4, 1};
  GateNode* dynamic = g.AddDynamicGate(GateConnection::MakeDynamicGate(&a, &b, 101));
  ASSERT_NE(dynamic, nullptr);
  EXPECT_EQ(dynamic->id, (1234 % 999) * 1000 + (101 % 99) * 1000000 + 7);
  EXPECT_EQ(dynamic->nodeIndex, 3);
  const Vec4 mid = g.GetGatePosition(dynamic);
  EXPECT_FLOAT_EQ(mid.x, 1.0f);
  EXPECT_FLOAT_EQ(mid.z, 2.0f);
  // Replaced by a dummy it keeps its index and id; a new gate of that id takes the place.
  ASSERT_TRUE(g.ReplaceByDummies({dynamic}));
  EXPECT_TRUE(g.GetGate(3)->IsDummy());
  EXPECT_EQ(g.GetGate(3)->nodeIndex, 3);
  GateNode* again = g.AddDynamicGate(GateConnection::MakeDynamicGate(&a, &b, 101));
  EXPECT_EQ(again->nodeIndex, 3);
  EXPECT_EQ(g.GetGateCount(), 4);
}

TEST(GateConnectionTest, GatesRegisterWithTheirParts) {
  GateBlock block(ThreeGates());
  ASSERT_TRUE(block.built);
  block.Graph().RegisterGatesWithParts();
  EXPECT_EQ(block.Part().GetRelatedGates().size(), 3u);
  EXPECT_EQ(block.Graph().GetGate(1)->parts[0], std::make_pair(3, 0));
  std::vector<GateNode*> gates;
  EXPECT_TRUE(block.Graph().CollectGatesOfPart(&block.Part(), gates));
  EXPECT_EQ(gates.size(), 3u);
}

}  // namespace
}  // namespace NS_ZARN
