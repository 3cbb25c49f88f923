/*
 * Drives the world's navigation blocks frame by frame over the fixture's in-memory world and
 * checks the states, reference counts, gate graphs and lookups that come out. The usual path is to
 * fill a FakeSource, create the manager over it, attach each block's files and call Update until
 * the block has built. Joins between neighbours, unloading and position queries are then tried on
 * the result. Where a block is to build, a SearchEnv is declared first so that it outlives the
 * manager. TwoBlocks packs this setup for the tests that need neighbouring blocks.
 */
#include <gtest/gtest.h>

#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/PartGateNode.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/tests/WorldNvmFixture.h"

namespace NS_ZARN {
namespace {

using namespace navtest;



// The name is what follows the last slash of either kind, without its extension. Up to seven
// characters it gets A and the area in two digits, so n12 in area 3 becomes n12A03; from eight
// characters on it stays as it is.
TEST(WorldNvmTest, MeshNamesOfShortModelsGetTheAreaNumber) {
  struct Case {
    const char* path;
    tl_int32 area;
    const char16_t* name;
  };
  const Case cases[] = {{"N:\\map\\navimesh\\n0000B0.sib", 10, u"n0000B0A10"},
                        {"n12.sib", 3, u"n12A03"},
                        {"N:/map/n0000B0A10.sib", 10, u"n0000B0A10"},
                        {"N:\\map\\n123456", 10, u"n123456A10"}, {"N:\\map\\n1234567", 10, u"n1234567"},
                        {"N:\\map\\n12345678.sib", 10, u"n12345678"}};
  for (const Case& c : cases) EXPECT_EQ(WorldBlockNvm::MeshNameOf(c.path, c.area), c.name) << c.path;
}

// Follows one block through its whole life: idle, loading, built, releasing, released and idle
// again, with the references it holds on the way.
TEST(WorldNvmTest, AttachedFilesBuildOneStageAFrameFromTheNextFrame) {
  SearchEnv env;
  FakeSource source;
  source.AddTwoPartBlock(0, -10.0f, false, true);
  WorldNvmManImpl man(&source);
  WorldBlockNvm& block = *man.GetBlockNvm(0);
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kIdle);
  // An idle block already reports the last stage, so the stage alone does not show that a block
  // has built; IsBuilt does.
  EXPECT_EQ(block.GetBuildStage(), WorldBlockNvm::kStageDone);
  AttachOwnFiles(block, source.blocks[0]);
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kLoading);
  EXPECT_EQ(block.GetBuildStage(), WorldBlockNvm::kStageGates);
  EXPECT_EQ(source.blocks[0].mcg.refs, 1);
  EXPECT_EQ(block.GetPathPrefix(), u"navimesh:/m10_00_00_00/");
  // Nothing is built at the attachment; the updates run one stage each.
  EXPECT_EQ(block.GetGateConnection(), nullptr);
  // The stages seen after each update, not those it runs: the first update does the gates and
  // leaves the block at the parts.
  const tl_int32 stages[] = {WorldBlockNvm::kStageParts, WorldBlockNvm::kStageMeshes, WorldBlockNvm::kStageJoin,
                             WorldBlockNvm::kStageDone};
  for (tl_int32 expected : stages) {
    man.Update();
    EXPECT_EQ(block.GetBuildStage(), expected);
  }
  EXPECT_TRUE(block.IsBuilt());
  EXPECT_FALSE(block.IsSinglePartMap());
  ASSERT_NE(block.GetMeshPart(1), nullptr);
  // The model n0B1 with the area number appended, which is also the key of the mesh in the source.
  EXPECT_EQ(block.GetMeshPart(1)->GetName(), u"n0B1A10");
  EXPECT_EQ(block.GetMeshPart(1)->GetPartIndex(), 1);
  // The block id is the layout's map id; with block number 0 just the area's byte is set.
  EXPECT_EQ(block.GetMeshPart(1)->GetBlockId(), static_cast<tl_int32>(10u << 24));
  // The part nodes carry their layout parts' values.
  EXPECT_EQ(block.GetPartsConnection()->GetNode(1)->layoutValue[0], 2);
  EXPECT_EQ(source.meshes[u"n0B0A10"].refs, 1);
  // A block updated by its preparation task in this frame is skipped by the manager.
  block.updatedThisFrame = 1;
  block.RequestUnload();  // state 1: the request waits for the update
  // This update skips the block and merely clears the flag, so the unload request is still waiting
  // when the next one runs.
  man.Update();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kLoading);
  EXPECT_EQ(block.updatedThisFrame, 0);
  man.Update();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kReleasing);
  man.Update();
  // The parts and references are gone in this state already; the step to idle takes one more
  // update.
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kReleased);
  EXPECT_EQ(block.GetMeshPart(0), nullptr);
  EXPECT_EQ(source.blocks[0].mcg.refs, 0);
  EXPECT_EQ(source.meshes[u"n0B0A10"].refs, 0);
  man.Update();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kIdle);
}

