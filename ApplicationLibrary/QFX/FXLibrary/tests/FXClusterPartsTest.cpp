// Cluster emitters and movements: the emitters' panics, the cone's polar angle, where each
// shape puts its particles, the equal-distance trail, and the movements' force field,
// speed change, sway rhythm and stored force id.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include_Local/QFX/Utility/FXEmitterUtility.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace clusterpartstest {

using namespace QFX;

// Single-precision pi, the polar angle expected when a half angle of 180 degrees meets a bias of
// -1.
constexpr tl_float32 kPi = 3.1415927f;

// Owns what the tests build in three lists: parameter sets, parts that hold parameter blocks, and
// objects created from those blocks. The helpers file new items in these lists, so a test body
// frees nothing itself. One cluster serves a whole test and is handed by address to each object
// made from a block.
class ClusterParts : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    // A fixed seed makes the random draws repeat from run to run, so a failing particle index can
    // be reproduced.
    QfxSetTimerSeedSource([]() -> tl_uint32 { return 20261229u; });
  }
  void TearDown() override {
    QfxSetTimerSeedSource(nullptr);
    // The force manager set by a test is a local of its body and is gone by now; clearing the
    // pointer keeps later tests from reaching it.
    FXSetGraphicsThreadForceManager(nullptr);
    // Objects go first because they were created from blocks owned by the parts and were given the
    // cluster's address. The arrays and then the parts follow, and the parameter sets come last.
    for (FXClusterPart* p : objects) TLDelete(p);
    cluster.FreeArrays();
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    qfxtest::StartedLibrary::TearDown();
  }
  // The parameter returned is a fresh heap object. List stores it in a set, and the set is what
  // TearDown deletes.
  static FXParam* Float(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  }
  static FXParam* Int(tl_int32 v) {
    auto* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  // A list of n entries, float 0 unless given.
  FXParamSet* List(tl_int32 n, std::initializer_list<std::pair<tl_int32, FXParam*>> entries) {
    // Each slot first gets its own float 0, and an override deletes that default before taking its
    // place, so nothing leaks. List(15, {{13, Int(7)}}) gives fourteen float zeros and the integer
    // 7 at index 13. Entry indices must be below n, since they are not checked here.
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, n, 0);
    for (tl_int32 i = 0; i < n; ++i) s->params[i] = Float(0.0f);
    for (const auto& e : entries) {
      FXParam::Delete(s->params[e.first]);
      s->params[e.first] = e.second;
    }
    sets.push_back(s);
    return s;
  }
  // Hands out the block while the part stays its owner, so the pointer is good until TearDown. A
  // null part fails the test and yields null instead of being dereferenced.
  const void* Keep(FXClusterPart* part) {
    EXPECT_NE(nullptr, part);
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  // Can be called repeatedly in one test: the old arrays are freed before new ones of another
  // capacity are made. It also puts both matrices back to identity, which undoes an earlier
  // PutEmitterAt. The assertion leaves only this helper when it fails, not the calling test.
  void Cluster(tl_uint32 capacity) {
    cluster.FreeArrays();
    ASSERT_TRUE(cluster.AllocateArrays(heap.Get(), capacity, false));
    cluster.liveCount = 0;
    cluster.emitterMatrix = Mtx34Identity;
    cluster.particleToWorldMat = Mtx34Identity;
  }
  // The factory returns the base type and the cast back to E is unchecked, so the block must have
  // been made by E's own CreateParameterBlock. The object is filed for TearDown before the caller
  // sees it.
  template <class E>
  E* Emitter(const void* block) {
    FXClusterPart* made = E::CreateInstance(block, &cluster, heap.Get());
    EXPECT_NE(nullptr, made);
    objects.push_back(made);
    return static_cast<E*>(made);
  }
  // Squares and sums in double and narrows once at the end, so the measuring adds next to no error
  // to the tolerances used by the tests.
  tl_float32 Length(tl_uint32 i) const {
    const tl_float64 x = cluster.positionX[i], y = cluster.positionY[i], z = cluster.positionZ[i];
    return static_cast<tl_float32>(std::sqrt(x * x + y * y + z * z));
  }
  // Writes the translation, which is the fourth column of the three rows, and leaves the rotation
  // part as it is.
  void PutEmitterAt(tl_float32 x, tl_float32 y, tl_float32 z) {
    cluster.emitterMatrix.m[0][3] = x;
    cluster.emitterMatrix.m[1][3] = y;
    cluster.emitterMatrix.m[2][3] = z;
  }

  FXCluster cluster;
  std::vector<FXClusterPart*> parts, objects;
  std::vector<FXParamSet*> sets;
};

