#include "Source/Navi/MeshQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Source/Navi/PathSearch.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

using gwtools::NavMeshDesc;

// A part over a written mesh, its bytes kept beside it.
struct Mesh {
  explicit Mesh(const NavMeshDesc& d) {
    const std::string s = gwtools::WriteNvm(d);
    bytes.resize(s.size());
    std::memcpy(bytes.data(), s.data(), s.size());
    EXPECT_TRUE(part.Setup(nullptr, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"mesh"));
  }
  std::vector<tl_uint8> bytes;
  NaviMeshParts part;
};

Vec4 P(tl_float32 x, tl_float32 y, tl_float32 z) { return {x, y, z, 1.0f}; }

// A counting work that never stops the flood.
class Counter : public MeshTraverseWorkBase {
 public:
  bool Visit(PathFinding::IGraphStructure*, tl_int32 node) override {
    seen.push_back(node);
    return false;
  }
  std::vector<tl_int32> seen;
};

TEST(MeshTraverseTest, RoundsRingsAndTheMissingNeighbour) {
  Mesh m(gwtools::GridNavMesh(3, 3, 1.0f, 0, 0, 0));
  Counter none;
  MeshTraverse zero(&m.part, &none);
  zero.Traverse(4, 0);
  EXPECT_TRUE(none.seen.empty());
  Counter one;
  MeshTraverse first(&m.part, &one);
  first.Traverse(4, 1);
  EXPECT_EQ(one.seen, std::vector<tl_int32>({4}));
  EXPECT_EQ(first.GetFrontier().size(), 3u);
  // The whole flood: every triangle once, and the border's -1 once (the mesh accepts it).
  Counter all;
  MeshTraverse flood(&m.part, &all);
  flood.Traverse(0, -1);
  EXPECT_EQ(all.seen.size(), 19u);
  std::vector<tl_int32> sorted = all.seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  EXPECT_EQ(sorted.front(), -1);
  // A closed triangle is never entered by the flood.
  m.part.ChangeNodeFlags(1, 0, NvmFlag::kClosed);
  Counter open;
  MeshTraverse around(&m.part, &open);
  around.Traverse(0, -1);
  EXPECT_EQ(std::count(open.seen.begin(), open.seen.end(), 1), 0);
  // A work that stops at the start leaves the visited list empty.
  MeshTraverseWorkBase stop;
  MeshTraverse stopped(&m.part, &stop);
  stopped.Traverse(0, -1);
  EXPECT_TRUE(stopped.GetVisited().empty());
}

TEST(MeshQueryTest, NearestTriangleAnyDistanceAndSkippingClosed) {
  Mesh m(gwtools::GridNavMesh(8, 8, 1.0f, 0, 0, 0));
  MeshNodeQuery q;
  q.position = P(2.3f, 0.5f, 5.6f);
  q.height = 2.0f;
  q.radius = 0.5f;
  tl_float32 best = 0;
  const tl_int32 t = NaviFindNearestNode(q, &m.part, &best, nullptr);
  ASSERT_NE(t, -1);
  EXPECT_EQ(best, 0.0f);
  EXPECT_TRUE(NaviIsOnNode(P(2.3f, 0.0f, 5.6f), &m.part, t, nullptr));
  // Far outside the mesh the nearest still comes back; the radius only steers.
  q.position = P(500.0f, 40.0f, -300.0f);
  const tl_int32 far = NaviFindNearestNode(q, &m.part, &best, nullptr);
  ASSERT_NE(far, -1);
  Vec4 c;
  m.part.GetCentroidLocal(far, &c);
  EXPECT_GT(c.x, 7.0f);
  EXPECT_LT(c.z, 1.0f);
  EXPECT_GT(best, 1000.0f);
  // Every triangle closed and skipped: none, and the distance stays the largest float.
  for (tl_int32 i = 0; i < 128; ++i) m.part.ChangeNodeFlags(i, 0, NvmFlag::kClosed);
  q.skipClosed = 1;
  EXPECT_EQ(NaviFindNearestNode(q, &m.part, &best, nullptr), -1);
  EXPECT_EQ(best, PathFinding::kNoCost);
}

TEST(MeshQueryTest, OnTriangleSlopesAndSharedEdges) {
  Mesh m(gwtools::GridNavMesh(1, 1, 2.0f, 0, 0, 0));
  // The diagonal from (0, 0, 2) to (2, 0, 0) is shared: a point on it is on both.
  const Vec4 onEdge = P(1.0f, 3.0f, 1.0f);
  EXPECT_TRUE(NaviIsOnNode(onEdge, &m.part, 0, nullptr));
  EXPECT_TRUE(NaviIsOnNode(onEdge, &m.part, 1, nullptr));
  EXPECT_EQ(NaviFindInside(&m.part, nullptr, 1, onEdge, 3), 1);
  EXPECT_EQ(NaviFindInside(&m.part, nullptr, 0, onEdge, 3), 0);
  EXPECT_EQ(NaviFindInside(&m.part, nullptr, -1, onEdge, 3), -1);
  EXPECT_EQ(NaviFindInside(&m.part, nullptr, 0, P(1.5f, -8.0f, 1.5f), 3), 1);
  EXPECT_FALSE(NaviIsOnNode(P(5.0f, 0.0f, 5.0f), &m.part, 0, nullptr));
  // Slopes: a triangle with |n.y| just under 0.3 holds nothing, just over it holds.
  for (const tl_float32 ny : {0.29f, 0.31f}) {
    const tl_float32 rise = std::sqrt(1.0f - ny * ny) / ny;  // height gained per metre in x
    NavMeshDesc d;
    d.vertices = {{0, 0, 0}, {0, 0, 1}, {1, rise, 0}};
    d.triangles = {{{0, 1, 2}, 0}};
    Mesh slope(d);
    EXPECT_EQ(NaviIsOnNode(P(0.2f, 0.0f, 0.2f), &slope.part, 0, nullptr), ny > 0.3f) << ny;
  }
}