// While a block is releasing, its graphs still stand. Attaching again before the next update takes
// it straight back to active without a new build.
TEST(WorldNvmTest, AttachInStateThreeCancelsTheUnloadAndKeepsTheGraphs) {
  SearchEnv env;
  FakeSource source;
  source.AddTwoPartBlock(0, -10.0f, false, false);
  WorldNvmManImpl man(&source);
  WorldBlockNvm& block = *man.GetBlockNvm(0);
  AttachOwnFiles(block, source.blocks[0]);
  ASSERT_TRUE(BuildBlock(man, 0));
  man.ActivateBlock(0);
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kActive);
  GateConnection* gates = block.GetGateConnection();
  block.RequestUnload();
  // From the active state the request takes effect at once, whereas a loading block waits for its
  // update.
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kReleasing);
  AttachOwnFiles(block, source.blocks[0]);
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kActive);
  // Had the unload still been pending, this update would have released the graphs.
  man.Update();
  EXPECT_EQ(block.GetGateConnection(), gates);
  EXPECT_TRUE(block.IsBuilt());
  EXPECT_TRUE(man.IsBlockActive(0));
}

// A block that waits for its area has nothing built, so an unload request returns it to idle at
// once, and later updates must not ask for its files.
TEST(WorldNvmTest, UnloadBeforeTheAreaLoadedRequestsNothing) {
  FakeSource source;
  source.AddTwoPartBlock(0, -10.0f, false, false);
  source.blocks[0].mcg.loaded = false;  // handed over but not loaded: the block waits
  WorldNvmManImpl man(&source);
  WorldBlockNvm& block = *man.GetBlockNvm(0);
  AttachOwnFiles(block, source.blocks[0]);
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kLoadRequested);
  block.RequestUnload();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kIdle);
  man.Update();
  EXPECT_TRUE(source.requests.empty());
  // No reference to the part file may be left over from the attachment.
  EXPECT_EQ(source.blocks[0].mcp.refs, 0);
}

// The wait is counted in updates: after 254 the block still waits with the counter at 254, and the
// 255th sends it back to idle and clears the counter.
TEST(WorldNvmTest, ABlockWhoseAreaNeverLoadsGivesUpAfter255Updates) {
  FakeSource source;
  source.AddTwoPartBlock(0, -10.0f, false, false);
  source.blocks[0].mcg.loaded = false;
  WorldNvmManImpl man(&source);
  WorldBlockNvm& block = *man.GetBlockNvm(0);
  AttachOwnFiles(block, source.blocks[0]);
  for (int i = 0; i < 254; ++i) man.Update();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kLoadRequested);
  EXPECT_EQ(block.GetWaitCounter(), 254);
  man.Update();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kIdle);
  EXPECT_EQ(block.GetWaitCounter(), 0);
  // With its area loaded the block requests its three files itself.
  AttachOwnFiles(block, source.blocks[0]);
  // With the area marked as loaded, the next update makes the requests instead of counting on. The
  // gate file comes first and the nvmbnd last.
  man.RequestAreaLoad(0);
  man.Update();
  ASSERT_EQ(source.requests.size(), 3u);
  EXPECT_EQ(source.requests[0], u"map:/m10_00_00_00/m10_00_00_00.mcg");
  EXPECT_EQ(source.requests[2], u"map:/m10_00_00_00/m10_00_00_00.nvmbnd");
  // The state moves on although the gate file's record still says it is not loaded.
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kLoading);
}

