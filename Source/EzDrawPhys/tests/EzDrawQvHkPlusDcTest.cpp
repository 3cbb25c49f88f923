// The physics layer's debug drawing through EzDraw: triangle batches of at most 1024,
// the unit shapes placed under the body's transform, single triangles in world space.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Source/EzDrawPhys/EzDrawQvHkPlusDc.h"
#include "Source/Havok/ZarnPhysIns.h"

namespace ezdraw_phys_test {

using namespace NS_ZARN;

// Records what reaches the target. Of a batch it keeps the count and the x translation, not the
// vertex pointer, because the context reuses or frees that buffer after the call.
class Target : public EzDrawPhysicsTarget {
 public:
  void DrawShapeAt(EzDrawShapeKind kind, const Mtx34& world) override {
    kinds.push_back(kind);
    worlds.push_back(world);
  }
  void DrawTriangleBatch(const void*, tl_int32 count, const Mtx34& world) override {
    batches.push_back(count);
    batchX = world.m[0][3];
  }
  void DrawHkTriangle(const Vec4& a, const Vec4&, const Vec4& c) override {
    triangleA = a;
    triangleC = c;
  }
  std::vector<EzDrawShapeKind> kinds;
  std::vector<Mtx34> worlds;
  std::vector<tl_int32> batches;
  tl_float32 batchX = 0.0f;
  Vec4 triangleA = {}, triangleC = {};
};

// Sets the translation alone; the expected positions below count on a default hkTransform having
// no rotation.
hkTransform MovedBy(float x, float y, float z) {
  hkTransform t;
  t.m_translation.set(x, y, z, 0);
  return t;
}

// How far the matrix stretches unit axis c, independent of any turn.
float ColumnLength(const Mtx34& m, int c) {
  return std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
}

TEST(EzDrawQvHkPlusDc, BatchesAreDrawnInRunsOf1024AndTheRestAtTheEnd) {
  struct {
    int count;
    std::vector<tl_int32> batches;
  } cases[] = {{2500, {1024, 1024, 452}}, {2048, {1024, 1024}}, {3, {3}}, {0, {}}};
  // The cases cover full runs with a rest, an exact multiple that must not end in an empty batch,
  // less than one run, and no triangles.
  for (const auto& c : cases) {
    Target target;
    EzDrawQvHkPlusDc dc(&target);
    const hkTransform t = MovedBy(7, 0, 0);
    dc.BeginTriangles(c.count, t);
    const hkVector4 p(1, 2, 3);
    for (int i = 0; i < c.count; ++i) dc.DrawIndexedTriangle(i, p, p, p, t);
    dc.EndTriangles();
    EXPECT_EQ(c.batches, target.batches) << c.count;
    // Without a batch batchX keeps its initial 0, so there is no translation to compare.
    if (!c.batches.empty()) {
      EXPECT_EQ(7.0f, target.batchX);
    }
  }
}

TEST(EzDrawQvHkPlusDc, ShapesAreTheUnitShapesScaledAndPlaced) {
  Target target;
  EzDrawQvHkPlusDc dc(&target);
  const hkTransform t = MovedBy(10, 0, 0);
  dc.DrawBox(0.5f, 1.0f, 2.0f, t);
  dc.DrawSphere(3.0f, t);
  // A capsule from (0, 1, 0) to (0, 1, 4) of radius 0.5: its second axis (the unit
  // shape's length) turns onto +z with length 4.
  dc.DrawCapsule(hkVector4(0, 1, 0), hkVector4(0, 1, 4), 0.5f, t);
  dc.DrawCylinder(hkVector4(0, 0, 0), hkVector4(0, 0, 0), 1.0f, t);  // coincident points: length 0
  ASSERT_EQ((std::vector<EzDrawShapeKind>{kEzDrawBox, kEzDrawSphere, kEzDrawCapsule, kEzDrawCylinder}), target.kinds);
  const Mtx34& box = target.worlds[0];
  // Half extents 0.5 and 2 must come out as full sides 1 and 4.
  EXPECT_EQ(1.0f, ColumnLength(box, 0));
  EXPECT_EQ(4.0f, ColumnLength(box, 2));
  EXPECT_EQ(10.0f, box.m[0][3]);
  EXPECT_EQ(3.0f, ColumnLength(target.worlds[1], 1));
  const Mtx34& capsule = target.worlds[2];
  // Row 2 of column 1 is the z part of the length axis, so all 4 units must point along +z. The
  // turn goes through a quaternion, hence the tolerance.
  EXPECT_NEAR(4.0f, capsule.m[2][1], 1e-5f);
  EXPECT_NEAR(0.5f, ColumnLength(capsule, 0), 1e-5f);
  // The capsule's origin is its first point (0, 1, 0), moved by the body to (10, 1, 0).
  EXPECT_NEAR(10.0f, capsule.m[0][3], 1e-5f);
  EXPECT_NEAR(1.0f, capsule.m[1][3], 1e-5f);
  // With no direction to turn to, the length column must be exactly 0 and not NaN.
  EXPECT_EQ(0.0f, ColumnLength(target.worlds[3], 1));
  // A single triangle goes out in world space.
  dc.DrawTriangle(hkVector4(1, 0, 0), hkVector4(0, 1, 0), hkVector4(0, 0, 1), t);
  // (1, 0, 0) moves to x = 11, and (0, 0, 1) to (10, 0, 1).
  EXPECT_EQ(11.0f, target.triangleA.x);
  EXPECT_EQ(10.0f, target.triangleC.x);
  EXPECT_EQ(1.0f, target.triangleC.z);
}

// An instance whose body walk draws one sphere per body.
class TwoBodies : public ZarnPhysIns {
 public:
  TwoBodies() : ZarnPhysIns(kOwnerMapObject, nullptr) {}
  void CollectWorldChanges(PhysWorldChangeSet&) override {}
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32) override {}
  void DrawBodies(QVHKPlus::Graphics::QVHKPlusDC* dc) const override {
    // The differing x positions let the test tell the second body from the first.
    for (int i = 0; i < 2; ++i) dc->DrawSphere(0.5f, MovedBy(static_cast<float>(i), 0, 0));
  }
};

TEST(EzDrawQvHkPlusDc, ThePhysicsInstanceCommandWalksItsBodies) {
  Target target;
  TwoBodies ins;
  // Calls through the installed pointer, so this also proves that the static registration ran.
  GetEzDrawPhysicsDisplay()(kEzDrawPhysIns, &ins, &target);
  ASSERT_EQ(target.kinds.size(), 2u);
  EXPECT_EQ(target.kinds[1], kEzDrawSphere);
  EXPECT_EQ(target.worlds[1].m[0][3], 1.0f);
  GetEzDrawPhysicsDisplay()(kEzDrawPhysIns, nullptr, &target);  // no object: nothing
  EXPECT_EQ(target.kinds.size(), 2u);
}

}  // namespace ezdraw_phys_test
