// Particle movements: the class a request asks for, the integration (a deceleration that
// stops, wind that moves without growing the velocity), the wander rhythm, the rigid
// follow of a moving parent and the force-field step without a force manager.
#include <gtest/gtest.h>

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Movement/FXMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace movementtest {

using namespace QFX;

// Force manager that has wind and nothing else: both accumulate methods leave their output
// untouched, and no id finds a force field. Tests change the public wind array, for example to
// zero for calm air.
class Wind : public FXForceManager {
 public:
  void AccumulateForce(tl_float32*, const tl_float32*, const FXForceFieldList&) override {}
  void AccumulateForce4(tl_float32*, const tl_float32*, const FXForceFieldList&) override {}
  const FXForceField* GetForceField(tl_int32) override { return nullptr; }
  const tl_float32* GetWind() override { return wind; }
  tl_float32 wind[3] = {1.0f, 0.0f, 0.0f};
};

// Holds one movement at a time, built inside storage and acting on instance. Requests refer to
// parameters kept in params, and time moves on only when a test calls StepTo.
class Movements : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    FXPosDir local = {};
    // The braces zero everything, and a quaternion of four zeros is no rotation; w = 1 makes it
    // the identity.
    local.rotation.w = 1.0f;
    instance.SetLocalTransform(local);
  }
  void TearDown() override {
    // The managers are locals of the tests and already gone by now, so the global pointer is
    // cleared before another test can use it.
    FXSetForceManager(nullptr);
    // The object lives in storage, so its destructor is called directly and nothing is deleted. It
    // goes before the parameters that its request pointed to.
    if (movement) movement->~FXMovement();
    for (FXParam* p : params) FXParam::Delete(p);
    qfxtest::StartedLibrary::TearDown();
  }
  FXParam* Float(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    params.push_back(p);
    return p;
  }
  // The old movement is destroyed first, because the new one takes over the same storage. The
  // request may be a local, but its curves have to stay alive, which Float sees to.
  void Make(const FXMovementRequest& r) {
    if (movement) movement->~FXMovement();
    movement = FXConstructMovement(&storage, r, &instance);
  }
  // Takes a point in time, not a duration: the step is the distance from the time reached before.
  // Two calls with 0.5 and 1.0 make two steps of 0.5.
  void StepTo(tl_float32 time) {
    instance.SetTotalTime(time);
    movement->Update(&instance, Mtx34Identity);
  }
  Vec4 Position() const {
    const FXVector4& p = instance.GetLocalTransform().position;
    return Vec4{p.x, p.y, p.z, 0.0f};
  }

  FXInstance instance{nullptr};
  FXMovementStorage storage;
  // Points into storage or is null. Make and TearDown destroy whatever it points to, so a test
  // that destroys the movement itself must assign null or a new one.
  FXMovement* movement = nullptr;
  std::vector<FXParam*> params;
};

// Each request sets just the fields that matter for one class, and dynamic_cast tells which class
// was built.
TEST_F(Movements, TheRequestChoosesTheClass) {
  FXMovementRequest follow;
  follow.followRatio = 0.5f;
  Make(follow);
  EXPECT_NE(nullptr, dynamic_cast<FXMovementFollow*>(movement));
  FXMovementRequest wander;
  wander.turnCurve = Float(10.0f);
  Make(wander);
  EXPECT_NE(nullptr, dynamic_cast<FXMovementWander*>(movement));
  EXPECT_EQ(nullptr, dynamic_cast<FXMovementFollow*>(movement));
  FXMovementRequest plain;
  // A curve that is constantly 0 counts as no gravity: the value decides here, not the presence of
  // the curve.
  plain.gravityCurve = Float(0.0f);
  Make(plain);
  EXPECT_NE(nullptr, dynamic_cast<FXMovementAcceleration<FXNoAcceleration>*>(movement));
  FXMovementRequest falling;
  falling.gravityCurve = Float(9.8f);
  Make(falling);
  EXPECT_NE(nullptr, dynamic_cast<FXMovementAcceleration<FXGravityAcceleration>*>(movement));
  FXMovementRequest forced;
  forced.forceIds[0] = 3;
  forced.forceIdCount = 1;
  Make(forced);
  // Building this movement works without a force manager; only the step below asks for one.
  EXPECT_NE(nullptr, dynamic_cast<FXMovementAcceleration<FXForceFieldAcceleration>*>(movement));
  // A force-field step without a force manager is reported.
  EXPECT_EQ("pForceManagerは設定されていない(移動クラスのstatic初期化した?)", gwtest::PanicText([&] { StepTo(0.5f); }));
}