// Each case spoils the source before the manager is created. Whatever stage fails, the block must
// end idle, without graphs and without a reference to a file or mesh.
TEST(WorldNvmTest, BlocksThatCannotBuildEndUnloaded) {
  struct Case {
    const char* what;
    void (*spoil)(FakeSource&);
  };
  const Case cases[] = {
      {"a layout without navigation-mesh parts", [](FakeSource& s) { s.blocks[0].layout.parts.clear(); }},
      {"a mesh of another version", [](FakeSource& s) { s.meshes[u"n0B1A10"].version = 2; }},
      {"a missing mesh", [](FakeSource& s) { s.meshes.erase(u"n0B0A10"); }},
      {"an unreadable gate file", [](FakeSource& s) { s.blocks[0].mcg.bytes.resize(10); }},
      {"an unreadable part file", [](FakeSource& s) { s.blocks[0].mcp.bytes[0] = 7; }},
      {"part connections of another size", [](FakeSource& s) {
         // Writes one part record where the layout has two parts. The file itself can be read; it
         // is the count that does not fit.
         s.blocks[0].mcp.bytes = Bytes(gwtools::WriteMcp({gwtools::TwoPartBlock(-10.0f, false, false, -1).mcp[0]}));
       }},
  };
  for (const Case& c : cases) {
    SearchEnv env;
    FakeSource source;
    source.AddTwoPartBlock(0, -10.0f, false, false);
    c.spoil(source);
    WorldNvmManImpl man(&source);
    man.RequestAreaLoad(0);
    WorldBlockNvm& block = *man.GetBlockNvm(0);
    AttachOwnFiles(block, source.blocks[0]);
    // Ten updates leave room for the failing stage and for the release states after it.
    for (int i = 0; i < 10; ++i) man.Update();
    EXPECT_EQ(block.GetState(), WorldBlockNvm::kIdle) << c.what;
    EXPECT_FALSE(block.IsBuilt()) << c.what;
    EXPECT_EQ(block.GetGateConnection(), nullptr) << c.what;
    EXPECT_EQ(source.blocks[0].mcg.refs, 0) << c.what;
    // Looks at the meshes that were found as well: one acquired before the failure must be given
    // back too.
    for (auto& [name, m] : source.meshes) EXPECT_EQ(m.refs, 0) << c.what;
  }
}

TEST(WorldNvmTest, ABlockWithoutGatesIsASinglePartMap) {
  SearchEnv env;
  FakeSource source;
  FakeBlock& b = source.AddTwoPartBlock(0, -10.0f, false, false);
  // A gate file with no gates is still a valid file, so the block builds, unlike one whose file
  // cannot be read.
  b.mcg.bytes = Bytes(gwtools::WriteMcg({}, {}));
  WorldNvmManImpl man(&source);
  AttachOwnFiles(*man.GetBlockNvm(0), b);
  ASSERT_TRUE(BuildBlock(man, 0));
  EXPECT_TRUE(man.GetBlockNvm(0)->IsSinglePartMap());
  EXPECT_TRUE(man.FirstBlockHasNoGates());
}

// Two blocks along x whose facing gate triangles lie about 2.5 m apart.
struct TwoBlocks {
  // The member order matters. Destruction runs backwards: the manager goes first, then the source
  // whose records it refers to, then the search service.
  SearchEnv env;
  FakeSource source;
  std::unique_ptr<WorldNvmManImpl> man;
  explicit TwoBlocks(bool ignore = false) {
    // Block 0 starts at x -10 with a gate on its east side and a door of id 1000101; block 1
    // starts at x 10 with a gate on its west side.
    source.AddTwoPartBlock(0, -10.0f, false, true, 1000101);
    source.AddTwoPartBlock(1, 10.0f, true, false);
    man = std::make_unique<WorldNvmManImpl>(&source);
    // Must be set before the blocks build, because joining is the last stage of the build.
    man->ignoreJoin = ignore ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
      AttachOwnFiles(*man->GetBlockNvm(i), source.blocks[static_cast<std::size_t>(i)]);
      // Block 0 is built before block 1 has its files, so the join happens in block 1's build.
      // EXPECT is used because ASSERT returns from the function, which a constructor does not
      // allow.
      EXPECT_TRUE(BuildBlock(*man, i));
    }
  }
  WorldBlockNvm& Block(int i) { return *man->GetBlockNvm(i); }
  // Gathers live dynamic gates and the dummies left in their place, so callers tell them apart
  // with IsDummy. They come in gate order, which lets two calls be compared entry by entry.
  // Without a gate graph the list is empty.
  std::vector<GateNode*> DynamicGates(int i) {
    std::vector<GateNode*> out;
    GateConnection* g = Block(i).GetGateConnection();
    for (tl_int32 k = 0; g && k < g->GetGateCount(); ++k) {
      if (g->GetGate(k)->dynamic || g->GetGate(k)->IsDummy()) out.push_back(g->GetGate(k));
    }
    return out;
  }
};

