/*
 * Checks how gate-flagged triangles are gathered into gate nodes, and how two such nodes link the
 * mesh parts they belong to. A Block writes a mesh and a matching one-node part graph to memory,
 * loads both, and serves as the block record that owns them. The linking tests take the first gate
 * node of two blocks, link them, and read the outcome from both the nodes and the part graphs.
 * Distance, an existing adjacency and the lifetime of a part are each tested as a separate
 * condition.
 */
#include "Source/Navi/PartGateNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/PartsConnection.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

using gwtools::NavMeshDesc;

// A block of one mesh part with a part graph of one node, for linking gate nodes.
class Block : public NaviBlockRecord {
 public:
  Block(tl_int32 index, const NavMeshDesc& mesh, const Point3& at) : index_(index), part_(this) {
    const std::string s = gwtools::WriteNvm(mesh);
    bytes_.assign(s.begin(), s.end());
    // The same offset goes into the graph's part and into the placement below, so the box in the
    // graph and the placed mesh agree.
    const float offset[3] = {at.x, at.y, at.z};
    const std::string mcp = gwtools::WriteMcp({gwtools::McpPartOfMesh(mesh, 0, offset)});
    mcp_.assign(mcp.begin(), mcp.end());
    EXPECT_TRUE(graph_.Build(mcp_.data(), static_cast<tl_uint32>(mcp_.size())));
    NaviPartPlacement placement;
    placement.position = at;
    part_.SetPartIndex(0);
    EXPECT_TRUE(part_.Setup(&placement, bytes_.data(), static_cast<tl_uint32>(bytes_.size()), u"block"));
  }
  tl_int32 GetBlockIndex() const override { return index_; }
  tl_int32 GetMeshPartCount() const override { return 1; }
  NaviMeshParts* GetMeshPart(tl_int32 i) const override { return i == 0 ? &part_ : nullptr; }
  PartsConnection* GetPartsConnection() const override { return &graph_; }
  NaviMeshParts& Part() { return part_; }
  PartsConnection& Graph() { return graph_; }

 private:
  tl_int32 index_;
  // Members are destroyed in reverse order, so part_ goes first, while graph_ and the byte buffers
  // still exist. Keep this order.
  std::vector<tl_uint8> bytes_, mcp_;
  mutable PartsConnection graph_{this};
  mutable NaviMeshParts part_;
};

// A strip of cells along x whose last `gates` triangles carry the gate flag.
NavMeshDesc Strip(int cells, int gates) {
  NavMeshDesc d = gwtools::GridNavMesh(cells, 1, 1.0f, 0, 0, 0);
  // Flags run backwards from the last triangle. Strip(5, 6) has ten triangles, two per cell, so 4
  // to 9 become gates. `gates` must not exceed the triangle count, or the unsigned index wraps.
  for (int i = 0; i < gates; ++i) d.triangles[d.triangles.size() - 1 - static_cast<std::size_t>(i)].flags |= NvmFlag::kGate;
  return d;
}

TEST(PartGateNodeTest, PatchesOfGateTrianglesMakeNodesOfUpToFour) {
  Block block(0, Strip(5, 6), {0, 0, 0});
  const std::vector<PartGateNode>& nodes = block.Part().GetGateNodes();
  // Six gate triangles at four per node need at least two nodes.
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].count, 4);
  EXPECT_EQ(nodes[0].triangles[0], 4);
  // The next node starts at the lowest gate triangle the first did not take.
  std::vector<tl_int32> first(nodes[0].triangles, nodes[0].triangles + 4);
  tl_int32 lowest = -1;
  for (tl_int32 t = 4; t < 10 && lowest == -1; ++t) {
    if (std::find(first.begin(), first.end(), t) == first.end()) lowest = t;
  }
  EXPECT_EQ(nodes[1].triangles[0], lowest);
  EXPECT_TRUE(AnyPartGateNodeUnconnected(nodes));
  // Without gate triangles there are no nodes, and none is unconnected.
  Block plain(1, Strip(3, 0), {0, 0, 0});
  EXPECT_TRUE(plain.Part().GetGateNodes().empty());
  EXPECT_FALSE(AnyPartGateNodeUnconnected(plain.Part().GetGateNodes()));
}

TEST(PartGateNodeTest, NodesCloserThanFiveMetresLinkTheirParts) {
  // One gate triangle each; the second block is placed so the nodes are 4.99 or 5.0 apart.
  for (const float gap : {4.99f, 5.0f}) {
    Block a(0, Strip(1, 1), {0, 0, 0});
    // Measured from a's real node position, because the node does not sit at the block's origin.
    const Vec4 pa = a.Part().GetGateNodes()[0].position;
    Block b(1, Strip(1, 1), {gap, 0, 0});
    PartGateNode* ga = &a.Part().GetGateNodes()[0];
    PartGateNode* gb = &b.Part().GetGateNodes()[0];
    EXPECT_FLOAT_EQ(gb->position.x - pa.x, gap);
    const bool near = gap < 5.0f;
    EXPECT_EQ(LinkPartGateNodes(ga, gb), near) << gap;
    EXPECT_EQ(ga->IsConnected(), near);
    EXPECT_EQ(a.Graph().GetNeighborNum(0), near ? 1u : 0u);
    if (!near) continue;
    // A second link of the same pair is refused.
    EXPECT_FALSE(LinkPartGateNodes(ga, gb));
    // Unlinking from one end must clear the other node and b's graph entry too.
    EXPECT_TRUE(UnlinkPartGateNodeFromAll(ga));
    EXPECT_FALSE(ga->IsConnected());
    EXPECT_FALSE(gb->IsConnected());
    EXPECT_EQ(b.Graph().GetNeighborNum(0), 0u);
  }
}

TEST(PartGateNodeTest, PartsAlreadyAdjacentDoNotLink) {
  Block a(0, Strip(1, 1), {0, 0, 0});
  Block b(1, Strip(1, 1), {1, 0, 0});
  // The adjacency is made by hand, one call per direction. The blocks stand 1 m apart, so distance
  // cannot be the reason for the refusal below.
  PartsConnection::LinkParts(a.Graph().GetNode(0), b.Graph().GetNode(0));
  PartsConnection::LinkParts(b.Graph().GetNode(0), a.Graph().GetNode(0));
  EXPECT_FALSE(LinkPartGateNodes(&a.Part().GetGateNodes()[0], &b.Part().GetGateNodes()[0]));
  EXPECT_FALSE(a.Part().GetGateNodes()[0].IsConnected());
}

TEST(PartGateNodeTest, APartThatGoesLeavesNoLinkBehind) {
  Block a(0, Strip(1, 1), {0, 0, 0});
  PartGateNode* ga = &a.Part().GetGateNodes()[0];
  {
    // b dies at the closing brace while ga lives on, so its teardown has to remove the link from
    // ga.
    Block b(1, Strip(1, 1), {1, 0, 0});
    ASSERT_TRUE(LinkPartGateNodes(ga, &b.Part().GetGateNodes()[0]));
  }
  EXPECT_FALSE(ga->IsConnected());
}

}  // namespace
}  // namespace NS_ZARN