// ---- emitters ----

TEST_F(ClusterParts, EmittersPanicOnInvalidTypes) {
  Cluster(8);
  // Box: entry 13 is the emit type.
  FXClusterEmitter_Box* box = Emitter<FXClusterEmitter_Box>(
      Keep(FXClusterEmitter_Box::CreateParameterBlock(nullptr, List(15, {{13, Int(7)}}), heap.Get())));
  // The count is 0 here and the panic is still expected, so the box must check its type before it
  // looks at how many particles are asked for.
  EXPECT_EQ("invalid emit type.", gwtest::PanicText([&] { box->Emit(cluster, nullptr, 0); }));
  // Circle: entry 7 is the emission type.
  FXClusterEmitter_Circle* circle = Emitter<FXClusterEmitter_Circle>(
      Keep(FXClusterEmitter_Circle::CreateParameterBlock(nullptr, List(13, {{7, Int(4)}}), heap.Get())));
  EXPECT_EQ("invalid emission type.", gwtest::PanicText([&] { circle->Emit(cluster, nullptr, 3); }));
  // The value -1 lies below the valid range, where the circle's 4 and the box's 7 lie above
  // theirs, so both ends of the check are covered.
  FXClusterEmitter_Cone* cone = Emitter<FXClusterEmitter_Cone>(
      Keep(FXClusterEmitter_Cone::CreateParameterBlock(nullptr, List(10, {{6, Int(-1)}}), heap.Get())));
  EXPECT_EQ("invalid emission type.", gwtest::PanicText([&] { cone->Emit(cluster, nullptr, 0); }));
  // EqualDistance checks its type only when it has something to emit.
  const void* trail = Keep(FXClusterEmitter_EqualDistance::CreateParameterBlock(
      nullptr, List(15, {{12, Int(9)}, {13, Float(1.0f)}}), heap.Get()));
  // The three calls go in order on one emitter: no movement, movement with a count of 0, then
  // movement with a count of 4. Only the last has both conditions for emitting, and the calls
  // before it must not have used up the distance of 3.
  FXClusterEmitter_EqualDistance* e = Emitter<FXClusterEmitter_EqualDistance>(trail);
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { e->Emit(cluster, nullptr, 4); }));  // not moved
  PutEmitterAt(3.0f, 0.0f, 0.0f);
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { e->Emit(cluster, nullptr, 0); }));  // nothing asked
  EXPECT_EQ("invalid emit type.", gwtest::PanicText([&] { e->Emit(cluster, nullptr, 4); }));
}

TEST_F(ClusterParts, TheBoxPanicNamesItsSource) {
  Cluster(4);
  FXClusterEmitter_Box* box = Emitter<FXClusterEmitter_Box>(
      Keep(FXClusterEmitter_Box::CreateParameterBlock(nullptr, List(15, {{13, Int(7)}}), heap.Get())));
  // The exit test runs its statement in a child process, so neither the abort nor the changed
  // panic mode reaches the other tests. The pattern accepts any run of digits as the source line,
  // so editing the emitter's source does not break it.
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        box->Emit(cluster, nullptr, 1);
      },
      testing::KilledBySignal(SIGABRT), "Source/Particle/Impl/FXClusterEmitter_Box\\([0-9]+\\)\ninvalid emit type\\.\n");
}

