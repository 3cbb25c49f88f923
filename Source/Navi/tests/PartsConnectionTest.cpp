/*
 * Builds part graphs from files written in memory and checks point lookup, neighbour and cost
 * queries, run-time links and the rejection of damaged input. Box describes one part by its bounds
 * and its links, and Built keeps the file bytes together with the graph made from them. Links in a
 * file are indices into the same list of parts, so the order of the Box calls fixes the numbers
 * used in the expectations.
 */
#include "Source/Navi/PartsConnection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

using gwtools::McpPart;

McpPart Box(float x0, float y0, float z0, float x1, float y1, float z1, std::vector<std::uint32_t> links = {}) {
  McpPart p;
  const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
  std::memcpy(p.min, lo, sizeof lo);
  std::memcpy(p.max, hi, sizeof hi);
  p.links = links;
  return p;
}

// The bytes are declared before the graph, so they are filled before Build reads them and outlive
// the graph on destruction.
struct Built {
  explicit Built(const std::string& s) : bytes(s.begin(), s.end()) { ok = graph.Build(bytes.data(), static_cast<tl_uint32>(bytes.size())); }
  std::vector<tl_uint8> bytes;
  PartsConnection graph;
  bool ok = false;
};

Vec4 At(float x, float y, float z) { return {x, y, z, 1.0f}; }

TEST(PartsConnectionTest, AnEmptyFileBuildsAnEmptyGraph) {
  Built b(gwtools::WriteMcp({}));
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.graph.FindPartAt(At(0, 0, 0)), -1);
  for (const Vec4& p : {At(0, 0, 0), At(100, 5, -3)}) EXPECT_FALSE(b.graph.ContainsPoint(p));
}

TEST(PartsConnectionTest, PartsByTheVerticalSegmentThenTheNearestCentre) {
  // Two overlapping parts at the origin (the lower index wins) and one far along x.
  Built b(gwtools::WriteMcp({Box(-5, 0, -5, 5, 1, 5, {1, 2}), Box(-1, 0, -1, 1, 1, 1, {0}), Box(20, 0, -5, 30, 1, 5, {0})}));
  ASSERT_TRUE(b.ok);
  // The point lies in both box 0 and box 1.
  EXPECT_EQ(b.graph.FindPartAt(At(0, 0.5f, 0)), 0);
  EXPECT_EQ(b.graph.FindPartAt(At(25, 1.9f, 0)), 2);   // 0.9 above the box
  EXPECT_EQ(b.graph.FindPartAt(At(25, -0.9f, 0)), 2);  // 0.9 below it
  // The centres are at x 0 and x 25, so from x 19 part 2 is nearer, 6 against 19.
  EXPECT_EQ(b.graph.FindPartAt(At(19, 50, 0)), 2);     // far from all: the nearest centre
  // The starting part is kept if it holds the point, even though part 0 holds it too. From part 2,
  // which does not, the answer is 0.
  EXPECT_EQ(b.graph.FindPartFrom(1, At(0.5f, 0.5f, 0.5f)), 1);
  EXPECT_EQ(b.graph.FindPartFrom(2, At(0.5f, 0.5f, 0.5f)), 0);
  // z 5 lies exactly on the face of the box, so the bounds are inclusive.
  EXPECT_TRUE(b.graph.ContainsPoint(At(25, 1, 5)));
  EXPECT_FALSE(b.graph.ContainsPoint(At(15, 0.5f, 0)));
  EXPECT_EQ(b.graph.GetNeighborNum(0), 2u);
  EXPECT_EQ(b.graph.GetNeighbor(0, 1), 2);
  // An index past the last neighbour gives -1, and an unknown node has no neighbours.
  EXPECT_EQ(b.graph.GetNeighbor(0, 2), -1);
  EXPECT_EQ(b.graph.GetNeighborNum(7), 0u);
  // The cost is the distance between the centres, from x 0 to x 25.
  EXPECT_FLOAT_EQ(b.graph.GetCost(0, 2, nullptr), 25.0f);
  EXPECT_EQ(b.graph.GetCost(0, 9, nullptr), PathFinding::kNoCost);
  EXPECT_EQ(b.graph.GetHeuristicCost(0, 2, nullptr), 0.0f);
  std::vector<PartsConnectionNode*> near;
  // Distance is taken to the box, not the centre: box 2 starts 3 m away at x 20, inside the radius
  // of 3.5, while its centre is 8 m away.
  b.graph.CollectPartsInRadius(At(17, 0.5f, 0), 3.5f, near);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->index, 2);
  // Links made by gates: once each; unlinking finds the first.
  EXPECT_FALSE(b.graph.LinkParts(b.graph.GetNode(1), b.graph.GetNode(0)));
  EXPECT_TRUE(b.graph.LinkParts(b.graph.GetNode(1), b.graph.GetNode(2)));
  EXPECT_TRUE(b.graph.UnlinkParts(b.graph.GetNode(1), b.graph.GetNode(2)));
  EXPECT_FALSE(b.graph.UnlinkParts(b.graph.GetNode(1), b.graph.GetNode(2)));
}

TEST(PartsConnectionTest, LinksPastTheEntriesAndDamagedFiles) {
  // A link equal to the entry count is skipped; as a node's only link it fails the build.
  Built skipped(gwtools::WriteMcp({Box(0, 0, 0, 1, 1, 1, {2, 1}), Box(2, 0, 0, 3, 1, 1, {0})}));
  // With two entries the valid indices are 0 and 1, so link 2 is dropped and link 1 stays.
  EXPECT_TRUE(skipped.ok);
  EXPECT_EQ(skipped.graph.GetNeighborNum(0), 1u);
  Built failed(gwtools::WriteMcp({Box(0, 0, 0, 1, 1, 1, {2}), Box(2, 0, 0, 3, 1, 1, {0})}));
  EXPECT_FALSE(failed.ok);
  // Files that cannot be read build nothing.
  const std::string good = gwtools::WriteMcp({Box(0, 0, 0, 1, 1, 1, {1}), Box(2, 0, 0, 3, 1, 1, {0})});
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {{"version 1", 0, 1}, {"entries past the end", 8, 1000}, {"links past the end", 16 + 8, 0x40000000}};
  for (const Case& c : cases) {
    std::string s = good;
    // Each case overwrites one 32-bit word of a file that is otherwise good, so the failure comes
    // from that word alone.
    std::memcpy(&s[c.at], &c.value, 4);
    Built b(s);
    EXPECT_FALSE(b.ok) << c.what;
    EXPECT_EQ(b.graph.GetNodeCount(), 0) << c.what;
  }
  Built cut(good.substr(0, 20));
  EXPECT_FALSE(cut.ok);
}

}  // namespace
}  // namespace NS_ZARN