TEST(WorldNvmTest, BuiltBlocksJoinThroughDynamicGatesAndSeparateOnUnload) {
  TwoBlocks w;
  // Block 0's east part and block 1's west part are adjacent in both part graphs.
  PartsConnectionNode* east = w.Block(0).GetPartsConnection()->GetNode(1);
  PartsConnectionNode* west = w.Block(1).GetPartsConnection()->GetNode(0);
  auto adjacent = [](PartsConnectionNode* a, PartsConnectionNode* b) {
    return std::find(a->adjacent.begin(), a->adjacent.end(), b) != a->adjacent.end();
  };
  EXPECT_TRUE(adjacent(east, west));
  EXPECT_TRUE(adjacent(west, east));
  // The older block holds the dynamic gates; each has run-time edges in both graphs,
  // costed by a mesh search (a finite cost, never the unjoined one).
  const std::vector<GateNode*> dynamic = w.DynamicGates(0);
  ASSERT_FALSE(dynamic.empty());
  EXPECT_TRUE(w.DynamicGates(1).empty());
  // The indices are kept as numbers because the gates are replaced on unload; after that only the
  // size of the old list is read.
  std::vector<tl_int32> indices;
  for (GateNode* g : dynamic) {
    indices.push_back(g->nodeIndex);
    EXPECT_EQ(g->blockIndex, 0);
    ASSERT_FALSE(g->edges.empty());
    for (const GateEdge* e : g->edges) {
      // A record of -1 marks an edge made at run time, and runtimeEdges below counts by the same
      // mark.
      EXPECT_EQ(e->record, -1);
      EXPECT_GT(e->linkCost, 0.0f);
      EXPECT_LT(e->linkCost, GateConnection::kUnjoinedCost);
    }
  }
  auto runtimeEdges = [](GateConnection* g) {
    int n = 0;
    for (tl_int32 k = 0; g && k < g->GetEdgeCount(); ++k) n += g->GetEdge(k)->record == -1 ? 1 : 0;
    return n;
  };
  EXPECT_GT(runtimeEdges(w.Block(0).GetGateConnection()), 0);
  EXPECT_GT(runtimeEdges(w.Block(1).GetGateConnection()), 0);

  // Block 1 unloads: block 0 keeps dummies in the same places.
  w.Block(1).RequestUnload();
  // The block was built but never activated, so the first update takes up the request, the second
  // releases and the third reaches idle.
  for (int i = 0; i < 3; ++i) w.man->Update();
  EXPECT_EQ(w.Block(1).GetState(), WorldBlockNvm::kIdle);
  std::vector<GateNode*> dummies = w.DynamicGates(0);
  ASSERT_EQ(dummies.size(), dynamic.size());
  for (std::size_t k = 0; k < dummies.size(); ++k) {
    EXPECT_TRUE(dummies[k]->IsDummy());
    // Each dummy keeps the node index of the gate it replaces.
    EXPECT_EQ(dummies[k]->nodeIndex, indices[k]);
  }
  // The edges, unlike the gates, leave nothing behind.
  EXPECT_EQ(runtimeEdges(w.Block(0).GetGateConnection()), 0);
  // The node west belonged to the unloaded block, so its address is compared but never followed.
  // That is why the opposite direction is not tested here.
  EXPECT_FALSE(adjacent(east, west));
  // Block 1 comes back: new dynamic gates fill the dummies' places.
  AttachOwnFiles(w.Block(1), w.source.blocks[1]);
  ASSERT_TRUE(BuildBlock(*w.man, 1));
  const std::vector<GateNode*> again = w.DynamicGates(0);
  ASSERT_EQ(again.size(), dynamic.size());
  for (std::size_t k = 0; k < again.size(); ++k) {
    EXPECT_TRUE(again[k]->dynamic);
    EXPECT_FALSE(again[k]->IsDummy());
    EXPECT_EQ(again[k]->nodeIndex, indices[k]);
  }
}