TEST_F(ClusterParts, TheConeBiasShapesThePolarAngle) {
  // With bias 0 the angle is linear in the draw: 60 degrees is 1.0471976 radians, and a draw of
  // 0.25 gives 0.2617994. Bias 1 and bias -1 make the draw irrelevant, which is why each is tried
  // with two different draws. A half angle of 0 leaves only the axis, whatever the bias.
  struct {
    tl_float32 halfAngle, bias, u1, theta;
  } cases[] = {
      {60.0f, 0.0f, 0.25f, 0.25f * 1.0471976f},  // theta = u1 x a
      {60.0f, 0.0f, 1.0f, 1.0471976f},
      {60.0f, 1.0f, 0.3f, 0.0f},  // at the axis for every draw
      {60.0f, 1.0f, 0.9f, 0.0f},
      {60.0f, -1.0f, 0.3f, 1.0471976f},  // at the rim
      {60.0f, -1.0f, 0.0f, 1.0471976f},
      {180.0f, -1.0f, 0.5f, kPi},
      {0.0f, 0.5f, 0.7f, 0.0f},
  };
  for (const auto& c : cases) {
    const FXConeTerms t = FXEmitterUtility::ComputeConeTerms(c.halfAngle, c.bias);
    EXPECT_NEAR(c.theta, FXEmitterUtility::ConeTheta(t, c.u1), 1e-6f) << c.halfAngle << " " << c.bias << " " << c.u1;
  }
  // pi is wrapped to -pi: the same direction, straight back along -Z.
  const FXConeTerms back = FXEmitterUtility::ComputeConeTerms(180.0f, -1.0f);
  // A vector of length 2 at polar angle pi has z = 2 x cos(pi) = -2 and a sideways part of 2 x
  // sin(pi), about 0, so the wrapped sign of the angle makes no difference.
  const Vec4 v = FXEmitterUtility::TiltedConeVector(2.0f, 0.5f, back, 0.5f);
  EXPECT_NEAR(-2.0f, v.z, 1e-5f);
  EXPECT_NEAR(0.0f, v.x, 1e-5f);
  // Bias 1: every velocity along the cone axis.
  const FXConeTerms axis = FXEmitterUtility::ComputeConeTerms(45.0f, 1.0f);
  for (tl_float32 u : {0.1f, 0.5f, 0.9f}) {
    const Vec4 a = FXEmitterUtility::TiltedConeVector(3.0f, u, axis, u);
    EXPECT_NEAR(3.0f, a.z, 1e-5f);
  }
}

