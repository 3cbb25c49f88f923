/*
 * Runs HavokChara against a real kit world of fixed squares and boxes and checks its position,
 * velocities, floor data, touches and debug output. The fixture builds the bodies with their
 * materials and owners, and a character is stepped by BeginStep, Update and SyncAfterStep in that
 * order. Several results lag by a step, because what the ground probe finds in one step is used in
 * the next. A character that does not move counts as idle and may skip its step, so most tests
 * nudge it each frame. The link and the tunables are global and are reset for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Platform/Physics/hkpCharacterProxy.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/Havok/CustomParamMeshShapes.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Havok/HavokChara.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Math/MathTypes.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/tests/FakeChrPhysicsLink.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace havokcharatest {

using havoktest::FakeLink;
using havoktest::Field;
using NS_ZARN::ChrPhysicsLink;
using NS_ZARN::CustomMeshParameter;
using NS_ZARN::CustomParamStorageExtendedMeshShape;
using NS_ZARN::HavokChara;
using NS_ZARN::HavokCharaInitParam;
using NS_ZARN::ZarnPhysIns;
using NS_ZARN::ZarnPhysUserData;

// A thirtieth of a second, so a speed of 3 moves a character 0.1 in a frame.
constexpr float kDt = 0.033333335f;
// A full turn in radians, the amount by which angles are wrapped.
constexpr float kTwoPi = 6.2831855f;

// The player's creation values.
HavokCharaInitParam PlayerParam(hkVector4 position = hkVector4(0, 0, 0, 1), tl_uint8 flags = 0x0C) {
  // The tests' numbers come from these values: height 1.5 less radius 0.4 puts the upper sphere
  // centre at 1.1, and the lower one lies at 0.4, so the feet are at the position itself. The 0x08
  // bit in the default flags switches movementYOnly on.
  HavokCharaInitParam p;
  p.position = position;
  p.characterMass = 60.0f;
  p.height = 1.5f;
  p.radius = 0.4f;
  p.staticFriction = 0;
  p.dynamicFriction = 1.0f;
  p.filterInfo = 1;
  p.groundFilterInfo = 40;
  p.flags = flags;
  return p;
}

// An instance of an owner kind whose records lead kit bodies to it.
class OwnedIns : public ZarnPhysIns {
 public:
  OwnedIns(tl_int16 ownerKind, void* owner) : ZarnPhysIns(ownerKind, owner) {}
  ~OwnedIns() override {
    // The objects' user data is not cleared here. The fixture's destructor sets it to 0 on its
    // bodies before the instances go, so no body keeps the address of a deleted record.
    for (ZarnPhysUserData* r : records_) delete r;
  }
  void Attach(hkpWorldObject* object) {
    // The index starts at 3, so that a floor part index read back from a record cannot be mistaken
    // for 0 or for the -1 that means no floor.
    records_.push_back(new ZarnPhysUserData{this, static_cast<tl_int16>(records_.size() + 3), 0});
    object->setUserData(reinterpret_cast<hkUlong>(records_.back()));
  }
  void CollectWorldChanges(NS_ZARN::PhysWorldChangeSet&) override {}
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32) override {}

 private:
  std::vector<ZarnPhysUserData*> records_;
};

class HavokCharaTest : public havoktest::HavokFixture {
 protected:
  HavokCharaTest() {
    NS_ZARN::SetChrPhysicsLink(&link_);
    // The tunables are shared by all characters, and a test may change them, as the clamp test
    // does with slopeFallSpeed; each test starts from the defaults again.
    NS_ZARN::GetHavokCharaTunables() = NS_ZARN::HavokCharaTunables();
  }
  ~HavokCharaTest() override {
    // The characters go first, while the bodies they stand on and the link are still there.
    charas_.clear();
    for (hkpRigidBody* b : bodies_) {
      // Each body leaves the world before its reference is dropped, and its user data is cleared
      // while its record still exists.
      KitWorld()->removeEntityBatch(&b, 1);
      b->setUserData(0);
      b->removeReference();
    }
    // After the bodies, because the shapes inside them point at these parameters.
    for (CustomMeshParameter* p : params_) p->removeReference();
    NS_ZARN::SetChrPhysicsLink(nullptr);
    NS_ZARN::DelayDeleteManImp::DestroyForTesting();
  }

  // A fixed mesh square of half size s centred at (cx, cy, cz), tilted about z by the
  // angle (its rise along x), with the material and the four corner bytes, owned as
  // kind `ownerKind` by `owner` (null: no owner record).
  hkpRigidBody* AddSquare(float cx, float cy, float cz, float s, float degrees, tl_uint32 material,
                          tl_int16 ownerKind = ZarnPhysIns::kOwnerMapHit, Field* owner = nullptr,
                          const hkUint8* bytes = nullptr, tl_uint32 filterInfo = 0) {
    // The factor is pi / 180.
    const float c = std::cos(degrees * 0.017453292f), sn = std::sin(degrees * 0.017453292f);
    auto* square = new Square;
    // The four corners in order round the square, before the tilt.
    const float xs[4] = {-s, s, s, -s}, zs[4] = {-s, -s, s, s};
    for (int i = 0; i < 4; ++i) {
      // The tilt turns x into a run and a rise: at 30 degrees with half size 10, the corner at +10
      // lands 8.66 along x and 5 up. At 90 degrees the run is nothing and the square becomes a
      // wall in the plane x = cx.
      square->v[i * 4 + 0] = cx + xs[i] * c;
      square->v[i * 4 + 1] = cy + xs[i] * sn;
      square->v[i * 4 + 2] = cz + zs[i];
      square->v[i * 4 + 3] = 0;
    }
    // The fixture keeps the arrays, so they last as long as the test whatever use the mesh makes
    // of them.
    squares_.emplace_back(square);
    hkpTrianglesSubpart part;
    part.m_vertexBase = square->v;
    part.m_numVertices = 4;
    part.m_indexBase = square->i;
    part.m_numTriangles = 2;
    CustomMeshParameter* param = new CustomMeshParameter();
    param->materialNameData = material;
    if (bytes) {
      // Four bytes at stride 1, one for each corner.
      EXPECT_TRUE(param->SetVertexData(bytes, 4, 1));
    }
    // The creation reference stays here, because destroying the shape does not release the
    // parameter.
    params_.push_back(param);
    CustomParamStorageExtendedMeshShape* mesh = new CustomParamStorageExtendedMeshShape();
    EXPECT_TRUE(mesh->AddTrianglesSubpartWithParameter(part, param));
    hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
    // The tree and then the body hold what they use, so both creation references can go.
    mesh->removeReference();
    hkpRigidBodyCinfo info;
    info.m_shape = tree;
    info.m_motionType = hkpMotion::MOTION_FIXED;
    info.m_collisionFilterInfo = filterInfo;
    hkpRigidBody* body = new hkpRigidBody(info);
    tree->removeReference();
    return Place(body, ownerKind, owner);
  }
  hkpRigidBody* AddBox(const hkVector4& centre, const hkVector4& half, tl_int16 ownerKind, Field* owner,
                       tl_uint32 filterInfo = 0) {
    // With a convex radius of 0 the box is exactly its half extents: a centre at y = -0.5 and a
    // half height of 0.5 put its top at y = 0.
    hkpBoxShape* shape = new hkpBoxShape(half, 0);
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_position = centre;
    info.m_motionType = hkpMotion::MOTION_FIXED;
    info.m_collisionFilterInfo = filterInfo;
    hkpRigidBody* body = new hkpRigidBody(info);
    shape->removeReference();
    return Place(body, ownerKind, owner);
  }
  hkpRigidBody* Place(hkpRigidBody* body, tl_int16 ownerKind, Field* owner) {
    // Without an owner the body has no user data, so it can be stood on but names no floor part.
    if (owner) {
      instances_.push_back(std::make_unique<OwnedIns>(ownerKind, owner));
      instances_.back()->Attach(body);
    }
    KitWorld()->addEntityBatch(&body, 1);
    // bodies_ takes over the creation reference; the returned pointer is just for looking at.
    bodies_.push_back(body);
    return body;
  }

  HavokChara* MakeChara(const HavokCharaInitParam& param, Field* owner) {
    charas_.push_back(std::make_unique<HavokChara>(param, owner));
    HavokChara* c = charas_.back().get();
    c->AddToWorld();
    // Has to run before the first step, so that the character's queries work with phantoms that
    // are in the world.
    Frame();  // the phantoms join
    return c;
  }
  // Frames of the character without root motion, nudged along x so that it never
  // counts as idle.
  static void Step(HavokChara* c, int frames = 1, bool kitFriction = false) {
    for (int i = 0; i < frames; ++i) {
      // Set anew in each frame, since a step uses the velocity up and leaves it at 0. At 0.01 it
      // moves the character about 0.0003 a frame, far below the tolerances of the position checks.
      c->extraVelocity.set(0.01f, 0, 0, 0);
      c->BeginStep(hkQsTransform(), kDt, kitFriction);
      c->Update(kDt);
      c->SyncAfterStep();
    }
  }
  // Leaves w out, which is not part of the length.
  static float Length(const hkVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

  struct Square {
    float v[16];
    // Both triangles are wound so that their normals point up. For the first, at s = 1, the edges
    // (2,0,2) and (2,0,0) have a cross product with y = +4.
    hkUint16 i[6] = {0, 2, 1, 0, 3, 2};
  };
  FakeLink link_;
  // A type-2 player, the kind of character that the listener's pass-through cases turn on.
  Field player_{"player", ChrPhysicsLink::kFieldCharacter, true, 2};
  std::vector<std::unique_ptr<Square>> squares_;
  std::vector<CustomMeshParameter*> params_;
  std::vector<hkpRigidBody*> bodies_;
  std::vector<std::unique_ptr<OwnedIns>> instances_;
  // Declared last, after the link, the player and the bodies that the characters refer to.
  std::vector<std::unique_ptr<HavokChara>> charas_;
};

// The upper sphere centre lies at height less radius, 1.5 - 0.4 = 1.1. In the second case 0.5 -
// 0.4 = 0.1 would fall below the lower centre at 0.4, so the upper one is put 0.00002 above the
// lower and the capsule keeps a length. The 0x10 flag lowers the cast iterations from 10 to 2 and
// sets the extra downward friction to 1.
TEST_F(HavokCharaTest, CreationBuildsTheCapsulesPhantomsAndProxy) {
  const struct {
    float height, radius;
    tl_uint8 flags;
    float topY, bottomY;
    int castIterations;
    float downFriction;
  } cases[] = {
      {1.5f, 0.4f, 0x0C, 1.1f, 0.4f, 10, 0.0f},
      {0.5f, 0.4f, 0x00, 0.4f + 2 * 0.00001f, 0.4f, 10, 0.0f},
      {1.5f, 0.4f, 0x10, 1.1f, 0.4f, 2, 1.0f},
  };
  for (const auto& c : cases) {
    HavokCharaInitParam p = PlayerParam(hkVector4(1, 2, 3, 1), c.flags);
    p.height = c.height;
    p.radius = c.radius;
    HavokChara chara(p, &player_);
    EXPECT_FLOAT_EQ(c.topY, chara.GetCapsuleVertexA().y);
    EXPECT_FLOAT_EQ(c.bottomY, chara.GetCapsuleVertexB().y);
    EXPECT_FLOAT_EQ(0.4f, chara.GetCapsule()->getRadius());
    const auto* detection = static_cast<const hkpSimpleShapePhantom*>(chara.GetDetectionPhantom()->GetKitPhantom());
    // The detection capsule is 0.05 wider than the character's own, so it reaches walls that the
    // body does not touch yet.
    EXPECT_FLOAT_EQ(0.45f, static_cast<const hkpCapsuleShape*>(detection->getShape())->getRadius());
    EXPECT_EQ(33u, detection->getCollidable()->getCollisionFilterInfo());
    EXPECT_EQ(1u, chara.GetMainPhantom()->GetKitPhantom()->getCollidable()->getCollisionFilterInfo());
    EXPECT_EQ(c.castIterations, chara.GetProxy()->m_maxCastIterations);
    EXPECT_FLOAT_EQ(c.downFriction, chara.GetProxy()->m_extraDownStaticFriction);
    EXPECT_FLOAT_EQ(1.0f, chara.GetProxy()->m_up.y);
    EXPECT_FLOAT_EQ(3.0f, chara.GetProxy()->getPosition().z);
    EXPECT_EQ(0.0f, chara.GetAngles().y);
    EXPECT_EQ((c.flags & 0x08) != 0, chara.movementYOnly);
    // No step has run, so there is no floor part and no alpha; -1 stands for both.
    EXPECT_EQ(-1, chara.GetFloorPartIndex());
    EXPECT_FLOAT_EQ(-1.0f, chara.GetFloorAlpha());
  }
}

// An angle beyond pi in either direction is brought back by one turn: 3.5 becomes about -2.78 and
// 7 about 0.72. AddYaw wraps its sum in the same way and leaves x and z alone.
TEST_F(HavokCharaTest, AnglesWrapIntoPlusMinusPi) {
  HavokChara chara(PlayerParam(), &player_);
  chara.SetAngles(hkVector4(3.5f, -3.5f, 7.0f, 0));
  EXPECT_FLOAT_EQ(3.5f - kTwoPi, chara.GetAngles().x);
  EXPECT_FLOAT_EQ(-3.5f + kTwoPi, chara.GetAngles().y);
  EXPECT_FLOAT_EQ(7.0f - kTwoPi, chara.GetAngles().z);
  chara.SetAngles(hkVector4(3.0f, 3.0f, 3.0f, 0));
  chara.AddYaw(0.5f);
  EXPECT_FLOAT_EQ(3.0f, chara.GetAngles().x);
  EXPECT_FLOAT_EQ(3.5f - kTwoPi, chara.GetAngles().y);
  EXPECT_FLOAT_EQ(3.0f, chara.GetAngles().z);
}

TEST_F(HavokCharaTest, OnFlatGroundThePlayerIsLiftedIntegratedAndSnapped) {
  // The square has no owner, and the material is still found, because it comes from the mesh
  // parameter and not from an owner record.
  AddSquare(0, 0, 0, 20, 0, 60, ZarnPhysIns::kOwnerMapHit, nullptr);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  Step(c);
  EXPECT_TRUE(c->IsOnGround());
  EXPECT_TRUE(c->IsGroundedThisStep());
  EXPECT_NEAR(0.0f, c->GetSlopeAngle(), 0.1f);
  EXPECT_NEAR(0.0f, c->GetPosition().y, 0.02f);  // lifted 0.3, then snapped back
  EXPECT_NEAR(-0.3f, c->GetSnapDisplacement().y, 0.03f);
  EXPECT_EQ(60u, c->GetFloorMaterial());
  EXPECT_FALSE(c->IsOnSlope());
  // Ten more lifts and snaps must cancel out, or the character would creep up or down.
  Step(c, 10);
  EXPECT_NEAR(0.0f, c->GetPosition().y, 0.02f);
  EXPECT_TRUE(c->IsOnGround());
}

// Material and angle together decide. Material 60 counts as a slope at 40 degrees but not at 30,
// while 150 and 350 do not even at 40. Material 420 counts as one on level ground, unless the
// kit's friction is in use. Material 350 brings the alternate step height of 0.8 in place of 0.3.
TEST_F(HavokCharaTest, FloorClassesChooseTheStepHeightAndSlopes) {
  const struct {
    tl_uint32 material;
    float degrees;
    bool kitFriction;
    bool onSlope;
    bool alternateStep;
  } cases[] = {
      {60, 0, false, false, false},  {350, 0, false, false, true},   {420, 0, false, true, false},
      {420, 0, true, false, false},   {60, 40, false, true, false},  {60, 30, false, false, false},
      {350, 40, false, false, true},  {150, 40, false, false, false},
  };
  std::vector<std::unique_ptr<Field>> fields;
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.material << " at " << k.degrees << (k.kitFriction ? " kit" : ""));
    // Each case on its own square, far from the others.
    const float x = static_cast<float>(bodies_.size()) * 100.0f - 300.0f;
    // bodies_ grows by one in each pass, so the squares stand at x = -300, -200 and so on; with a
    // half size of 10 no character reaches another case's floor.
    fields.push_back(std::make_unique<Field>(Field{"floor", ChrPhysicsLink::kFieldMapHit}));
    AddSquare(x, 0, 0, 10, k.degrees, k.material, ZarnPhysIns::kOwnerMapHit, fields.back().get());
    HavokChara* c = MakeChara(PlayerParam(hkVector4(x, 0.05f, 0, 1)), &player_);
    Step(c, 1, k.kitFriction);
    EXPECT_EQ(k.material, c->GetFloorMaterial());
    EXPECT_EQ(k.onSlope, c->IsOnSlope());
    EXPECT_FALSE(c->IsAlternateStepHeight());  // taken from the floor class at the next step
    Step(c, 1, k.kitFriction);
    EXPECT_EQ(k.alternateStep, c->IsAlternateStepHeight());
    EXPECT_FLOAT_EQ(k.alternateStep ? 0.8f : 0.3f, c->GetStepHeight());
    // In the kit's friction mode the slope angle is left unchecked.
    if (!k.kitFriction) {
      EXPECT_NEAR(k.degrees, c->GetSlopeAngle(), 0.5f);
    }
  }
}

// Each step on the slope adds sin 40 degrees, 0.643, to the slide velocity at the default fall
// speed. The first step adds nothing, since it is the one whose probe finds the slope.
TEST_F(HavokCharaTest, SlopesGrowTheSlideVelocityAndFlatGroundDampsIt) {
  AddSquare(0, 0, 0, 40, 40, 60);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0.05f, 0, 1)), &player_);
  Step(c);  // the probe finds the slope
  ASSERT_TRUE(c->IsOnSlope());
  EXPECT_FALSE(c->HasSlideVelocity());
  Step(c);
  EXPECT_NEAR(0.643f, Length(c->GetSlideVelocity()), 0.01f);
  Step(c);
  EXPECT_NEAR(2 * 0.643f, Length(c->GetSlideVelocity()), 0.02f);
  // Down the slope: x falls, y falls.
  EXPECT_LT(c->GetSlideVelocity().x, 0);
  EXPECT_LT(c->GetSlideVelocity().y, 0);

  // Onto flat ground: the velocity shrinks by 0.65 a frame and vanishes below 0.1.
  AddSquare(500, 0, 0, 20, 0, 60);
  // Warp moves the character, but the slide velocity stays and so does the slope found last. The
  // next step therefore still adds once, to about 1.93, before the damping begins.
  c->Warp(hkVector4(500, 0.0f, 0, 1), hkVector4());
  Step(c);  // the slope seen last still counts once
  float previous = Length(c->GetSlideVelocity());
  int frames = 0;
  // From about 1.93 the factor of 0.65 needs seven frames: 1.25, 0.82, 0.53, 0.34, 0.22, 0.15, and
  // then 0.09, which is below 0.1 and becomes 0. The limit of 20 ends the loop if the velocity
  // does not vanish.
  while (c->HasSlideVelocity() && frames < 20) {
    Step(c);
    const float now = Length(c->GetSlideVelocity());
    if (now > 0) {
      EXPECT_NEAR(previous * 0.65f, now, 1e-4f);
      EXPECT_GE(now, 0.1f);
    }
    previous = now;
    ++frames;
  }
  EXPECT_FALSE(c->HasSlideVelocity());
  EXPECT_GT(frames, 2);
}

TEST_F(HavokCharaTest, SlideVelocityIsClamped) {
  AddSquare(0, 0, 0, 40, 40, 60);
  NS_ZARN::GetHavokCharaTunables().slopeFallSpeed = 100.0f;  // 64.3 a frame
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0.05f, 0, 1)), &player_);
  // Three steps add twice. Unclamped, the velocity would be about -98 along x and -83 along y; the
  // limits hold it at -35 and at no less than -60.
  Step(c, 3);
  EXPECT_FLOAT_EQ(-35.0f, c->GetSlideVelocity().x);
  EXPECT_GE(c->GetSlideVelocity().y, -60.0f);
  EXPECT_LT(c->GetSlideVelocity().y, -40.0f);
}

// The order of operations shows in the numbers. Sideways, 20 is clamped to 6 and then damped by
// 0.95 to 5.7. Upward, 5 is clamped to 1 and gravity is taken off afterwards, 1 - 0.327 = 0.673.
// There is no floor in this test, so nothing else alters the velocity.
TEST_F(HavokCharaTest, InTheAirTheVelocityIsClampedAndDamped) {
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 50, 0, 1)), &player_);
  c->inAir = true;
  c->GetProxy()->setLinearVelocity(hkVector4(20, 5, -20));
  c->BeginStep(hkQsTransform(), kDt, false);
  c->Update(kDt);
  const hkVector4 v = c->GetProxy()->getLinearVelocity();
  EXPECT_NEAR(0.95f * 6.0f, v.x, 1e-4f);
  EXPECT_NEAR(1.0f - 9.8f * kDt, v.y, 1e-4f);
  EXPECT_NEAR(-0.95f * 6.0f, v.z, 1e-4f);
  EXPECT_FALSE(c->IsOnGround());
  c->SyncAfterStep();
  // Falling fast: the downward limit.
  c->GetProxy()->setLinearVelocity(hkVector4(0, -80, 0));
  c->BeginStep(hkQsTransform(), kDt, false);
  c->Update(kDt);
  // Gravity is added after the clamp, so the speed ends slightly beyond the limit of 50.
  EXPECT_NEAR(-50.0f - 9.8f * kDt, c->GetProxy()->getLinearVelocity().y, 1e-3f);
}

// With a reduced gravity factor the ground a metre below is still found and counts as ground, but
// the character is not pulled down to it. IsOnGround and IsGroundedThisStep therefore differ here.
TEST_F(HavokCharaTest, HalfGravityStandsWithoutSnapping) {
  AddSquare(0, 0, 0, 20, 0, 60);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 1.0f, 0, 1)), &player_);
  c->gravityFactor = 0.5f;
  EXPECT_TRUE(c->CastGround());
  c->BeginStep(hkQsTransform(), kDt, false);
  c->Update(kDt);
  // Half of one frame's gravity, about -0.163.
  EXPECT_NEAR(0.5f * -9.8f * kDt, c->GetProxy()->getLinearVelocity().y, 1e-4f);
  EXPECT_TRUE(c->IsOnGround());
  EXPECT_FALSE(c->IsGroundedThisStep());
  // The lift is undone and no more: the character stays a metre up.
  EXPECT_NEAR(-0.3f, c->GetSnapDisplacement().y, 1e-4f);
  c->SyncAfterStep();
  EXPECT_NEAR(1.0f, c->GetPosition().y, 0.01f);
}

TEST_F(HavokCharaTest, BelowTheKillHeightNothingMoves) {
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  EXPECT_FALSE(c->IsBelowKillHeight());
  // The position is set below the limit and the proxy is given a velocity, so both the zeroed
  // speed and the unchanged position show that the step did not run its movement.
  c->SetPosition(hkVector4(0, -1600, 0, 1));
  c->GetProxy()->setLinearVelocity(hkVector4(1, -20, 0));
  c->BeginStep(hkQsTransform(), kDt, false);
  c->Update(kDt);
  EXPECT_FLOAT_EQ(0.0f, c->GetProxy()->getLinearVelocity().y);
  EXPECT_FLOAT_EQ(-1600.0f, c->GetProxy()->getPosition().y);
  EXPECT_TRUE(c->IsBelowKillHeight());
}

// The previous position is where a movement is interpolated from. SetPosition leaves it behind, so
// the change looks like a move; PlaceAt sets both positions and the proxy, so it looks like none.
TEST_F(HavokCharaTest, APlacementLeavesNoMovementToInterpolate) {
  AddSquare(0, 0, 0, 20, 0, 60);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  Step(c, 3);
  // A plain position set keeps the previous position where the last step left it...
  c->SetPosition(hkVector4(2, 0, 1, 1));
  EXPECT_NEAR(0.0f, c->GetPreviousPosition().x, 0.01f);
  // ...a placement takes it too, and the proxy is there at once.
  c->PlaceAt(hkVector4(-3, 0, 4, 1));
  EXPECT_FLOAT_EQ(-3.0f, c->GetPosition().x);
  EXPECT_FLOAT_EQ(-3.0f, c->GetPreviousPosition().x);
  EXPECT_FLOAT_EQ(4.0f, c->GetPreviousPosition().z);
  EXPECT_FLOAT_EQ(-3.0f, c->GetProxy()->getPosition().x);
  // The next step starts from the new place: no movement from the old one.
  c->BeginStep(hkQsTransform(), kDt, false);
  c->Update(kDt);
  c->SyncAfterStep();
  EXPECT_FLOAT_EQ(-3.0f, c->GetPreviousPosition().x);
  EXPECT_NEAR(-3.0f, c->GetPosition().x, 0.01f);
  EXPECT_NEAR(4.0f, c->GetPosition().z, 0.01f);
}

// While a pushing character has been updated, an idle one steps when its step counter is a
// multiple of ten, or in each frame if flag 0x20 is set. Twenty frames hold two such multiples
// wherever the counter starts.
TEST_F(HavokCharaTest, IdleCharactersBesideAPushingOneAreOverlapTestedNowAndThen) {
  AddSquare(0, 0, 0, 20, 0, 60);
  // A slab of layer 11, the layer the overlap test meets, just under the ground.
  AddBox(hkVector4(0, -0.1f, 0), hkVector4(5, 0.05f, 5), ZarnPhysIns::kOwnerMapHit, nullptr, 11);
  for (tl_uint8 flags : {tl_uint8(0x0C), tl_uint8(0x2C)}) {
    SCOPED_TRACE(int(flags));
    // Removes the character of the pass before, which would stand in the same place.
    charas_.clear();
    HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1), flags), &player_);
    Step(c, 3);  // settled on the ground; the set position has been stepped
    link_.pushingUpdated = true;
    for (int frame = 0; frame < 20; ++frame) {
      c->BeginStep(hkQsTransform(), kDt, false);
      c->Update(kDt);
      // A step ran when the ground probe measured the slope this frame.
      const bool stepped = c->GetSlopeAngle() >= 0;
      // Read after Update, so the counter is the one this frame ended with.
      const bool tested = (flags & 0x20) || c->GetStepCounter() % 10 == 0;
      EXPECT_EQ(tested, stepped) << "step counter " << c->GetStepCounter();
      c->SyncAfterStep();
    }
    // Without a pushing character, an idle one never steps...
    link_.pushingUpdated = false;
    c->BeginStep(hkQsTransform(), kDt, false);
    c->Update(kDt);
    // A negative slope angle means that no ground probe measured it in this frame, so no step ran.
    EXPECT_LT(c->GetSlopeAngle(), 0);
    c->SyncAfterStep();
    // ...unless a position was set.
    c->SetPosition(hkVector4(1, 0, 0, 1));
    c->BeginStep(hkQsTransform(), kDt, false);
    c->Update(kDt);
    EXPECT_GE(c->GetSlopeAngle(), 0);
    c->SyncAfterStep();
    link_.pushingUpdated = false;
  }
}

// On a mesh the floor material and alpha come from the triangle's parameter; on an object's box
// the material comes from the link and there is no alpha.
TEST_F(HavokCharaTest, TheFloorComesFromTheMeshTriangleOrTheObjectsHitMaterial) {
  Field hit{"hit", ChrPhysicsLink::kFieldMapHit};
  // A full byte at each corner gives an alpha of 255 / 255 = 1 wherever the feet are in the
  // triangle.
  const hkUint8 bytes[4] = {255, 255, 255, 255};
  AddSquare(0, 0, 0, 5, 0, 260, ZarnPhysIns::kOwnerMapHit, &hit, bytes);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  Step(c);
  EXPECT_EQ(260u, c->GetFloorMaterial());
  EXPECT_NEAR(1.0f, c->GetFloorAlpha(), 1e-3f);
  EXPECT_EQ(&hit, c->GetFloorPart());
  // The first record that OwnedIns hands out has index 3.
  EXPECT_EQ(3, c->GetFloorPartIndex());
  EXPECT_EQ(&hit, c->FindFloorHitPart());

  const struct {
    tl_int16 hitMaterial;
    tl_uint32 expected;
  } objects[] = {{410, 410}, {-1, 0}, {0, 0}};
  for (const auto& o : objects) {
    Field object{"obj", ChrPhysicsLink::kFieldMapObject};
    object.objectHitMaterial = o.hitMaterial;
    const float x = 100.0f + static_cast<float>(bodies_.size()) * 50.0f;
    // Each box has its top at y = 0 and a place of its own, at x = 150, 200 and 250, so the
    // character finds just the one it was warped to.
    AddBox(hkVector4(x, -0.5f, 0), hkVector4(5, 0.5f, 5), ZarnPhysIns::kOwnerMapObject, &object);
    c->Warp(hkVector4(x, 0, 0, 1), hkVector4());
    Step(c);
    EXPECT_EQ(o.expected, c->GetFloorMaterial()) << o.hitMaterial;
    EXPECT_FLOAT_EQ(-1.0f, c->GetFloorAlpha());
    EXPECT_EQ(&object, c->GetFloorPart());
    // The floor part is an object and not a map hit, so the search for a hit part answers null
    // although GetFloorPart does not.
    EXPECT_EQ(nullptr, c->FindFloorHitPart());
    // Looks the floor up again without a step and must arrive at the same object.
    EXPECT_TRUE(c->RefreshFloor(false));
    EXPECT_EQ(&object, c->GetFloorPart());
  }
}

// Standing on a map object's body, the character names that object, of the map-object kind,
// as its floor part; a ride displacement moves it once, in the next step, and is then used up.
TEST_F(HavokCharaTest, TheRideDisplacementCarriesTheCharacterOnceAndTheFloorObjectIsTheBody) {
  Field object{"obj", ChrPhysicsLink::kFieldMapObject};
  AddBox(hkVector4(0, -0.5f, 0), hkVector4(10, 0.5f, 10), ZarnPhysIns::kOwnerMapObject, &object);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  Step(c);
  EXPECT_EQ(&object, c->GetFloorPart());
  EXPECT_EQ(ZarnPhysIns::kOwnerMapObject, c->GetFloorPartKind());
  const float x0 = c->GetPosition().x;
  // A distance and not a velocity: the whole 0.5 is covered in the next step, whatever its length.
  c->rideDisplacement.set(0.5f, 0, -0.25f, 0);
  Step(c);
  EXPECT_NEAR(x0 + 0.5f + 0.01f * kDt, c->GetPosition().x, 0.02f);
  EXPECT_NEAR(-0.25f, c->GetPosition().z, 0.02f);
  EXPECT_NEAR(0.0f, c->GetPosition().y, 0.02f);  // still on the body
  EXPECT_EQ(0.0f, c->rideDisplacement.x);
  const float x1 = c->GetPosition().x;
  Step(c);  // used up: only the nudge moves it
  EXPECT_NEAR(x1, c->GetPosition().x, 0.02f);
  c->ClearFloorPart();
  EXPECT_EQ(-1, c->GetFloorPartKind());
}

// Once per step the wide detection capsule collects what it overlaps. Kinds 17, 20, 21 and 23 are
// listed without asking AcceptsHitPart's consent, as their flag is off; 13 and 15 are listed with
// it on, 14 is not with it off, and 30 and 11 are not listed even with it on.
TEST_F(HavokCharaTest, TheDetectionSweepRecordsWallsAndListsAcceptedHitParts) {
  AddSquare(0, 0, 0, 20, 0, 60);
  Field wall{"wall", ChrPhysicsLink::kFieldMapHit};
  // Kind 12 is recorded as a wall contact but must not show up among the touched hits.
  wall.hitPartKind = 12;
  // A vertical wall square at x = 0.43 (inside the detection radius 0.45, outside 0.4),
  // on layer 34, which only the detection capsule meets.
  AddSquare(0.43f, 1.0f, 0, 1, 90, 730, ZarnPhysIns::kOwnerMapHit, &wall, nullptr, 34);
  // Hit parts of each kind at the feet, in a row along z.
  const struct {
    tl_int32 kind;
    bool ownConditions;
    bool listed;
  } kinds[] = {{17, false, true}, {20, false, true}, {21, false, true}, {23, false, true}, {13, true, true},
               {14, false, false}, {15, true, true},  {30, true, false}, {11, true, false}};
  std::vector<std::unique_ptr<Field>> parts;
  for (const auto& k : kinds) {
    // The kind goes into the name, which is how the log entry of each part is recognised later.
    parts.push_back(std::make_unique<Field>(Field{"kind" + std::to_string(k.kind), ChrPhysicsLink::kFieldMapHit}));
    parts.back()->hitPartKind = k.kind;
    parts.back()->acceptsHitParts = k.ownConditions;
    // The part has already been added when the size is read, so the first lies at z = 15 and the
    // next at 20; the loop at the end works out the same places with i + 1.
    const float z = 10.0f + static_cast<float>(parts.size()) * 5.0f;
    AddSquare(0, 0.001f, z, 1, 0, 60, ZarnPhysIns::kOwnerMapHit, parts.back().get(), nullptr, 34);
  }
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  link_.calls.clear();
  c->noIntegrate = true;  // the sweep is off
  Step(c);
  // Not even the contact flags are cleared while noIntegrate is on, so the log stays empty.
  EXPECT_TRUE(link_.calls.empty());
  c->noIntegrate = false;
  Step(c);
  EXPECT_EQ(730u, c->GetDetectionMaterial());
  EXPECT_NEAR(0.43f, c->GetWallContactPosition().x, 0.06f);
  EXPECT_FLOAT_EQ(1.0f, c->GetWallContactPosition().w);
  EXPECT_NEAR(1.0f, std::fabs(c->GetWallContactNormal().x), 1e-3f);
  ASSERT_FALSE(link_.calls.empty());
  // The old flags are cleared before the sweep reports anything new, so this is the first entry.
  EXPECT_EQ("contact-flags player", link_.calls[0]);
  for (const std::string& call : link_.calls) EXPECT_NE("touched-hit player,wall", call);
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(kinds[i].kind);
    const float z = 10.0f + static_cast<float>(i + 1) * 5.0f;
    c->SetPosition(hkVector4(0, 0.002f, z, 1));
    // Emptied for each part, so an entry from the place before cannot count for this one.
    link_.calls.clear();
    Step(c);
    const std::string expected = "touched-hit player," + parts[i]->name;
    bool listed = false;
    for (const std::string& call : link_.calls) listed = listed || call == expected;
    EXPECT_EQ(kinds[i].listed, listed);
  }
}

// deltaRotationScale, positionBlend and extraVelocity each apply to a single step and then return
// to their neutral values, 1, 1 and 0.
TEST_F(HavokCharaTest, RootMotionTurnsAndMovesByTheWeights) {
  AddSquare(0, 0, 0, 20, 0, 60);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  Step(c, 2);
  hkQsTransform motion;
  const float half = 0.25f;  // a yaw of 0.5 rad
  // A quaternion holds the sine and cosine of half the angle, so 0.25 here stands for a turn of
  // 0.5 about y.
  motion.m_rotation.m_vec.set(0, std::sin(half), 0, std::cos(half));
  c->deltaRotationScale = 0.5f;
  c->BeginStep(motion, kDt, false);
  c->Update(kDt);
  EXPECT_NEAR(0.25f, c->GetAngles().y, 1e-4f);
  // The scaled turn of 0.25 over a thirtieth of a second is 7.5 radians a second.
  EXPECT_NEAR(0.25f / kDt, c->GetTurnSpeed(), 1e-2f);
  EXPECT_FLOAT_EQ(1.0f, c->deltaRotationScale);
  c->SyncAfterStep();
  // dt 0: no turn speed, no root-motion velocity.
  c->BeginStep(motion, 0, false);
  c->Update(0);
  // A division by a dt of 0 must not happen; the speed is 0 instead.
  EXPECT_FLOAT_EQ(0.0f, c->GetTurnSpeed());
  c->SyncAfterStep();

  // Half the proxy's movement is taken back.
  const hkVector4 before = c->GetPosition();
  c->extraVelocity.set(3, 0, 0, 0);
  c->positionBlend = 0.5f;
  c->BeginStep(hkQsTransform(), kDt, false);
  c->Update(kDt);
  // Taken before the sync, so that it is the full movement of the proxy. At speed 3 that is about
  // 0.1, and the character ends up with half of it, 0.05.
  const float proxyX = c->GetProxy()->getPosition().x;
  c->SyncAfterStep();
  EXPECT_NEAR(before.x + (proxyX - before.x) * 0.5f, c->GetPosition().x, 1e-5f);
  EXPECT_FLOAT_EQ(1.0f, c->positionBlend);
  EXPECT_FLOAT_EQ(0.0f, c->extraVelocity.x);
}

TEST_F(HavokCharaTest, ListenersSeeTheProxysContactsAndFlushThroughIt) {
  Field hit{"hit", ChrPhysicsLink::kFieldMapHit};
  hit.hitKind11 = true;
  AddSquare(0, 0, 0, 20, 0, 60, ZarnPhysIns::kOwnerMapHit, &hit);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  auto* listener = new NS_ZARN::ChrInsProxyListener(&player_);
  // A null listener must not take the place of a real one or end up being called.
  c->AttachListener(nullptr);  // ignored
  c->AttachListener(listener);
  Step(c, 1, true);  // the kit's friction mode: no lift, the proxy stands on the mesh
  EXPECT_GT(listener->CountTouched(), 0);
  link_.calls.clear();
  c->FlushListenerContacts();
  EXPECT_EQ(0, listener->CountTouched());
  ASSERT_FALSE(link_.calls.empty());
  // Just the first entry is compared, because the mesh can give several contacts and each is
  // listed separately.
  EXPECT_EQ("touch-hit hit,player", link_.calls[0]);
  c->DetachListener();
  c->DetachListener();  // nothing left to detach
  // After the detaching the same step on the same mesh must bring no new entry.
  Step(c, 1, true);
  EXPECT_EQ(0, listener->CountTouched());
  listener->removeReference();
}

// Stores what the drawing code sends, in order, so that colours and placements can be matched by
// index. The colours' alpha is left out.
class ColourSink : public NS_ZARN::DbgDrawCapsuleSink {
 public:
  void SetPrimaryColor(const tl_float32* rgba) override { colours.push_back({rgba[0], rgba[1], rgba[2]}); }
  void SetSecondaryColor(const tl_float32* rgba) override { secondaries.push_back({rgba[0], rgba[1], rgba[2]}); }
  void FlushState(tl_uint32) override {}
  void AddCapsule(const Mtx44& m) override { placements.push_back(m); }
  std::vector<std::vector<float>> colours, secondaries;
  std::vector<Mtx44> placements;
};

TEST_F(HavokCharaTest, DebugDrawingShowsTheGroundNormalAndTheProxy) {
  AddSquare(0, 0, 0, 20, 0, 60);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  ColourSink sink;
  c->DebugDraw(&sink);  // nothing switched on
  EXPECT_TRUE(sink.placements.empty());
  c->drawGroundNormal = true;
  c->drawProxyPosition = true;
  Step(c);
  c->DebugDraw(&sink);
  ASSERT_EQ(2u, sink.placements.size());
  // The ground normal is drawn first and the proxy second, so index 0 belongs to the normal in
  // both lists.
  EXPECT_EQ((std::vector<float>{0.101f, 0.894f, 0.211f}), sink.colours[0]);
  EXPECT_EQ(sink.colours, sink.secondaries);
  EXPECT_EQ((std::vector<float>{0.945f, 0.1f, 0.1f}), sink.colours[1]);
  // The normal: 2 m up from the feet, radius 0.1 (its lower sphere centre 0.1 up).
  EXPECT_NEAR(c->GetPosition().y + 0.1f, sink.placements[0].m[3][1], 1e-4f);
  EXPECT_NEAR(1.8f, sink.placements[0].m[1][1], 1e-3f);  // the middle: 2 - 2 x 0.1
  // The proxy: the capsule's height, radius 0.4.
  EXPECT_NEAR(1.5f - 0.8f, sink.placements[1].m[1][1], 1e-3f);
  c->DebugDraw(nullptr);
}

TEST_F(HavokCharaTest, DebugLabelsDescribeTheLastStep) {
  AddSquare(0, 0, 0, 20, 0, 260);
  HavokChara* c = MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &player_);
  hkQsTransform motion;
  // The half angle is negative, a turn of -0.5 about y, which the first label prints.
  motion.m_rotation.m_vec.set(0, -std::sin(0.25f), 0, std::cos(0.25f));
  // The nudge keeps the character from counting as idle, so the step runs and fills in the ground
  // data for the labels.
  c->extraVelocity.set(0.01f, 0, 0, 0);
  c->BeginStep(motion, kDt, false);
  c->Update(kDt);
  tl_wchar line[128];
  EXPECT_GT(c->FormatDebugLabel(0, line, 128), 0);
  EXPECT_EQ(std::u16string(u"Delta Motion Angle : -0.50"), std::u16string(line));
  c->FormatDebugLabel(1, line, 128);
  EXPECT_NE(std::u16string::npos, std::u16string(line).find(u"[接地中]"));
  EXPECT_EQ(0u, std::u16string(line).find(u"落下移動量 "));
  c->FormatDebugLabel(3, line, 128);
  EXPECT_EQ(0u, std::u16string(line).find(u"斜面 角度:0.000, [通常] [速度 0.000 0.000 0.000]"));
  c->FormatDebugLabel(4, line, 128);
  // The alpha reads -1.000 because the square was added without corner bytes.
  EXPECT_EQ(std::u16string(u"床マテリアル:260, 床α:-1.000"), std::u16string(line));
  // Index 5 is past the last label: the length is 0 and the buffer still gets its terminator.
  EXPECT_EQ(0, c->FormatDebugLabel(5, line, 128));
  EXPECT_EQ(0, line[0]);
  // A short buffer is cut, its terminator inside it.
  tl_wchar small[9];
  // A marker just behind the eight characters that the call may use. Seven letters and the
  // terminator fill those eight, and the marker must survive.
  small[8] = u'#';
  c->FormatDebugLabel(0, small, 8);
  EXPECT_EQ(std::u16string(u"Delta M"), std::u16string(small));
  EXPECT_EQ(u'#', small[8]);
}

TEST_F(HavokCharaTest, TheDebugPageHoldsItsItemsAndLeavesWithTheController) {
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  const struct {
    tl_uint8 flags;
    // Flag 0x20 is the one difference between the two cases, and it brings two more items.
    size_t items;
  } cases[] = {{0x2C, 21}, {0x0C, 19}};
  for (const auto& k : cases) {
    {
      // The inner scope ends the character before the root, so its destructor can take the page
      // out of the menu; the count after it shows that it does.
      HavokChara chara(PlayerParam(hkVector4(0, 0, 0, 1), k.flags), &player_);
      chara.BuildDebugMenu(nullptr);  // nothing
      EXPECT_EQ(nullptr, chara.GetDebugPage());
      chara.BuildDebugMenu(&root);
      chara.BuildDebugMenu(&root);  // built once
      ASSERT_EQ(1u, root.GetChildCount());
      EXPECT_EQ(chara.GetDebugPage(), root.GetChild(0));
      EXPECT_EQ(k.items, chara.GetDebugPage()->GetChildCount());
    }
    EXPECT_EQ(0u, root.GetChildCount());
  }
}

TEST_F(HavokCharaTest, APlayerWalksThroughTheCharactersThePairRuleRefuses) {
  AddSquare(0, 0, 0, 20, 0, 60);
  for (bool rule : {true, false}) {
    SCOPED_TRACE(rule);
    // Clears away both characters of the pass before, so that they do not stand in the way of the
    // new ones.
    charas_.clear();
    link_.ruleAnswer = rule;
    Field other{"other", ChrPhysicsLink::kFieldCharacter, false, 0};
    HavokChara* player = MakeChara(PlayerParam(hkVector4(-2, 0, 0, 1)), &player_);
    MakeChara(PlayerParam(hkVector4(0, 0, 0, 1)), &other);
    auto* listener = new NS_ZARN::ChrInsProxyListener(&player_);
    player->AttachListener(listener);
    for (int frame = 0; frame < 45; ++frame) {
      player->extraVelocity.set(3, 0, 0, 0);
      player->BeginStep(hkQsTransform(), kDt, false);
      player->Update(kDt);
      player->SyncAfterStep();
      // Flushed in each frame, so the list does not grow through the run and the touches reach the
      // log.
      player->FlushListenerContacts();
    }
    if (rule)
      EXPECT_LT(player->GetPosition().x, -0.7f);  // held by the other's capsule
    else
      EXPECT_GT(player->GetPosition().x, 1.0f);  // walked through
    bool touched = false;
    for (const std::string& call : link_.calls) touched = touched || call == "touch-chr player,other";
    EXPECT_TRUE(touched);
    // Detached before its reference is dropped, because the character lives on after this pass and
    // would still refer to the listener.
    player->DetachListener();
    listener->removeReference();
    link_.calls.clear();
  }
}

}  // namespace havokcharatest