// With joining off, the gate nodes are seen as the block's own build left them.
TEST(WorldNvmTest, GateNodesOfAPlacedPartSitAtTheMeanOfTheirCentroids) {
  TwoBlocks w(true);
  // Block 1's west part is placed at x 10; its gate triangles' centroids lie 0.83 m into it.
  const auto& nodes = w.Block(1).GetMeshPart(0)->GetGateNodes();
  ASSERT_FALSE(nodes.empty());
  for (const PartGateNode& n : nodes) {
    // More than one triangle went into each node, so its position is a real mean and not a single
    // centroid.
    EXPECT_GT(n.count, 1);
    // The part's offset is included: 10 plus 0.8333 from the part's edge.
    EXPECT_NEAR(n.position.x, 10.8333f, 1e-3f);
  }
}

// The gate picks of a part: over the gates of the edges that run on it. Block 0's west
// part (x -10 to 0) has the edge from its middle gate (x -5) to the seam gate (x 0); its
// east part the edge from the seam gate to its middle gate (x 5).
TEST(WorldNvmTest, GatePicksOfAPartGoOverTheGatesOfItsEdges) {
  // Joining is off, so the gates at hand are those of the block's own file.
  TwoBlocks w(true);
  NaviMeshParts* west = w.Block(0).GetMeshPart(0);
  NaviMeshParts* east = w.Block(0).GetMeshPart(1);
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  GateConnection* gates = w.Block(0).GetGateConnection();
  ASSERT_NE(gates, nullptr);
  // From x -9 on the west part, the gate at -5 is 4 away and the one at 0 is 9 away, so gate 0 is
  // nearest and x 0 farthest. From x 1 the two swap roles. The seam gate 1 is a candidate for both
  // parts, but gate 2 is never one for the west part.
  struct Case {
    NaviMeshParts* part;
    Vec4 from;
    tl_float32 farthestX, nearestX;
    tl_int32 nearestGate;
  } const cases[] = {
      {west, Vec4{-9.0f, 0.0f, 0.0f, 1.0f}, 0.0f, -5.0f, 0},
      {west, Vec4{1.0f, 0.0f, 0.0f, 1.0f}, -5.0f, 0.0f, 1},
      {east, Vec4{9.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 5.0f, 2},
      {east, Vec4{-3.0f, 0.0f, 0.0f, 1.0f}, 5.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    const NaviGatePicks picks = NaviPickGates(c.from, c.part);
    EXPECT_FLOAT_EQ(c.farthestX, picks.farthestPosition.x) << c.from.x;
    EXPECT_FLOAT_EQ(c.nearestX, picks.nearestPosition.x) << c.from.x;
    EXPECT_EQ(gates->GetGate(c.nearestGate), picks.nearest) << c.from.x;
  }
  // Without a part: nothing picked.
  const NaviGatePicks none = NaviPickGates(Vec4{0.0f, 0.0f, 0.0f, 1.0f}, nullptr);
  // The result can be read without a part too: a null gate, and positions at the origin with w at
  // 1.
  EXPECT_EQ(nullptr, none.nearest);
  EXPECT_EQ(1.0f, none.farthestPosition.w);
  EXPECT_EQ(0.0f, none.nearestPosition.x);
}

TEST(WorldNvmTest, TheIgnoreSwitchNeitherJoinsNorSeparates) {
  TwoBlocks w(true);
  EXPECT_TRUE(w.DynamicGates(0).empty());
  // Joined by hand, the switch keeps the gates through an unload.
  w.man->ignoreJoin = 0;
  std::vector<PartGateNode*> nodes;
  // Does by hand what the join stage was kept from doing: collects block 1's open gate nodes and
  // joins them to the neighbour.
  w.Block(1).GatherUnconnectedGateNodes(nodes);
  w.man->JoinBlockParts(nodes, &w.Block(1));
  const std::size_t joined = w.DynamicGates(0).size();
  // Must not be 0, or the comparison after the removal would hold even if joining had done
  // nothing.
  ASSERT_GT(joined, 0u);
  w.man->ignoreJoin = 1;
  // The switch is on again by now, so this call must leave the gates live, without turning them
  // into dummies.
  w.man->RemoveBlockConnections(&w.Block(1));
  ASSERT_EQ(w.DynamicGates(0).size(), joined);
  for (GateNode* g : w.DynamicGates(0)) EXPECT_FALSE(g->IsDummy());
}

TEST(WorldNvmTest, NodeBankFlagsToggleTwiceAndInvalidateTheGateCacheEachTime) {
  TwoBlocks w;
  WorldBlockNvm& block = w.Block(0);
  NaviMeshParts* part = block.GetMeshPart(0);
  // The triangle nearest to local (9, 4) in the first part, which belongs to the door's bank.
  const std::int32_t t = gwtools::NearestTriangle(gwtools::TwoPartBlock(-10.0f, false, true, 1000101).parts[0], 9.0f, 4.0f);
  tl_uint32 before = 0;
  ASSERT_TRUE(part->GetNodeFlags(t, &before));
  GateValidPathCacheDb* cache = block.GetGateConnection()->GetCache();
  ASSERT_NE(cache, nullptr);
  const auto& related = part->GetRelatedGates();
  ASSERT_GE(related.size(), 2u);
  // The second member of each pair is the gate's index, the form in which the cache takes it.
  const tl_int32 a = related[0].second, b = related[1].second;
  for (int round = 0; round < 2; ++round) {
    // Stored again in each round, because the change of flags empties the entry. It is stored as
    // (a, b) and looked up as (b, a): either order finds it.
    cache->Store(a, b, 0, 1, 3.0f);
    ASSERT_NE(cache->Lookup(0, b, a), 0);
    EXPECT_TRUE(w.man->SetNodeFlagsByEntityId(block.GetMapId(), 1000101, 0x80000000u, 2));
    EXPECT_EQ(cache->Lookup(0, b, a), 0) << round;
  }
  tl_uint32 after = 0;
  part->GetNodeFlags(t, &after);
  // Operation 2 ran twice with the same bits, so the flags are back where they began.
  EXPECT_EQ(after, before);
  EXPECT_FALSE(w.man->SetNodeFlagsByEntityId(0x01020000u, 1000101, 1, 0));  // no such block
  // The result says whether the block was found, not whether a mesh carried the id.
  EXPECT_TRUE(w.man->SetNodeFlagsByEntityId(block.GetMapId(), 4242, 1, 0));  // no mesh has the id
}

TEST(WorldNvmTest, TheNodeBanksUnderAPositionGiveTheirEntityIds) {
  TwoBlocks w;
  const tl_uint32 mapId = w.Block(0).GetMapId();
  // Block 0's door bank holds the triangles of its first part next to local (9, 4):
  // world (-1, 0, 4).
  struct Case {
    tl_uint32 mapId;
    Vec4 at;
    bool found;
  } const cases[] = {
      {mapId, {-1.0f, 0.0f, 4.0f, 1.0f}, true},
      {mapId, {-1.0f, 0.3f, 4.0f, 1.0f}, true},     // within half a metre above
      {mapId, {-1.0f, 3.0f, 4.0f, 1.0f}, false},    // too far above
      {mapId, {-6.0f, 0.0f, -6.0f, 1.0f}, false},   // a triangle of no bank
      {w.Block(1).GetMapId(), {-1.0f, 0.0f, 4.0f, 1.0f}, false},  // the other block has none
      {0x01020000u, {-1.0f, 0.0f, 4.0f, 1.0f}, false},            // no such block
  };
  for (const Case& c : cases) {
    // A fresh list for each case, because a find appends to what is already there.
    std::vector<tl_int32> ids;
    EXPECT_EQ(w.man->FindNodesAtPosition(c.mapId, c.at, &ids), c.found) << c.at.x << " " << c.at.y << " " << c.at.z;
    // A find without a hit must leave the list empty.
    EXPECT_EQ(ids, c.found ? std::vector<tl_int32>{1000101} : std::vector<tl_int32>{});
  }
  // A second find appends no id twice.
  std::vector<tl_int32> ids = {1000101};
  // The result is true although nothing is appended: it tells that a bank was found, not that the
  // list grew.
  EXPECT_TRUE(w.man->FindNodesAtPosition(mapId, {-1.0f, 0.0f, 4.0f, 1.0f}, &ids));
  EXPECT_EQ(ids.size(), 1u);
}

TEST(WorldNvmTest, BlockLookupTakesThePartTestFirstThenTheNearestBox) {
  SearchEnv env;
  FakeSource source;
  // Block 1 spans x 0..30 with parts at 0..10 and 20..30 (gwtools places part 1 right
  // after part 0, so its second part is moved); block 3 fills the gap.
  for (int i = 0; i < 4; ++i) {
    // Block 0 starts at x 100, block 1 at 0, block 2 at 300 and block 3 at 10.
    gwtools::NavBlockDesc d = gwtools::TwoPartBlock(i == 1 ? 0.0f : i == 3 ? 10.0f : 100.0f * static_cast<float>(i + 1),
                                                    false, false, -1);
    if (i == 1) {
      d.offsets[1][0] = 20.0f;
      // The part record is made from the mesh and its offset, so moving the part means making the
      // record anew and then setting its link to part 0 again.
      d.mcp[1] = gwtools::McpPartOfMesh(d.parts[1], 1, d.offsets[1]);
      d.mcp[1].links = {0};
    }
    if (i == 3) {
      // The part record, the link to it and, further down, the layout part must go together: a
      // block whose part records differ in number from its layout parts does not build.
      d.mcp.pop_back();
      d.mcp[0].links = {};
    }
    source.AddBlock(i, d);
    if (i == 3) source.blocks.back().layout.parts.pop_back(), source.blocks.back().layout.present.pop_back();
  }
  WorldNvmManImpl man(&source);
  for (int i = 0; i < 4; ++i) {
    AttachOwnFiles(*man.GetBlockNvm(i), source.blocks[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(BuildBlock(man, i)) << i;
  }
  // x 15 lies inside block 1's box from 0 to 30 but in the gap between its parts, so the box test
  // alone could name the wrong block. Block 3's part covers the spot.
  EXPECT_EQ(man.FindBlockIndexByPosition(At(15.0f, 0.0f, 0.0f)), 3);
  EXPECT_EQ(man.FindBlockIndexByPosition(At(5.0f, 0.0f, 0.0f)), 1);
  // Off every part: the box nearest (block 0 spans 100..120).
  EXPECT_EQ(man.FindBlockIndexByPosition(At(95.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(man.FindBlockIndexByPosition(At(5.0f, 30.0f, 0.0f)), 1);
  FakeSource empty;
  WorldNvmManImpl none(&empty);
  // With no block to choose from, the lookup gives -1.
  EXPECT_EQ(none.FindBlockIndexByPosition(At(0.0f, 0.0f, 0.0f)), -1);
}

// The source offers 30 blocks and 12 areas, more than the manager's arrays hold. What lies beyond
// is dropped, and asking for it gives null.
TEST(WorldNvmTest, AWorldLargerThanTheArraysKeepsWhatFits) {
  FakeSource source;
  for (int i = 0; i < 30; ++i) source.AddTwoPartBlock(i, 40.0f * static_cast<float>(i), false, false);
  source.areaNumbers.assign(12, 10);
  WorldNvmManImpl man(&source);
  EXPECT_EQ(man.GetBlockCount(), WorldNvmManImpl::kMaxBlocks);
  EXPECT_EQ(man.GetAreaCount(), WorldNvmManImpl::kMaxAreas);
  EXPECT_EQ(man.GetBlockNvm(27), nullptr);
  // The source reports 30 blocks for area 0, so the area's own count has to be cut as well, or it
  // would run past the block array.
  EXPECT_EQ(man.GetAreaNvm(0)->GetBlockCount(), WorldNvmManImpl::kMaxBlocks);
}

}  // namespace
}  // namespace NS_ZARN