// Three movements run one after the other on the same instance, whose clock and position carry
// over from one to the next.
TEST_F(Movements, IntegrationStopsAndWindMovesWithoutGrowing) {
  // Speed 2 with a change of -3 in the step: at rest, not reversed.
  FXMovementRequest braking;
  braking.velocity = Vec4{2.0f, 0.0f, 0.0f, 0.0f};
  // 2 - 3 x 1 would be -1; the speed is held at 0 so that braking can't turn the particle round.
  braking.speedCurve = Float(-3.0f);
  Make(braking);
  StepTo(1.0f);
  EXPECT_EQ(0.0f, static_cast<FXMovementAcceleration<FXNoAcceleration>*>(movement)->GetVelocity().x);
  // Falling: gravity 2 for one second from rest.
  FXMovementRequest falling;
  falling.gravityCurve = Float(2.0f);
  // Matches the time the instance has already reached, so StepTo(2) is a step of one second.
  falling.creationTime = 1.0f;
  Make(falling);
  StepTo(2.0f);
  // The velocity changes first and then moves the particle: 0 - 2 x 1 = -2, then -2 x 1 = -2.
  // Moving with the average velocity would give -1.
  EXPECT_EQ(-2.0f, Position().y);
  // Wind 1 along +X with a factor of 0.5: the particle moves by 0.5 a second; its
  // velocity stays at rest.
  Wind wind;
  // Must be set before the first step, since the wind is read from the current manager.
  FXSetForceManager(&wind);
  FXMovementRequest blown;
  blown.wind = 0.5f;
  blown.creationTime = 2.0f;
  // The fall left the particle at y = -2, so the position is put back to the origin.
  FXPosDir local = instance.GetLocalTransform();
  local.position = FXVector4{0.0f, 0.0f, 0.0f, 1.0f};
  instance.SetLocalTransform(local);
  Make(blown);
  // Four steps of 0.5, each moving the particle by 1 x 0.5 x 0.5 = 0.25, together 1.0. If the wind
  // also built up velocity, the distance would be larger.
  for (int step = 1; step <= 4; ++step) StepTo(2.0f + 0.5f * static_cast<tl_float32>(step));
  EXPECT_EQ(1.0f, Position().x);
  EXPECT_EQ(0.0f, static_cast<FXMovementAcceleration<FXForceFieldAcceleration>*>(movement)->GetVelocity().x);
}

// Records the steps at which the velocity changes. With an interval of 3, nine steps must give
// exactly 3, 6 and 9.
TEST_F(Movements, WanderTurnsEveryIntervalSteps) {
  FXMovementRequest wander;
  // Has to be non-zero, as turning a zero vector would change nothing the test can see.
  wander.velocity = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  wander.turnCurve = Float(45.0f);
  wander.turnInterval = 3;
  Wind calm;
  calm.wind[0] = 0.0f;
  // The force-field step needs a manager even in calm air; without one it panics.
  FXSetForceManager(&calm);
  // A fixed seed makes the random turns the same in each run.
  QfxSeedRand(7);
  Make(wander);
  // The velocity is read through this type, so the wander movement must keep it as a base.
  auto* w = static_cast<FXMovementAcceleration<FXForceFieldAcceleration>*>(movement);
  std::vector<int> turned;
  for (int step = 1; step <= 9; ++step) {
    const Vec4 before = w->GetVelocity();
    StepTo(0.1f * static_cast<tl_float32>(step));
    const Vec4 after = w->GetVelocity();
    // Compared exactly: between turns the velocity has to stay the same to the last bit.
    if (before.x != after.x || before.y != after.y || before.z != after.z) turned.push_back(step);
  }
  EXPECT_EQ((std::vector<int>{3, 6, 9}), turned);
}

// With a ratio of 1 the particle takes over the parent's whole movement, so its offset of 1 along
// X never changes.
TEST_F(Movements, FollowRatioOneKeepsARigidOffset) {
  FXInstance parent(nullptr);
  parent.SetWorldMatrix(Mtx34Identity);
  instance.SetParent(&parent);
  FXPosDir local = instance.GetLocalTransform();
  local.position = FXVector4{1.0f, 0.0f, 0.0f, 1.0f};
  instance.SetLocalTransform(local);
  Wind calm;
  calm.wind[0] = 0.0f;
  FXSetForceManager(&calm);
  FXMovementRequest follow;
  follow.followRatio = 1.0f;
  // The parent's matrix and the offset are set before this point, so the movement starts from a
  // known pair.
  Make(follow);
  for (int step = 1; step <= 3; ++step) {
    Mtx34 moved = Mtx34Identity;
    // Column 3 holds the translation and row 1 is Y, so the parent climbs by 1 in each step.
    moved.m[1][3] = static_cast<tl_float32>(step);
    // The parent moves before the child's step, which then picks up the difference.
    parent.SetWorldMatrix(moved);
    StepTo(0.1f * static_cast<tl_float32>(step));
    EXPECT_EQ(1.0f, Position().x);
    EXPECT_EQ(static_cast<tl_float32>(step), Position().y);
  }
  // The parent is a local and dies before the fixture's instance, so the link is cut first.
  instance.SetParent(nullptr);
}

