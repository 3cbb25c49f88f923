/*
 * Checks the navigation mesh in two layers. NvmView attaches to raw mesh bytes, validates them and
 * answers questions about single triangles; NaviMeshParts is set up over such bytes and adds flag
 * changes, costs, permissions and a world placement. The tests describe a mesh, let WriteNvm turn
 * it into bytes, sometimes overwrite single words in an Entry, then attach and read the results.
 * Permissions come from a global character service that the fixture installs before a test and
 * removes after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Navi/NaviMeshParts.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

using gwtools::NavMeshDesc;

// An entry's bytes, kept writable and 16-byte aligned like the resource's copy.
struct Entry {
  // Rounds up to whole 16-byte blocks: 20 bytes need (20 + 15) / 16 = 2 blocks. size keeps the
  // unrounded length, so Attach is told where the data really ends and not where the padding does.
  explicit Entry(const std::string& s) : bytes((s.size() + 15) / 16) { std::memcpy(bytes.data(), s.data(), s.size()), size = static_cast<tl_uint32>(s.size()); }
  tl_uint8* data() { return reinterpret_cast<tl_uint8*>(bytes.data()); }
  // Copies the four bytes, so the offset needs no alignment. The caller keeps at + 4 within the
  // entry.
  void Put(tl_uint32 at, tl_uint32 v) { std::memcpy(data() + at, &v, 4); }
  struct alignas(16) Block {
    tl_uint8 b[16];
  };
  std::vector<Block> bytes;
  tl_uint32 size = 0;
};

NavMeshDesc OneTriangle() {
  NavMeshDesc d;
  // A 3-4-5 right triangle, so the expected values can be worked out by hand: the inradius is (3 +
  // 4 - 5) / 2 = 1 and the centroid is (3 / 3, 0, 4 / 3).
  d.vertices = {{0, 0, 0}, {3, 0, 0}, {0, 0, 4}};
  d.triangles = {{{0, 1, 2}, 0}};
  return d;
}

TEST(NvmViewTest, TriangleMeasuresAndLookups) {
  Entry e(gwtools::WriteNvm(OneTriangle()));
  NvmView view;
  ASSERT_TRUE(view.Attach(e.data(), e.size));
  EXPECT_FLOAT_EQ(view.GetInradius(0), 1.0f);
  const Vec4 c = view.GetCentroid(0);
  EXPECT_EQ(c.x, 1.0f);
  EXPECT_EQ(c.y, 0.0f);
  EXPECT_EQ(c.z, 1.3333334f);
  EXPECT_EQ(c.w, 1.0f);
  // One index below the range, the first one past it and one far past it. The w of 0 tells a
  // missing centroid from a real one, whose w is 1.
  for (tl_int32 missing : {-1, 1, 1000}) {
    EXPECT_FALSE(view.HasNode(missing));
    EXPECT_EQ(view.GetInradius(missing), -1.0f);
    EXPECT_EQ(view.GetCentroid(missing).w, 0.0f);
  }
  Vec4 v;
  EXPECT_FALSE(view.GetVertex(3, &v));
  EXPECT_EQ(view.GetNeighbour(0, 0), -1);
}

TEST(NvmViewTest, EmptyBoxesArePrunedButTheRootStays) {
  // A root listing the triangle with one child box that lists nothing and has an empty
  // child of its own: both children go; a root of a mesh without triangles stays alone.
  NavMeshDesc d = OneTriangle();
  gwtools::NvmLayout layout;
  std::string s = gwtools::WriteNvm(d, &layout);
  ASSERT_EQ(layout.boxCount, 1u);
  // Two zero-filled boxes of 64 bytes each are appended: a starts at the old end of the entry and
  // b right behind it.
  const tl_uint32 a = static_cast<tl_uint32>(s.size()), b = a + 64;
  s.resize(s.size() + 128, '\0');
  Entry e(s);
  e.Put(layout.rootBoxOffset + 0x20, a);  // root child 0
  // Box a has a child until b is dropped, so pruning has to work from the bottom up: only then is
  // a empty too and the root's slot becomes 0.
  e.Put(a + 0x24, b);                     // its child 1
  NvmView view;
  ASSERT_TRUE(view.Attach(e.data(), e.size));
  NvmBox root;
  ASSERT_TRUE(view.ReadBox(view.GetRootBox(), &root));
  EXPECT_EQ(root.child[0], 0u);
  EXPECT_EQ(root.nodeCount, 1u);

  NavMeshDesc empty;
  empty.vertices = {{0, 0, 0}};
  std::string bare = gwtools::WriteNvm(empty);
  const tl_uint32 rootAt = static_cast<tl_uint32>(bare.size());
  bare.resize(bare.size() + 64, '\0');
  Entry f(bare);
  // The header word at offset 20 holds the root box's offset. This root is as empty as the pruned
  // boxes above, yet it has to stay.
  f.Put(20, rootAt);
  NvmView lone;
  ASSERT_TRUE(lone.Attach(f.data(), f.size));
  EXPECT_EQ(lone.GetRootBox(), rootAt);
}

TEST(NvmViewTest, DamagedEntriesAreNoMesh) {
  // A 2 x 2 grid has 3 x 3 = 9 vertices, so index 9 in the cases below is the first one out of
  // range.
  NavMeshDesc d = gwtools::GridNavMesh(2, 2, 1.0f, 0, 0, 0);
  d.banks = {{7, {0, 1}}};
  gwtools::NvmLayout layout;
  const std::string good = gwtools::WriteNvm(d, &layout);
  struct Case {
    const char* what;
    tl_uint32 at;
    tl_uint32 value;
  } cases[] = {
      {"version 2", 0, 2},
      {"vertices past the end", 4, 100000},
      {"triangles past the end", 12, 0x40000000},
      {"a vertex index past the vertices", layout.nodeOffset + 4, 9},
      {"a negative vertex index", layout.nodeOffset, 0xFFFFFFFFu},
      {"a box past the end", 20, static_cast<tl_uint32>(good.size()) - 8},
      {"a box child past the end", layout.rootBoxOffset + 0x20, 0x7FFFFFF0},
      {"a box pointing back at the root", layout.rootBoxOffset + 0x24, layout.rootBoxOffset},
      {"a box list past the end", layout.rootBoxOffset + 0x0C, 0x10000000},
      {"a bank list past the end", layout.bankOffset + 8, 0x10000000},
      {"banks past the end", 28, 0x10000000},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so exactly one word is wrong and a refusal can only come from that
    // word.
    Entry e(good);
    e.Put(c.at, c.value);
    NvmView view;
    EXPECT_FALSE(view.Attach(e.data(), e.size)) << c.what;
    EXPECT_FALSE(view.HasMesh()) << c.what;
    EXPECT_NE(view.GetRefusal(), nullptr) << c.what;
  }
  Entry e(good);
  NvmView view;
  EXPECT_TRUE(view.Attach(e.data(), e.size));
  EXPECT_FALSE(view.Attach(e.data(), 20)) << "shorter than the header";
  EXPECT_FALSE(view.Attach(nullptr, 0));
}

// A fake character service: handle 1 has the given permission byte in both lookups.
class Permissions : public NaviChrLinks {
 public:
  // The && stops first for any other handle, leaving *bits untouched and returning false. The
  // comma yields true even when the byte itself is 0, so "no permissions" stays distinct from "not
  // found".
  bool GetThinkPermissions(tl_int32 handle, tl_uint8* bits) override { return handle == 1 && (*bits = byte, true); }
  bool GetParamPermissions(tl_int32 handle, tl_uint8* bits) override { return handle == 1 && (*bits = byte, true); }
  tl_uint8 byte = 0;
};

class NaviMeshPartsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNaviChrLinks(&links); }
  // The service is a member of the fixture and dies with it, so the global pointer must not
  // outlive the test.
  void TearDown() override { SetNaviChrLinks(nullptr); }
  // Two triangles sharing an edge, their centroids (-1, 0, 0) and (1, 0, 0).
  NaviMeshParts& Pair(tl_uint32 first, tl_uint32 second) {
    NavMeshDesc d;
    d.vertices = {{0, 0, -3}, {0, 0, 3}, {-3, 0, 0}, {3, 0, 0}};
    // Vertices 0 and 1 form the shared edge. It is edge 2 of the first triangle (from 1 back to 0)
    // and edge 0 of the second, which is why GetNeighbor(0, 2) is 1.
    d.triangles = {{{0, 2, 1}, first}, {{0, 1, 3}, second}};
    entry = std::make_unique<Entry>(gwtools::WriteNvm(d));
    part = std::make_unique<NaviMeshParts>();
    EXPECT_TRUE(part->Setup(nullptr, entry->data(), entry->size, u"pair"));
    // Another call replaces both entry and part, so a reference from an earlier call must not be
    // used after it.
    return *part;
  }
  Permissions links;
  // Declared before part and so destroyed after it: the bytes outlive the part that was set up
  // over them.
  std::unique_ptr<Entry> entry;
  std::unique_ptr<NaviMeshParts> part;
};

TEST_F(NaviMeshPartsTest, CostsFollowTheTriangleWeights) {
  NaviMeshParts& p = Pair(NvmFlag::kBlocked | NvmFlag::kOccupied, 0);
  EXPECT_FLOAT_EQ(p.Distance(0, 1), 2.0f);
  // The weight is that of triangle 0: 100 for blocked times 1.5 for occupied gives 150, and 150 x
  // 2 m = 300. The heuristic below is twice that.
  EXPECT_FLOAT_EQ(p.GetCost(0, 1, nullptr), 300.0f);
  EXPECT_FLOAT_EQ(p.GetHeuristicCost(0, 1, nullptr), 600.0f);
  PathSearchFilter plain;
  plain.plainDistance = 1;
  EXPECT_FLOAT_EQ(p.GetCost(0, 1, &plain), 2.0f);
  EXPECT_EQ(p.GetCost(0, 5, nullptr), PathFinding::kNoCost);
  EXPECT_EQ(p.GetHeuristicCost(-1, 1, nullptr), PathFinding::kNoCost);
  const struct {
    tl_uint32 flags;
    tl_float32 weight;
  } weights[] = {{0, 1.0f},
                 {NvmFlag::kOccupied, 1.5f},
                 {NvmFlag::kOccupied | NvmFlag::kCostly, 2.25f},
                 {NvmFlag::kBlocked, 100.0f},
                 {NvmFlag::kBlocked | NvmFlag::kCostly | NvmFlag::kOccupied, 225.0f}};
  for (const auto& w : weights) EXPECT_FLOAT_EQ(NaviMeshParts::Weight(w.flags), w.weight) << w.flags;
  // The count is 3 even for indices that name no triangle, so it says nothing about whether the
  // triangle exists.
  for (tl_int32 node : {-1, 0, 1, 99}) EXPECT_EQ(p.GetNeighborNum(node), 3u);
  EXPECT_EQ(p.GetNeighbor(0, 2), 1);
  EXPECT_EQ(p.GetNeighbor(0, 0), -1);
  EXPECT_EQ(p.GetNeighbor(-1, 0), -1);
}

TEST_F(NaviMeshPartsTest, ClosedTrianglesAndPermissions) {
  NaviMeshParts& p = Pair(NvmFlag::kClosed, NvmFlag::kLadder | NvmFlag::kNeedPermission5);
  PathSearchFilter nobody;                 // handle -1: not found
  PathSearchFilter someone;
  someone.characterHandle = 1;
  // All permission bits are granted, so the refusals of triangle 0 come from its closed flag
  // alone.
  links.byte = 0xFF;
  EXPECT_FALSE(p.IsValidNode(0, nullptr));
  EXPECT_FALSE(p.IsValidNode(0, &nobody));
  EXPECT_FALSE(p.IsValidNode(0, &someone));
  PathSearchFilter ignore = someone, startClosed = someone;
  ignore.ignoreRestrictions = 1;
  startClosed.startClosed = 1;
  EXPECT_TRUE(p.IsValidNode(0, &ignore));
  EXPECT_TRUE(p.IsValidNode(0, &startClosed));
  // An index without a triangle counts as valid, so a true answer does not prove that the triangle
  // exists. IsValidEdge is stricter and refuses a missing target.
  EXPECT_TRUE(p.IsValidNode(-1, nullptr));
  EXPECT_TRUE(p.IsValidNode(7, nullptr));
  // The ladder needs bit 2, bit 16 needs bit 5; an unknown character is not restricted.
  EXPECT_TRUE(p.IsValidNode(1, &someone));
  // Clears bit 2 only, and 0x20 further down clears bit 5 only. Either loss alone refuses the
  // triangle, so both permissions are required together.
  links.byte = 0xFF & ~0x04;
  EXPECT_FALSE(p.IsValidNode(1, &someone));
  links.byte = 0xFF & ~0x20;
  EXPECT_FALSE(p.IsValidNode(1, &someone));
  EXPECT_TRUE(p.IsValidNode(1, &nobody));
}

TEST_F(NaviMeshPartsTest, TheSpecialStepNeedsPermissionThree) {
  // From a bit-14 triangle that may not be left into costly ground, into a bit-15 costly
  // one: the special rule replaces the costly rule.
  NaviMeshParts& p = Pair(NvmFlag::kSpecialLeave | NvmFlag::kNoLeaveIntoCostly, NvmFlag::kSpecialEnter | NvmFlag::kCostly);
  PathSearchFilter someone;
  someone.characterHandle = 1;
  links.byte = 0x08;
  // The target comes first: (1, 0) is the step from triangle 0 to triangle 1. Bit 3 alone is
  // enough here, and 0xF7, every bit but that one, is not.
  EXPECT_TRUE(p.IsValidEdge(1, 0, &someone));
  links.byte = 0xF7;
  EXPECT_FALSE(p.IsValidEdge(1, 0, &someone));
  // Without a filter this step is refused, unlike the ladder triangle above, which an unknown
  // character may enter.
  EXPECT_FALSE(p.IsValidEdge(1, 0, nullptr));
  PathSearchFilter ignore;
  ignore.ignoreRestrictions = 1;
  EXPECT_TRUE(p.IsValidEdge(1, 0, &ignore));
  EXPECT_FALSE(p.IsValidEdge(5, 0, &someone));
  // Without the special bits the costly rule holds.
  NaviMeshParts& q = Pair(NvmFlag::kNoLeaveIntoCostly, NvmFlag::kCostly);
  EXPECT_FALSE(q.IsValidEdge(1, 0, nullptr));
  EXPECT_TRUE(q.IsValidEdge(0, 1, nullptr));
}

TEST_F(NaviMeshPartsTest, ObstaclesBanksAndFlagChanges) {
  // The bits from bit 2 up hold an obstacle count, here 2. The first removal only counts down and
  // returns false, the second clears the blocked flag and returns true, and a third finds nothing
  // blocked.
  NaviMeshParts& p = Pair(NvmFlag::kBlocked | (2u << 2), 0);
  EXPECT_FALSE(p.RemoveObstacle(0));
  EXPECT_TRUE(p.TestNodeFlags(0, NvmFlag::kBlocked));
  EXPECT_TRUE(p.RemoveObstacle(0));
  EXPECT_FALSE(p.TestNodeFlags(0, NvmFlag::kBlocked));
  EXPECT_FALSE(p.RemoveObstacle(0));
  tl_uint32 flags = 1;
  ASSERT_TRUE(p.GetNodeFlags(0, &flags));
  EXPECT_EQ(flags, 0u);

  EXPECT_TRUE(p.ChangeNodeFlags(1, 0, 0x100));
  // Operation 0 sets bits and operation 2 flips them: 0x100 ^ 0x101 = 0x001.
  EXPECT_TRUE(p.ChangeNodeFlags(1, 2, 0x101));
  ASSERT_TRUE(p.GetNodeFlags(1, &flags));
  EXPECT_EQ(flags, 0x1u);
  EXPECT_FALSE(p.ChangeNodeFlags(2, 0, 1));
  p.MoveOccupied(1, 0);
  // A move from a triangle to itself must keep the flag. Setting the new triangle before clearing
  // the old one would lose it.
  p.MoveOccupied(1, 1);
  EXPECT_TRUE(p.TestNodeFlags(1, NvmFlag::kOccupied));

  // Banks: id 5 twice, one of them empty; id 6 names a triangle that is not there.
  NavMeshDesc d = gwtools::GridNavMesh(1, 1, 1.0f, 0, 0, 0);
  d.banks = {{5, {0}}, {5, {}}, {6, {1, 9}}};
  Entry e(gwtools::WriteNvm(d));
  NaviMeshParts banks;
  ASSERT_TRUE(banks.Setup(nullptr, e.data(), e.size, u"banks"));
  // False does not mean that nothing changed: the empty bank makes the call fail, yet triangle 0
  // from the other bank with this id is closed. Bank 6 behaves alike, closing triangle 1 although
  // 9 does not exist.
  EXPECT_FALSE(banks.ChangeNodeBankFlags(5, NvmFlag::kClosed, 0));
  EXPECT_TRUE(banks.TestNodeFlags(0, NvmFlag::kClosed));
  EXPECT_FALSE(banks.ChangeNodeBankFlags(6, NvmFlag::kClosed, 0));
  EXPECT_TRUE(banks.TestNodeFlags(1, NvmFlag::kClosed));
  EXPECT_FALSE(banks.ChangeNodeBankFlags(4, NvmFlag::kClosed, 1));
  EXPECT_TRUE(banks.TestNodeFlags(0, NvmFlag::kClosed));
  EXPECT_TRUE(banks.HasNodeBank(5));
  EXPECT_FALSE(banks.HasNodeBank(4));
}

TEST_F(NaviMeshPartsTest, PlacedPartsAnswerInWorldSpace) {
  Entry e(gwtools::WriteNvm(OneTriangle()));
  NaviPartPlacement at;
  at.position = {10.0f, 2.0f, -5.0f};
  NaviMeshParts p;
  ASSERT_TRUE(p.Setup(&at, e.data(), e.size, u"placed"));
  Vec4 c;
  ASSERT_TRUE(p.GetCentroidWorld(0, &c));
  EXPECT_FLOAT_EQ(c.x, 11.0f);
  EXPECT_FLOAT_EQ(c.y, 2.0f);
  EXPECT_FLOAT_EQ(c.z, -5.0f + 1.3333334f);
  // The inverse matrix must bring the world centroid back to the mesh's own (1, 0, 1.333).
  const Vec4 back = NaviTransformPoint(p.GetInvWorldMatrix(), c);
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.z, 1.3333334f, 1e-5f);
  EXPECT_TRUE(p.AddRelatedGate(1, 2));
  // Adding a pair again succeeds but keeps one copy, so a single removal is enough. The order
  // within a pair counts: (2, 1) does not match (1, 2).
  EXPECT_TRUE(p.AddRelatedGate(1, 2));
  EXPECT_EQ(p.GetRelatedGates().size(), 1u);
  const std::pair<tl_int32, tl_int32> gate(1, 2), other(2, 1);
  EXPECT_FALSE(p.RemoveRelatedGate(&other));
  EXPECT_FALSE(p.RemoveRelatedGate(nullptr));
  EXPECT_TRUE(p.RemoveRelatedGate(&gate));
}

}  // namespace
}  // namespace NS_ZARN