TEST_F(ClusterParts, ShapesPlaceTheirParticles) {
  constexpr tl_uint32 kCount = 64;
  // The cluster is set up once for all shapes. The checks read entries 0 to 63 after each
  // emission, so they rely on each shape writing over the particles of the one before.
  Cluster(kCount);
  // Box (2, 4, 6) on its faces: each position lies on one face.
  {
    const void* block = Keep(FXClusterEmitter_Box::CreateParameterBlock(
        nullptr, List(15, {{1, Float(2.0f)}, {2, Float(4.0f)}, {3, Float(6.0f)}, {6, Float(1.0f)}}), heap.Get()));
    ASSERT_EQ(kCount, Emitter<FXClusterEmitter_Box>(block)->Emit(cluster, nullptr, kCount));
    for (tl_uint32 i = 0; i < kCount; ++i) {
      // The faces are at half the box's size: 2, 4 and 6 give 1, 2 and 3. The comparison is exact,
      // so the coordinate that picks the face must be the half size itself and not a rounded
      // product.
      const bool onFace = std::fabs(cluster.positionX[i]) == 1.0f || std::fabs(cluster.positionY[i]) == 2.0f ||
                          std::fabs(cluster.positionZ[i]) == 3.0f;
      EXPECT_TRUE(onFace) << i;
      EXPECT_LE(std::fabs(cluster.positionX[i]), 1.0f);
      EXPECT_LE(std::fabs(cluster.positionZ[i]), 3.0f);
    }
  }
  // Sphere of radius 2 on its surface.
  {
    const void* block = Keep(FXClusterEmitter_Sphere::CreateParameterBlock(
        nullptr, List(12, {{1, Float(2.0f)}, {2, Float(30.0f)}, {4, Float(1.0f)}}), heap.Get()));
    ASSERT_EQ(kCount, Emitter<FXClusterEmitter_Sphere>(block)->Emit(cluster, nullptr, kCount));
    // The surface check allows 2e-5 because the length comes from three rounded coordinates,
    // unlike the box faces, which are compared exactly.
    for (tl_uint32 i = 0; i < kCount; ++i) EXPECT_NEAR(2.0f, Length(i), 2e-5f) << i;
  }
  // Circle of radius 3: radial bias -1 on the rim, 1 at the centre; always in z = 0.
  for (tl_float32 bias : {-1.0f, 1.0f}) {
    const void* block = Keep(FXClusterEmitter_Circle::CreateParameterBlock(
        nullptr, List(13, {{1, Float(3.0f)}, {9, Float(bias)}, {11, Int(1)}}), heap.Get()));
    ASSERT_EQ(kCount, Emitter<FXClusterEmitter_Circle>(block)->Emit(cluster, nullptr, kCount));
    for (tl_uint32 i = 0; i < kCount; ++i) {
      // Bias -1 expects the full radius of 3 and bias 1 expects 0, the same direction of effect as
      // the cone's bias between rim and axis.
      EXPECT_NEAR(bias < 0.0f ? 3.0f : 0.0f, Length(i), 2e-5f) << bias << " " << i;
      EXPECT_EQ(0.0f, cluster.positionZ[i]);
    }
  }
  // Square with edge bias 1: at the centre.
  {
    const void* block = Keep(FXClusterEmitter_Square::CreateParameterBlock(
        nullptr, List(12, {{1, Float(4.0f)}, {10, Float(1.0f)}}), heap.Get()));
    ASSERT_EQ(kCount, Emitter<FXClusterEmitter_Square>(block)->Emit(cluster, nullptr, kCount));
    for (tl_uint32 i = 0; i < kCount; ++i) EXPECT_EQ(0.0f, Length(i)) << i;
  }
  // Cone: at the origin, with bias 1 every velocity along +Z at the speed.
  {
    const void* block = Keep(FXClusterEmitter_Cone::CreateParameterBlock(
        nullptr, List(10, {{1, Float(40.0f)}, {2, Float(1.0f)}, {3, Float(5.0f)}}), heap.Get()));
    ASSERT_EQ(kCount, Emitter<FXClusterEmitter_Cone>(block)->Emit(cluster, nullptr, kCount));
    for (tl_uint32 i = 0; i < kCount; ++i) {
      EXPECT_EQ(0.0f, Length(i)) << i;
      // Bias 1 closes the cone onto its axis, so the angle of 40 has no influence and the whole
      // speed of 5 appears in z.
      EXPECT_NEAR(5.0f, cluster.velocityZ[i], 1e-5f) << i;
      EXPECT_EQ(0.0f, cluster.birthTick[i]);
    }
  }
}

TEST_F(ClusterParts, EqualDistanceLaysATrail) {
  const void* block =
      Keep(FXClusterEmitter_EqualDistance::CreateParameterBlock(nullptr, List(15, {{13, Float(2.0f)}}), heap.Get()));
  const void* none =
      Keep(FXClusterEmitter_EqualDistance::CreateParameterBlock(nullptr, List(15, {{13, Float(0.0f)}}), heap.Get()));
  // Each row gives the emitter's new x, the room in the cluster, the particles expected and the x
  // from which the next trail would start. For a move of 5 at spacing 2, floor(5 / 2) = 2
  // particles are due and the start moves to 2 x 2 = 4, keeping the remaining 1 for later. For a
  // move of 10 with room for two, the start still moves to 5 x 2 = 10, so the three particles
  // without room are dropped, not postponed.
  struct {
    const void* block;
    tl_float32 moveTo;
    tl_uint32 capacity;
    tl_uint32 written;
    tl_float32 lastX;
  } cases[] = {
      {block, 5.0f, 8, 2, 4.0f},   // 2.5 spacings: two particles, two spacings on
      {block, 10.0f, 2, 2, 10.0f},  // five due, room for two: all five spacings on
      {none, 10.0f, 8, 0, 0.0f},   // no spacing: nothing, nothing moves
      {block, 0.0f, 8, 0, 0.0f},   // not moved
  };
  for (const auto& c : cases) {
    Cluster(c.capacity);
    // The emitter must be created while the matrix is still identity, so that its trail starts at
    // the origin; moving the matrix first would leave no distance to cover.
    auto* e = Emitter<FXClusterEmitter_EqualDistance>(c.block);
    PutEmitterAt(c.moveTo, 0.0f, 0.0f);
    EXPECT_EQ(c.written, e->Emit(cluster, nullptr, 8)) << c.moveTo;
    EXPECT_EQ(c.lastX, e->GetLastEmitPosition().x) << c.moveTo;
    // The trail begins at the old position, not one spacing on: particles 0 and 1 sit at x = 0 and
    // x = 2.
    for (tl_uint32 i = 0; i < c.written; ++i) EXPECT_EQ(2.0f * static_cast<tl_float32>(i), cluster.positionX[i]);
  }
}