TEST(MeshQueryTest, StraightWalks) {
  // A strip of 60 cells along x: 120 triangles.
  Mesh m(gwtools::GridNavMesh(60, 1, 1.0f, 0, 0, 0));
  EXPECT_TRUE(NaviCanWalkStraight(P(0.2f, 0, 0.3f), &m.part, -1, 0, 0, nullptr));
  EXPECT_TRUE(NaviCanWalkStraight(P(0.2f, 0, 0.5f), &m.part, -1, 0, 20, nullptr));
  // The far end needs more than 100 triangles.
  EXPECT_FALSE(NaviCanWalkStraight(P(0.2f, 0, 0.5f), &m.part, -1, 0, 119, nullptr));
  // A closed triangle on the way stops the walk; so does a start that names nothing.
  m.part.ChangeNodeFlags(10, 0, NvmFlag::kClosed);
  EXPECT_FALSE(NaviCanWalkStraight(P(0.2f, 0, 0.5f), &m.part, -1, 0, 20, nullptr));
  EXPECT_FALSE(NaviCanWalkStraight(P(0.2f, 0, 0.5f), &m.part, -1, -1, 20, nullptr));
}

TEST(MeshQueryTest, FlaggedCentroidsAndThePairPick) {
  // Flagged triangles at distances 5, 3 and 4 (in triangle order) from the point.
  NavMeshDesc d;
  auto tri = [&d](float x, tl_uint32 flags) {
    const int base = static_cast<int>(d.vertices.size());
    d.vertices.push_back({x - 0.5f, 0, -0.5f});
    d.vertices.push_back({x - 0.5f, 0, 1.0f});
    d.vertices.push_back({x + 1.0f, 0, -0.5f});
    d.triangles.push_back({{base, base + 1, base + 2}, flags});
  };
  // Each triangle's centroid lies at (x, 0, 0).
  tri(5.0f, 0x100);
  tri(3.0f, 0x900);
  tri(4.0f, 0x100);
  tri(5.0f, 0x800);
  tri(1.0f, 0x200);
  Mesh m(d);
  Vec4 c;
  ASSERT_TRUE(m.part.GetCentroidWorld(1, &c));
  const Vec4 q = P(c.x - 3.0f, 0, c.z);
  EXPECT_FLOAT_EQ(NaviNearestFlaggedCentroid(q, &m.part, 0x100).x, c.x);
  EXPECT_FLOAT_EQ(NaviFarthestFlaggedCentroid(q, &m.part, 0x100).x, c.x + 2.0f);
  EXPECT_FLOAT_EQ(NaviPickFlaggedCentroid(q, &m.part, 0x100).x, c.x + 1.0f);
  const Vec4 none = NaviNearestFlaggedCentroid(q, &m.part, 0x400);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.w, 1.0f);
  EXPECT_EQ(NaviPickFlaggedCentroid(q, &m.part, 0x400).x, q.x);
  // Two candidates at 3 and 5 in that order: the pick answers the one at 5.
  EXPECT_FLOAT_EQ(NaviPickFlaggedCentroid(q, &m.part, 0x800).x, c.x + 2.0f);
  // The collector finds the flagged triangles around a start; these are not joined.
  EXPECT_EQ(NaviCollectFlaggedNodes(&m.part, 4, 0x200, 5), std::vector<tl_int32>({4}));
  EXPECT_TRUE(NaviCollectFlaggedNodes(&m.part, 4, 0x100, 5).empty());
}

TEST(MeshQueryTest, ASearchOverAMesh) {
  PathSearchEnv::Create();
  PathSearchEnv::CreateScheduler();
  Mesh m(gwtools::GridNavMesh(6, 6, 1.0f, 0, 0, 0));
  PathSearchRequest r;
  r.graph = &m.part;
  r.start = 0;
  r.goal = 71;
  PathSearchResult* result = RequestPathSearch(r);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->code, 1);
  EXPECT_EQ(result->path.front(), 71);
  EXPECT_EQ(result->path.back(), 0);
  // Every step of the path crosses a shared edge.
  for (std::size_t i = 0; i + 1 < result->path.size(); ++i) {
    const tl_int32 a = result->path[i], b = result->path[i + 1];
    bool joined = false;
    for (tl_int32 k = 0; k < 3; ++k) joined |= m.part.GetNeighbor(a, k) == b;
    EXPECT_TRUE(joined) << a << " " << b;
  }
  result->Release();
  PathSearchEnv::Destroy();
}

}  // namespace
}  // namespace NS_ZARN