TEST_F(Movements, LookRotationUpReferences) {
  Quat q;
  FXLookRotationFromDirection(&q, Vec4{0.0f, 0.0f, 1.0f, 0.0f});
  // q and -q are the same rotation, so the sign of w is left open.
  EXPECT_NEAR(1.0f, std::fabs(q.w), 1e-6f);  // +Z already: no turn
  FXLookRotationFromDirection(&q, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));  // straight up: the (0, 0, -1) reference
  // The four squares must add up to 1, or the result would not be a pure rotation.
  EXPECT_NEAR(1.0f, q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1e-5f);
}

TEST_F(Movements, RotationRatesAndTheCompositeOrder) {
  auto* sequence = new FXFloatLinearSequenceParamReal();
  params.push_back(sequence);
  ASSERT_TRUE(sequence->Resize(2, nullptr));
  // The two keys run from 0 at time 0 to 2 at time 1, so the value halfway is 1.
  sequence->SetKey(0, 0.0f, 0.0f);
  sequence->SetKey(1, 1.0f, 2.0f);
  FXRotationRequest constant{nullptr, Float(1.0f), Float(0.5f), Float(0.0f), 2.0f, 1.0f, 1.0f};
  // One animated curve among the three is enough to leave the constant form.
  FXRotationRequest animated{nullptr, Float(1.0f), sequence, Float(0.0f), 2.0f, 1.0f, 1.0f};
  {
    FXMovementRotation steady(&instance, constant);
    EXPECT_TRUE(steady.IsConstantForm());
    FXMovementRotation curved(&instance, animated);
    EXPECT_FALSE(curved.IsConstantForm());
  }
  // dt 0: the rotation is multiplied by the identity.
  if (movement) movement->~FXMovement();
  movement = FXConstructRotationMovement(&storage, constant, &instance);
  const FXVector4 before = instance.GetLocalTransform().rotation;
  // Called without StepTo, so no time has passed since the movement was built.
  movement->Update(&instance, Mtx34Identity);
  const FXVector4 after = instance.GetLocalTransform().rotation;
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.w, after.w);
  // A step turns it; the composite runs the request's movement, then the rotation.
  movement->~FXMovement();
  FXMovementRequest falling;
  // The animated curve now serves as gravity, while the rotation comes from the constant request.
  falling.gravityCurve = sequence;
  movement = FXConstructCompositeMovement(&storage, falling, constant, &instance, heap.Get());
  ASSERT_NE(nullptr, movement);
  StepTo(0.5f);
  // A lower position shows that the movement part ran, the changed w that the rotation part ran.
  EXPECT_LT(instance.GetLocalTransform().position.y, 0.0f);
  EXPECT_NE(before.w, instance.GetLocalTransform().rotation.w);
}

// Counts live blocks on a separate allocator, to see that the composite releases its parts through
// the allocator it got them from, also when building stops halfway.
TEST_F(Movements, TheCompositeGivesItsPartsBackToTheHeapItMadeThemOn) {
  // A heap the engine's heap manager does not know: its blocks go back to it alone.
  TestParentAllocator parts;
  FXMovementRequest plain;
  FXRotationRequest still{nullptr, Float(0.0f), Float(0.0f), Float(0.0f), 1.0f, 1.0f, 1.0f};
  if (movement) movement->~FXMovement();
  movement = FXConstructCompositeMovement(&storage, plain, still, &instance, &parts);
  ASSERT_NE(nullptr, movement);
  // One block for each of the two parts; the composite itself sits in storage.
  EXPECT_EQ(2u, parts.live.size());
  movement->~FXMovement();
  // TearDown would otherwise destroy the movement a second time.
  movement = nullptr;
  EXPECT_TRUE(parts.live.empty());
  // Refused the first part or the second: no composite and nothing left.
  for (int succeed : {0, 1}) {
    // The number of allocations that still succeed: 0 refuses the first part, 1 the second. The
    // value -1 turns the refusal off again.
    parts.failAfter = succeed;
    EXPECT_EQ(nullptr, FXConstructCompositeMovement(&storage, plain, still, &instance, &parts)) << succeed;
    parts.failAfter = -1;
    // With the second part refused, the first one already exists and has to be given back.
    EXPECT_TRUE(parts.live.empty()) << succeed;
  }
}

}  // namespace movementtest