// ---- movements ----

class OneField : public FXForceManager {
 public:
  // Both accumulate calls leave the output alone and the wind is zero, so a velocity change in the
  // test can only come from the field returned by GetForceField.
  void AccumulateForce(tl_float32*, const tl_float32*, const FXForceFieldList&) override {}
  void AccumulateForce4(tl_float32*, const tl_float32*, const FXForceFieldList&) override {}
  // Just index 1 has a field. Other ids get null, so a movement using this manager must cope with
  // a missing field.
  const FXForceField* GetForceField(tl_int32 index) override { return index == 1 ? &field : nullptr; }
  const tl_float32* GetWind() override { return wind; }
  FXForceField field = {{0.0f, 0.0f, 0.0f, 1.0f}, 4.0f, 1.0f, {0, 0}};
  tl_float32 wind[3] = {0.0f, 0.0f, 0.0f};
};

TEST_F(ClusterParts, AccelerationForcesAndSpeedChange) {
  OneField forces;
  FXSetGraphicsThreadForceManager(&forces);
  // Entry 3 the force id, 1 the speed change, 2 its scale.
  const void* pulled =
      Keep(FXClusterMovement_Acceleration::CreateParameterBlock(List(5, {{2, Float(1.0f)}, {3, Int(1)}}), heap.Get()));
  Cluster(4);
  auto* m = static_cast<FXClusterMovement*>(FXClusterMovement_Acceleration::CreateInstance(pulled, &cluster, heap.Get()));
  objects.push_back(m);
  const tl_float32 xs[3] = {1.5f, 2.5f, 0.05f};  // d2 2.25, 6.25, 0.0025
  for (tl_uint32 i = 0; i < 3; ++i) cluster.positionX[i] = xs[i];
  cluster.liveCount = 3;
  // The ticks make a step of exactly 1, so the velocity gained equals the acceleration and can be
  // compared without a time factor.
  cluster.previousTick = 0.0f;
  cluster.currentTick = 1.0f;
  m->Move(cluster, nullptr);
  // The particle at x = 1.5 has a squared distance of 2.25, and the pull of 1 / 2.25, about 0.444,
  // points back to the origin and is therefore negative.
  EXPECT_NEAR(-1.0f / 2.25f, cluster.velocityX[0], 1e-6f);  // pulled toward the field
  EXPECT_EQ(0.0f, cluster.velocityX[1]);                    // out of range
  EXPECT_EQ(0.0f, cluster.velocityX[2]);                    // too close
  // Speed 1 with a change of +2 in the step stops.
  const void* braking = Keep(FXClusterMovement_Acceleration::CreateParameterBlock(
      List(5, {{1, Float(2.0f)}, {2, Float(1.0f)}}), heap.Get()));
  auto* b = static_cast<FXClusterMovement*>(FXClusterMovement_Acceleration::CreateInstance(braking, &cluster, heap.Get()));
  objects.push_back(b);
  // Velocity and position are written again because the first movement changed them. The step is
  // still 1: position goes 10 + 1 x 1 = 11 with the old speed, and braking by 2 ends at 0 instead
  // of reversing to -1.
  cluster.velocityX[0] = 1.0f;
  cluster.velocityY[0] = 0.0f;
  cluster.positionX[0] = 10.0f;
  cluster.liveCount = 1;
  b->Move(cluster, nullptr);
  EXPECT_EQ(0.0f, cluster.velocityX[0]);
  EXPECT_EQ(11.0f, cluster.positionX[0]);  // moved with the previous velocity first
  // Force id -5 is stored as 0 (no force).
  const void* negative = Keep(FXClusterMovement_Acceleration::CreateParameterBlock(List(5, {{3, Int(-5)}}), heap.Get()));
  EXPECT_EQ(0, FXParamBlockView(negative).Int(FXClusterMovementBlock::kForceId));
  // A missing parameter list gives no block at all, so callers have to test the result before
  // creating an instance.
  EXPECT_EQ(nullptr, FXClusterMovement_Acceleration::CreateParameterBlock(nullptr, heap.Get()));
}

