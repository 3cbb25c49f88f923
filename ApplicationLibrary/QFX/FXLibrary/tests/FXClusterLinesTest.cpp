// The point-sprite, line and quad-line cluster appearances: their blocks, seeds and line
// vectors, the group and tail split of their builds, bounds, indices and the sorted
// point-sprite order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"

namespace clusterlinestest {

using namespace QFX;
typedef FXClusterPointSpriteBlock PB;
typedef FXClusterLineBlock LB;
typedef FXClusterQuadLineBlock QB;

template <class A>
struct Drawn : A {
  using A::A;
  void Draw(void*, const FXCluster&, const FXExternalValues*) override {}
};

class ClusterLines : public qfxtest::StartedLibrary {
 protected:
  void TearDown() override {
    cluster.FreeArrays();
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    for (FXParam* p : loose) FXParam::Delete(p);
    qfxtest::StartedLibrary::TearDown();
  }
  static void Set(FXParamSet* s, tl_int32 i, FXParam* p) {
    FXParam::Delete(s->params[i]);
    s->params[i] = p;
  }
  static FXFloatParamReal* Float(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  }
  static FXIntParamReal* Int(tl_int32 v) {
    auto* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  static FXRGBAParamReal* Colour(FXColorRGBA c) {
    auto* p = new FXRGBAParamReal();
    p->value = c;
    return p;
  }
  FXFloatArrayParamReal* Range(tl_float32 lo, tl_float32 hi) {
    auto* p = new FXFloatArrayParamReal();
    EXPECT_TRUE(p->Allocate(2, heap.Get()));
    p->SetElement(nullptr, 0, lo);
    p->SetElement(nullptr, 1, hi);
    return p;
  }
  // A list of n entries, all floats 1 but for the ones set after.
  FXParamSet* List(tl_int32 n) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, n, 0);
    for (tl_int32 i = 0; i < n; ++i) s->params[i] = Float(1.0f);
    sets.push_back(s);
    return s;
  }
  FXClusterInitialParams Initial(tl_float32 w, tl_float32 h, tl_int32 fixed = 0) {
    FXClusterInitialParams in;
    in.initialScaleX = Float(w);
    in.initialScaleY = Float(h);
    in.initialColour = Colour({1.0f, 0.5f, 0.25f, 1.0f});
    in.fixedScaleSelector = fixed;
    loose.push_back(in.initialScaleX);
    loose.push_back(in.initialScaleY);
    loose.push_back(in.initialColour);
    return in;
  }
  template <class A>
  const void* Block(FXParamSet* list, const FXClusterInitialParams& in) {
    FXClusterPart* part = A::CreateParameterBlock(list, &in, heap.Get());
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  // live particles at (i, 2i, -i), born at 0.1 i, seen at tick 1; velocities (1, 0, i).
  void Cluster(tl_uint32 live, tl_uint32 capacity = 8) {
    ASSERT_TRUE(cluster.AllocateArrays(heap.Get(), capacity, true));
    cluster.capacity = capacity;
    cluster.liveCount = live;
    cluster.currentTick = 1.0f;
    cluster.particleToWorldMat = Mtx34Identity;
    for (tl_uint32 i = 0; i < capacity; ++i) {
      const tl_float32 f = static_cast<tl_float32>(i);
      cluster.positionX[i] = f;
      cluster.positionY[i] = 2.0f * f;
      cluster.positionZ[i] = -f;
      cluster.birthTick[i] = 0.1f * f;
      cluster.velocityX[i] = 1.0f;
      cluster.velocityY[i] = 0.0f;
      cluster.velocityZ[i] = f;
      cluster.lifeSeed[i] = 0x1234567u * (i + 1);
    }
  }

  FXCluster cluster;
  std::vector<FXParamSet*> sets;
  std::vector<FXClusterPart*> parts;
  std::vector<FXParam*> loose;
};

TEST_F(ClusterLines, PointSpriteBlockSeedsAndVertices) {
  struct Span {
    tl_float32 lo, hi, sec, rateMin, rateRange;
  } spans[] = {{2.0f, 4.0f, 3.0f, 0.6666667f, 0.6666667f}, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
  for (const Span& s : spans) {
    FXParamSet* list = List(17);
    Set(list, 2, Range(s.lo, s.hi));
    Set(list, 7, Colour({1.0f, 1.0f, 1.0f, 1.0f}));
    const void* block = Block<FXClusterAppearance_PointSprite>(list, Initial(2.0f, 3.0f));
    ASSERT_NE(nullptr, block);
    const FXParamBlockView view(block);
    EXPECT_EQ(view.GetTypeCode(), 27);
    EXPECT_EQ(view.Float(PB::kLifeSpanSec), s.sec);
    EXPECT_EQ(view.Float(PB::kLifeSpanRateMin), s.rateMin);
    EXPECT_EQ(view.Float(PB::kLifeSpanRateRange), s.rateRange);
  }
  EXPECT_EQ(nullptr, Block<FXClusterAppearance_PointSprite>(List(16), Initial(1.0f, 1.0f)));
  // A float cannot stand for the current colour's four components.
  EXPECT_EQ(nullptr, Block<FXClusterAppearance_PointSprite>(List(17), Initial(1.0f, 1.0f)));

  // No ranged slot: no seeds, and copying a particle does nothing.
  FXParamSet* list = List(17);
  Set(list, 2, Range(1.0f, 1.0f));
  Set(list, 4, Float(0.5f));
  Set(list, 7, Colour({1.0f, 1.0f, 1.0f, 0.5f}));
  Set(list, 14, Int(1));
  const void* block = Block<FXClusterAppearance_PointSprite>(list, Initial(2.0f, 3.0f));
  ASSERT_NE(nullptr, block);
  Cluster(6);
  Drawn<FXClusterAppearance_PointSprite> a(block, heap.Get());
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  EXPECT_EQ(nullptr, a.GetAppearSeeds());
  a.CopyParticle(0, 1);
  EXPECT_TRUE(a.IsSorted());
  FXBounds box;
  a.Update(&box, cluster, nullptr, 0);
  EXPECT_EQ(box.min.x, cluster.boundsMin.x);

  // Six particles: one group and places 4 and 5 singly, as the builders write them.
  std::vector<tl_uint8> out(20 * 8, 0xCD), expected(20 * 8, 0xCD);
  a.BuildVertices(out.data(), cluster, nullptr);
  const FXParamBlockView view(block);
  const FXCurveRecord size[2] = {view.Slot(PB::kInitialSize), view.Slot(PB::kCurrentSize)};
  FXCurveRecord colour[8];
  for (int c = 0; c < 4; ++c) {
    colour[c] = view.Slot(PB::kInitialColour + 8 * c);
    colour[4 + c] = view.Slot(PB::kCurrentColour + 8 * c);
  }
  for (tl_uint32 i = 0; i < 6; ++i) {
    QfxBuildPointSpriteVertices1(expected.data() + 20 * i, 1, cluster.positionX + i, cluster.positionY + i,
                                 cluster.positionZ + i, cluster.birthTick + i, cluster.lifeSeed + i, nullptr, nullptr,
                                 1.0f, cluster.particleToWorldMat.m, 1.0f, 0.0f, size, colour, 1.0f, 1.0f, 1.0f,
                                 1.0f, 1.0f);
  }
  EXPECT_EQ(0, std::memcmp(out.data(), expected.data(), out.size()));
  tl_float32 pointSize;
  std::memcpy(&pointSize, out.data() + 20 * 5 + 12, 4);
  EXPECT_EQ(pointSize, 1.0f);  // initial 2 x base 1 x current 0.5
  tl_uint32 packed;
  std::memcpy(&packed, out.data() + 20 * 5 + 16, 4);
  EXPECT_EQ(packed, 0x7FFF7F3Fu);
  for (tl_size b = 20 * 6; b < out.size(); ++b) ASSERT_EQ(out[b], 0xCD);

  // Sorted far to near along the view's z (particle i at z = -i); without key memory
  // the particles' own order.
  cluster.boundsMin = Vec4{0, 0, -5, 1};
  cluster.boundsMax = Vec4{5, 10, 0, 1};
  std::vector<tl_uint16> indices(7, 0xABCD);
  a.BuildSortedIndices(indices.data(), cluster, Mtx44Identity, heap.Get());
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[5], 5);
  Mtx44 flip = Mtx44Identity;
  flip.m[2][2] = -1.0f;
  a.BuildSortedIndices(indices.data(), cluster, flip, heap.Get());
  EXPECT_EQ(indices[0], 5);
  EXPECT_EQ(indices[5], 0);
  a.BuildSortedIndices(indices.data(), cluster, flip, nullptr);
  for (tl_uint16 i = 0; i < 6; ++i) EXPECT_EQ(indices[i], i);
  EXPECT_EQ(indices[6], 0xABCD);

  // A ranged current size (kind 25, a constant with a random factor): seeds for the new
  // particles, copied along.
  FXParamSet* ranged = List(17);
  Set(ranged, 2, Range(1.0f, 1.0f));
  Set(ranged, 7, Colour({1, 1, 1, 1}));
  const void* seeded = Block<FXClusterAppearance_PointSprite>(ranged, Initial(1.0f, 1.0f));
  ASSERT_NE(nullptr, seeded);
  const tl_int32 randomFactor = kFXCurveConstant + kFXCurveRandomFactor;
  std::memcpy(static_cast<tl_uint8*>(const_cast<void*>(seeded)) + PB::kCurrentSize, &randomFactor, 4);
  Drawn<FXClusterAppearance_PointSprite> s(seeded, heap.Get());
  ASSERT_TRUE(s.Init(cluster, heap.Get()));
  ASSERT_NE(nullptr, s.GetAppearSeeds());
  cluster.liveCount = 0;
  s.Update(nullptr, cluster, nullptr, 6);
  EXPECT_NE(s.GetAppearSeeds()[0], s.GetAppearSeeds()[1]);
  s.CopyParticle(0, 5);
  EXPECT_EQ(s.GetAppearSeeds()[0], s.GetAppearSeeds()[5]);
}

TEST_F(ClusterLines, LineBlockVectorsAndVertices) {
  FXParamSet* list = List(11);
  Set(list, 1, Range(1.0f, 1.0f));
  Set(list, 2, Int(3));
  Set(list, 4, Colour({1.0f, 1.0f, 1.0f, 1.0f}));
  for (int e : {6, 7, 9}) Set(list, e, Colour({1.0f, 1.0f, 1.0f, e == 7 ? 0.0f : 1.0f}));
  const void* block = Block<FXClusterAppearance_Line>(list, Initial(1.0f, 5.0f));
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  EXPECT_EQ(view.GetTypeCode(), 82);
  EXPECT_EQ(view.Int(LB::kFollow), 1);
  EXPECT_EQ(view.Int(LB::kBlendMode), 3);
  EXPECT_EQ(nullptr, Block<FXClusterAppearance_Line>(List(10), Initial(1.0f, 1.0f)));

  Cluster(6);
  Drawn<FXClusterAppearance_Line> a(block, heap.Get());
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // No ranged slot: three arrays, no seeds.
  EXPECT_EQ(a.GetArraysBytes(), 3 * FXCluster::ArrayBytes(cluster.capacity));
  EXPECT_EQ(nullptr, a.GetAppearSeeds());
  // L = 1 x 1 x 1 x scale 1 grows the box by sqrt(2) on every axis.
  cluster.boundsMin = Vec4{0, 0, 0, 1};
  cluster.boundsMax = Vec4{1, 1, 1, 1};
  cluster.liveCount = 0;
  cluster.scaleX = 0.2f;  // L = 5 x 1 x 1 x 0.2 = 1
  FXBounds box;
  a.Update(&box, cluster, nullptr, 6);
  cluster.liveCount = 6;
  cluster.scaleX = 1.0f;
  EXPECT_EQ(box.min.x, -1.4142135f);
  EXPECT_EQ(box.max.z, 1.0f + 1.4142135f);
  // The first draw: the line vectors are zero, every segment has length zero.
  std::vector<tl_uint8> out(32 * 8, 0xCD);
  a.BuildVertices(out.data(), cluster, nullptr);
  auto vertex = [&](tl_uint32 k) {
    tl_float32 v[4];
    std::memcpy(v, out.data() + 16 * k, 16);
    return std::vector<tl_float32>(v, v + 4);
  };
  for (tl_uint32 p = 0; p < 6; ++p) {
    EXPECT_EQ(vertex(2 * p)[0], vertex(2 * p + 1)[0]) << p;
    EXPECT_EQ(vertex(2 * p)[1], static_cast<tl_float32>(2 * p)) << p;
  }
  for (tl_size b = 32 * 6; b < out.size(); ++b) ASSERT_EQ(out[b], 0xCD);
  // After the draw side stores the velocities: the back end lies 5 units behind along
  // the velocity, the back colour transparent.
  a.StoreLineVectors(cluster);
  EXPECT_EQ(a.GetLineVector(2)[3], 3.0f);
  a.BuildVertices(out.data(), cluster, nullptr);
  EXPECT_EQ(vertex(1)[0], -5.0f);
  EXPECT_EQ(vertex(1)[1], 0.0f);
  tl_uint32 front, back;
  std::memcpy(&front, out.data() + 12, 4);
  std::memcpy(&back, out.data() + 28, 4);
  EXPECT_EQ(front, 0xFFFF7F3Fu);
  EXPECT_EQ(back, 0x00FF7F3Fu);
  // A refilled place takes its line vector along.
  a.CopyParticle(0, 5);
  EXPECT_EQ(a.GetLineVector(2)[0], 5.0f);
}

TEST_F(ClusterLines, QuadLineBlockVerticesAndIndices) {
  FXParamSet* list = List(13);
  Set(list, 1, Range(1.0f, 1.0f));
  for (int e : {5, 7, 8, 11}) Set(list, e, Colour({1.0f, 1.0f, 1.0f, 1.0f}));
  const void* block = Block<FXClusterAppearance_QuadLine>(list, Initial(0.5f, 4.0f));
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(FXParamBlockView(block).GetTypeCode(), 66);
  Cluster(3);
  Drawn<FXClusterAppearance_QuadLine> a(block, heap.Get());
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  a.StoreLineVectors(cluster);
  std::vector<tl_uint8> out(64 * 4, 0xCD);
  Mtx44 camera = Mtx44Identity;
  camera.Row(3) = Vec4{0.0f, 100.0f, 0.0f, 1.0f};
  a.BuildVertices(out.data(), cluster, nullptr, camera);
  // Three particles: twelve vertices, all from the single-lane form.
  for (tl_size b = 64 * 3; b < out.size(); ++b) ASSERT_EQ(out[b], 0xCD);
  tl_float32 v[16];
  std::memcpy(v, out.data(), 64);
  // Front at the particle, back 4 behind along +x, the width 0.5 across.
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[12], -4.0f);
  EXPECT_NEAR(std::hypot(v[4] - v[0], v[5] - v[1], v[6] - v[2]), 0.5f, 1e-6f);
  std::vector<tl_uint16> indices(19, 0xABCD);
  a.BuildIndices(indices.data(), cluster);
  const tl_uint16 third[6] = {8, 9, 11, 9, 10, 11};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(indices[12 + k], third[k]);
  EXPECT_EQ(indices[18], 0xABCD);
  FXBounds box;
  cluster.boundsMin = Vec4{0, 0, 0, 1};
  cluster.boundsMax = Vec4{0, 0, 0, 1};
  a.Update(&box, cluster, nullptr, 0);
  EXPECT_FLOAT_EQ(box.max.x, std::sqrt(0.25f + 16.0f));

  // The fixed-scale flag: the initial length slot is the zero default, the builder
  // takes the width's initial scale for the length, and the bounds have L = 0.
  const void* fixed = Block<FXClusterAppearance_QuadLine>(list, Initial(0.5f, 4.0f, 1));
  ASSERT_NE(nullptr, fixed);
  Drawn<FXClusterAppearance_QuadLine> f(fixed, heap.Get());
  ASSERT_TRUE(f.Init(cluster, heap.Get()));
  f.StoreLineVectors(cluster);
  f.Update(&box, cluster, nullptr, 0);
  EXPECT_EQ(box.max.x, 0.5f);
  f.BuildVertices(out.data(), cluster, nullptr, camera);
  std::memcpy(v, out.data(), 64);
  EXPECT_EQ(v[12], -0.5f);
}

}  // namespace clusterlinestest