TEST_F(ClusterParts, SwayIntervalZeroSwaysEveryStepFromTheSecond) {
  // Entry 4 the sway angle (degrees), 5 the interval.
  const void* block =
      Keep(FXClusterMovement_Yurayura::CreateParameterBlock(List(6, {{4, Float(30.0f)}, {5, Int(0)}}), heap.Get()));
  Cluster(4);
  auto* m = static_cast<FXClusterMovement_Yurayura*>(FXClusterMovement_Yurayura::CreateInstance(block, &cluster, heap.Get()));
  objects.push_back(m);
  cluster.velocityZ[0] = 1.0f;
  cluster.liveCount = 1;
  // dt 0 throughout: only the sway changes the velocity.
  std::vector<bool> swayed;
  // Move comes before AddParticles in each pass because the latter advances the step counter that
  // Move compares with the interval. In the first pass nothing has been counted yet, so no sway is
  // due.
  for (int step = 0; step < 4; ++step) {
    const tl_float32 before = cluster.velocityZ[0];
    m->Move(cluster, nullptr);
    swayed.push_back(cluster.velocityZ[0] != before);
    m->AddParticles(cluster, nullptr, 0);
  }
  EXPECT_EQ((std::vector<bool>{false, true, true, true}), swayed);
  // The sum is taken in double, so the 1e-5 tolerance is left for the rounding of the three sway
  // turns.
  const tl_float64 length = std::sqrt(static_cast<tl_float64>(cluster.velocityX[0]) * cluster.velocityX[0] +
                                      static_cast<tl_float64>(cluster.velocityY[0]) * cluster.velocityY[0] +
                                      static_cast<tl_float64>(cluster.velocityZ[0]) * cluster.velocityZ[0]);
  EXPECT_NEAR(1.0, length, 1e-5);  // a turn, not a change of speed
  // Without live particles nothing moves, while AddParticles keeps counting.
  cluster.liveCount = 0;
  m->Move(cluster, nullptr);
  m->AddParticles(cluster, nullptr, 0);
  // The 2 fits a count that starts again with each sway: 1 after the last pass of the loop, then
  // one more, because a Move without particles had no sway to restart it.
  EXPECT_EQ(2, m->GetStepCounter());
}

TEST_F(ClusterParts, PartialFollowRatioOneCarriesTheParticles) {
  // Entry 6 the follow ratio.
  const void* block =
      Keep(FXClusterMovement_PartialFollow::CreateParameterBlock(List(7, {{6, Float(1.0f)}}), heap.Get()));
  Cluster(4);
  auto* m = static_cast<FXClusterMovement*>(FXClusterMovement_PartialFollow::CreateInstance(block, &cluster, heap.Get()));
  objects.push_back(m);
  cluster.positionX[0] = 1.0f;
  cluster.liveCount = 1;
  // Adding zero particles is enough to record the emitter's place. Move then carries particles by
  // the ratio times the emitter's travel since that point: 1 x (0, 2, 0) takes (1, 0, 0) to (1, 2,
  // 0).
  m->AddParticles(cluster, nullptr, 0);  // the reference: the emitter at the origin
  PutEmitterAt(0.0f, 2.0f, 0.0f);
  m->Move(cluster, nullptr);
  EXPECT_EQ(1.0f, cluster.positionX[0]);
  EXPECT_EQ(2.0f, cluster.positionY[0]);
}

}  // namespace clusterpartstest
