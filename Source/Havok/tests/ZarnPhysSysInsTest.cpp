/*
 * Builds small physics files in memory, loads them and checks the instances cloned from them:
 * records, debris settings, blasts, packed states and the link to model bones. A description is
 * written to bytes and read back through HkxMan, then the file's first system is cloned into an
 * instance. Body i starts at (i, 2, 0), and most expected numbers follow from that. Joining and
 * leaving take effect at the world's next PreUpdate. Instances share constraint data with their
 * file, so teardown releases them before the files, and the files before the manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace zarnphyssysinstest {

using NS_ZARN::ConstraintLengthInfo;
using NS_ZARN::EzDraw;
using NS_ZARN::HkxMan;
using NS_ZARN::HkxResCap;
using NS_ZARN::PhysRigidToDmyPly;
using NS_ZARN::PhysRigidToMdlMtx;
using NS_ZARN::ZarnPhysSysIns;
using NS_ZARN::ZarnPhysUserData;

constexpr float kPi = 3.14159265358979f;

class ZarnPhysSysInsTest : public havoktest::HavokFixture {
 protected:
  // The manager has to exist before the first Load.
  ZarnPhysSysInsTest() { HkxMan::Create(); }
  ~ZarnPhysSysInsTest() override {
    // The order matters: instances still use data owned by the loaded files, and the files are
    // released through the manager, which therefore goes last.
    for (ZarnPhysSysIns* s : systems_) s->Release();
    for (HkxResCap* c : loaded_) HkxMan::GetInstance()->ReleaseHkx(c);
    HkxMan::Destroy();
  }
  HkxResCap* Load(const gwtools::HkxFile& file) {
    const std::string bytes = gwtools::WriteHkx(file);
    // The number of files loaded so far picks the last letter, "o9a" and then "o9b", so that no
    // two loads in a test share a name.
    const std::u16string name = u"o9" + std::u16string(1, static_cast<char16_t>(u'a' + loaded_.size()));
    HkxResCap* c = HkxMan::GetInstance()->LoadHkx(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    loaded_.push_back(c);
    return c;
  }
  // An instance over the file's first system, owned by the test.
  ZarnPhysSysIns* Make(const gwtools::HkxFile& file, bool inWorld = false) {
    ZarnPhysSysIns* s = ZarnPhysSysIns::CreateFromHkx(Load(file), &owner_, 1, TLGetDefaultHeap());
    // A failed clone is not recorded, since the destructor calls Release on each entry; its file
    // is already in loaded_ and is released as usual.
    if (!s) return nullptr;
    systems_.push_back(s);
    if (inWorld) {
      s->SetWorld(World());
      s->AddToWorld();
      // Carries out the join, so the bodies are in the world on return. Without inWorld the
      // instance has no world at all.
      World()->PreUpdate();
    }
    return s;
  }
  // The index is not checked: it must be below the system's body count.
  static hkpRigidBody* Body(ZarnPhysSysIns* s, int i) { return s->GetClonedSystem()->m_rigidBodies[i]; }

  int owner_ = 0;
  std::vector<HkxResCap*> loaded_;
  std::vector<ZarnPhysSysIns*> systems_;
};

// Bodies in a row along x (1 apart), with the given motion types and names.
gwtools::HkxFile Bodies(const std::vector<std::uint32_t>& motions, const std::vector<std::string>& names = {}) {
  gwtools::HkxSystem s;
  s.shapes.push_back(gwtools::SphereShape(0.2f));
  for (std::size_t i = 0; i < motions.size(); ++i) {
    gwtools::HkxBody b;
    b.motion = motions[i];
    b.position[0] = static_cast<float>(i);
    b.position[1] = 2;
    // Motion 5 is the fixed type, which gets no mass and quality 0. The tests also use 1 for
    // dynamic and 4 for keyframed bodies.
    b.mass = motions[i] == 5 ? 0.0f : 1.0f;
    b.quality = motions[i] == 5 ? 0 : 1;
    // Differs from the 1.0 that the debris test expects afterwards, so that the change shows.
    b.allowedPenetrationDepth = 0.25f;
    // The list of names may be shorter than the motions; the remaining bodies keep the default
    // name.
    if (i < names.size()) b.name = names[i];
    s.bodies.push_back(b);
  }
  gwtools::HkxPhysicsData data;
  data.systems.push_back(s);
  gwtools::HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(gwtools::PhysicsObject(data));
  return file;
}

gwtools::HkxFile WithChainPhantomAndSpring() {
  // Three dynamic bodies for the chain and a keyframed one at the end, which the debris test
  // expects to be treated differently.
  gwtools::HkxFile file = Bodies({1, 1, 1, 4});
  gwtools::HkxSystem& s = file.objects[0].physics.systems[0];
  gwtools::HkxConstraint chain;
  chain.kind = 101;
  chain.name = "Chain";
  chain.entities = {0, 1, 2};
  // Two links of two pivots, three floats each. The bodies are 1 apart, so 0.5 ahead of one and
  // 0.5 behind the next is the same point and the chain starts without strain.
  chain.data = {0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 0, 0};
  gwtools::HkxConstraint ball;
  ball.a = 2, ball.b = 3;
  ball.data = {0.5f, 0, 0, -0.5f, 0, 0};
  // The order fixes the indices the tests use: the chain is constraint 0, the ball joint
  // constraint 1.
  s.constraints = {chain, ball};
  gwtools::HkxPhantom phantom;
  phantom.kind = 2;
  s.phantoms.push_back(phantom);
  gwtools::HkxAction spring;
  s.actions.push_back(spring);
  return file;
}

TEST_F(ZarnPhysSysInsTest, AClonesChainsRunOverItsOwnBodiesAndEveryObjectHasItsRecord) {
  ZarnPhysSysIns* a = Make(WithChainPhantomAndSpring());
  // Cloned from the file that Make has just loaded, and not through Make, which would load a
  // second file: two clones of one template are wanted here.
  ZarnPhysSysIns* b = ZarnPhysSysIns::CreateFromHkx(loaded_[0], &owner_, 1, TLGetDefaultHeap());
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  // Recorded by hand so that the fixture releases it too.
  systems_.push_back(b);
  for (ZarnPhysSysIns* s : {a, b}) {
    auto* chain = static_cast<hkpConstraintChainInstance*>(s->GetClonedSystem()->m_constraints[0]);
    ASSERT_EQ(3, chain->getNumEntities());
    // The chain lists its bodies itself, so a clone has to replace that list; otherwise its chain
    // would pull on the template's bodies or on another clone's.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Body(s, i), chain->m_chainedEntities[i]);
    EXPECT_STREQ("Chain", chain->getName());
    // The data is not cloned. Both instances and the template point at the same object, so a
    // change made through one is seen by all.
    EXPECT_EQ(s->GetTemplateSystem()->getConstraints()[0]->getData(), chain->getData());
  }
  EXPECT_NE(Body(a, 0), Body(b, 0));
  // Records: the kind in bits 2-4, the index, the instance; each object points at its own.
  const struct {
    ZarnPhysUserData* record;
    tl_uint16 flags;
    hkUlong userData;
  } records[] = {
      {a->GetBodyRecord(1), 4, Body(a, 1)->getUserData()},
      {a->GetPhantomRecord(0), 8, a->GetClonedSystem()->m_phantoms[0]->getUserData()},
      {a->GetConstraintRecord(1), 0xc, a->GetClonedSystem()->m_constraints[1]->getUserData()},
      {a->GetActionRecord(0), 0x10, a->GetClonedSystem()->m_actions[0]->getUserData()},
  };
  for (const auto& r : records) {
    ASSERT_NE(nullptr, r.record);
    // The whole value is compared, so no bit besides the kind may be set before the instance joins
    // a world: 1 << 2 = 4 for a body, up to 4 << 2 = 0x10 for an action.
    EXPECT_EQ(r.flags, r.record->flags);
    EXPECT_EQ(a, r.record->instance);
    EXPECT_EQ(reinterpret_cast<hkUlong>(r.record), r.userData);
  }
  EXPECT_EQ(1, a->GetBodyRecord(1)->index);
  // Four bodies have the indices 0 to 3; one past the end gives null.
  EXPECT_EQ(nullptr, a->GetBodyRecord(4));
  // Everything joins the world at the next pre-update and leaves it again.
  a->SetWorld(World());
  // Only this instance joins, so the world's counts below are its own objects.
  a->AddToWorld();
  World()->PreUpdate();
  EXPECT_EQ(KitWorld(), Body(a, 2)->getWorld());
  EXPECT_EQ(2, KitWorld()->getNumConstraints());
  EXPECT_EQ(1, KitWorld()->getNumPhantoms());
  EXPECT_EQ(1, KitWorld()->getNumActions());
  EXPECT_TRUE(KitWorld()->areConstrained(Body(a, 0), Body(a, 1)));
  // Also waits for the next PreUpdate, and leaves the four bodies in the world.
  a->RemoveConstraints();
  World()->PreUpdate();
  EXPECT_EQ(0, KitWorld()->getNumConstraints());
  EXPECT_EQ(4, KitWorld()->getNumEntities());
  a->RemoveFromWorld();
  World()->PreUpdate();
  EXPECT_EQ(0, KitWorld()->getNumEntities());
}

TEST_F(ZarnPhysSysInsTest, DebrisSettingsAndGroups) {
  ZarnPhysSysIns* s = Make(WithChainPhantomAndSpring());
  ASSERT_NE(nullptr, s);
  // The second number goes to the dynamic bodies, the first to the keyframed body and the phantom.
  s->MakeDebris(7, 9, false);
  hkpRigidBody* body = Body(s, 0);
  EXPECT_EQ(9u, body->getCollidable()->getCollisionFilterInfo());
  // The exact comparison works because both values are exact floats: 51/512 here and 51/256 for
  // the linear damping.
  EXPECT_EQ(0.099609375f, body->getAngularDamping());
  EXPECT_EQ(0.19921875f, body->getLinearDamping());
  // Two full turns a second.
  EXPECT_FLOAT_EQ(4 * kPi, body->getMaxAngularVelocity());
  EXPECT_EQ(30.0f, body->getMaxLinearVelocity());
  EXPECT_EQ(3, body->getCollidable()->getQualityType());
  EXPECT_FLOAT_EQ(1.0f, body->getAllowedPenetrationDepth());
  EXPECT_EQ(7u, Body(s, 3)->getCollidable()->getCollisionFilterInfo());  // keyframed
  EXPECT_EQ(7u, s->GetClonedSystem()->m_phantoms[0]->getCollidable()->getCollisionFilterInfo());

  ZarnPhysSysIns* stiff = Make(WithChainPhantomAndSpring());
  // With true the layers are still set and the chain's m_cfm becomes tiny, but the velocity limit
  // stays at 200 instead of dropping to 30.
  stiff->MakeDebris(7, 9, true);
  // The cast holds because constraint 0 of this file is the chain.
  auto* chainData = static_cast<hkpBallSocketChainData*>(stiff->GetClonedSystem()->m_constraints[0]->getData());
  EXPECT_EQ(1.1920929e-7f, chainData->m_cfm);
  EXPECT_EQ(9u, Body(stiff, 0)->getCollidable()->getCollisionFilterInfo());
  EXPECT_EQ(200.0f, Body(stiff, 0)->getMaxLinearVelocity());  // no debris settings

  // Seventeen bodies reach a third group: i & 7 is 0 for bodies 0, 8 and 16, which get 21, and the
  // others get 22. One group would not show that the pattern repeats.
  ZarnPhysSysIns* groups = Make(Bodies(std::vector<std::uint32_t>(17, 1)));
  groups->MakeDebrisInGroups(5, 3);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ((i & 7) ? 22u : 21u, Body(groups, i)->getCollidable()->getCollisionFilterInfo()) << i;
  EXPECT_EQ(30.0f, Body(groups, 16)->getMaxLinearVelocity());
}

TEST_F(ZarnPhysSysInsTest, BlastsPushAwayFromTheCentreAndSettledBodiesLeave) {
  ZarnPhysSysIns* s = Make(Bodies({1, 1, 1}), true);
  ASSERT_NE(nullptr, s);
  // The bodies are 0, 1 and 2 away from the centre. The full speed of 10 holds inside 1.5, and at
  // the outer radius of 2 the speed is down to 2.
  s->Blast(hkVector4(0, 2, 0), 1.5f, 2.0f, 10, 2);
  // A body exactly at the centre has no direction to be pushed in, so it goes straight up at full
  // speed. It also turns about y, once a second.
  const hkVector4 up = Body(s, 0)->getLinearVelocity();
  EXPECT_FLOAT_EQ(0, up.x);
  EXPECT_FLOAT_EQ(10, up.y);
  EXPECT_FLOAT_EQ(6.2831855f, Body(s, 0)->getAngularVelocity().y);
  EXPECT_FLOAT_EQ(10, Body(s, 1)->getLinearVelocity().x);  // inside the inner radius
  EXPECT_FLOAT_EQ(2, Body(s, 2)->getLinearVelocity().x);   // at the outer radius

  // Clears what the blast left, so that the two velocities set next are the only motion.
  s->StopBodies();
  Body(s, 1)->setLinearVelocity(hkVector4(0.004f, 0, 0));  // 1.6e-5: at rest
  Body(s, 2)->setLinearVelocity(hkVector4(0.0051f, 0, 0));  // 2.6e-5: still moving
  // Returns how many bodies are still unsettled: 0 and 1 come to rest, 2 remains. A height of -100
  // is far below them all, so only speed counts here.
  EXPECT_EQ(1, s->SettleBodies(-100));
  // The wish to be in the world is dropped at once; the body itself leaves at the PreUpdate that
  // follows.
  EXPECT_EQ(0, s->GetBodyRecord(0)->flags & ZarnPhysUserData::kWanted);
  EXPECT_NE(0, s->GetBodyRecord(2)->flags & ZarnPhysUserData::kWanted);
  World()->PreUpdate();
  EXPECT_EQ(nullptr, Body(s, 0)->getWorld());
  EXPECT_EQ(KitWorld(), Body(s, 2)->getWorld());
  // Below the kill height a body stops and settles.
  EXPECT_EQ(0, s->SettleBodies(5));
}

TEST_F(ZarnPhysSysInsTest, PackedStatesRoundTripAndMarkWhatDoesNotFit) {
  ZarnPhysSysIns* s = Make(Bodies({1, 1, 1, 1, 1}), true);
  ASSERT_NE(nullptr, s);
  // One byte for the count and eight for each body: 1 + 5 * 8 = 41.
  EXPECT_EQ(41, s->GetPackedStateSize());
  Mtx34 reference{};
  reference.m[0][0] = reference.m[1][1] = reference.m[2][2] = 1;
  // Positions are packed as offsets from this point, (10, 0, -5), held in the last column.
  reference.m[0][3] = 10, reference.m[1][3] = 0, reference.m[2][3] = -5;
  // From no turn at all to just under pi, so both ends of the range are tried.
  const float angles[5] = {0.3f, 1.2f, 2.9f, 0.0f, 3.1f};
  for (int i = 0; i < 5; ++i) {
    hkQuaternion q;
    const float len = std::sqrt(1 + 4 + 9.0f);
    const float sn = std::sin(angles[i] / 2);
    // The axis (1, -2, 3) is divided by its length, the root of 14, and the half angle is used,
    // which gives a unit quaternion.
    q.m_vec.set(sn / len, -2 * sn / len, 3 * sn / len, std::cos(angles[i] / 2));
    // x runs from -9.7 to 31.5, so the offsets from the reference go from -19.7 to 21.5 and fit.
    Body(s, i)->setPositionAndRotation(hkVector4(10.3f * (i + 1) - 20, 1.77f * i, -5 + 0.01f * i), q);
  }
  std::vector<tl_uint8> packed(41);
  s->PackBodyStates(packed.data(), reference);
  EXPECT_EQ(5, packed[0]);
  std::vector<hkVector4> positions;
  std::vector<hkQuaternion> rotations;
  // Kept from before body 4 is moved; the unpacked states are compared with these, for bodies 0 to
  // 3 only.
  for (int i = 0; i < 5; ++i) positions.push_back(Body(s, i)->getPosition()), rotations.push_back(Body(s, i)->getRotation());
  // Every offset fits; 64 along x does not.
  Body(s, 4)->setPosition(hkVector4(74.0f, 0, -5));
  s->PackBodyStates(packed.data(), reference);
  // Skips the count and four records, to byte 33, where body 4 begins. Its last byte carries the
  // mark 0x80.
  const tl_uint8* far = &packed[1 + 8 * 4];
  EXPECT_EQ(0x80, far[7]);
  EXPECT_EQ(0, far[3] | far[4] | far[5] | far[6]);
  s->StopBodies();
  // Moves the bodies off and resets their rotation, so that only the unpacked data can bring them
  // back.
  for (int i = 0; i < 4; ++i) Body(s, i)->setPositionAndRotation(hkVector4(0, 50, 0), hkQuaternion());
  // A mask of -1 has all bits set and selects all the bodies.
  ASSERT_TRUE(s->UnpackBodyStates(packed.data(), reference, -1));
  for (int i = 0; i < 4; ++i) {
    const hkVector4 p = Body(s, i)->getPosition();
    // Packing rounds, so a 64th of a unit is allowed on each axis, and a little over pi / 252 for
    // the angle below.
    EXPECT_NEAR(positions[i].x, p.x, 1.0f / 64) << i;
    EXPECT_NEAR(positions[i].y, p.y, 1.0f / 64) << i;
    EXPECT_NEAR(positions[i].z, p.z, 1.0f / 64) << i;
    // The opposite quaternion means the same rotation, hence the absolute value. The limit of 1
    // keeps acos from returning NaN when rounding pushes w just above it.
    const float angle = 2 * std::acos(std::fmin(std::fabs(Body(s, i)->getRotation().m_vec.w), 1.0f));
    EXPECT_NEAR(angles[i], angle, kPi / 252 + 1e-4f) << i;
  }
  // A body exactly at the reference point, in the world: it unpacks hidden.
  s->StopBodies();
  Body(s, 3)->setPosition(hkVector4(10, 0, -5));
  s->PackBodyStates(packed.data(), reference);
  // A zero offset gets the same mark as one that does not fit, so a body standing exactly on the
  // reference comes back hidden.
  EXPECT_EQ(0x80, packed[1 + 8 * 3 + 7]);
  ASSERT_TRUE(s->UnpackBodyStates(packed.data(), reference, -1));
  EXPECT_NE(0, s->GetBodyRecord(3)->flags & ZarnPhysSysIns::kHidden);
  EXPECT_EQ(0, s->GetBodyRecord(2)->flags & ZarnPhysSysIns::kHidden);
  // Mask 1: bodies 0, 2 and 4 only.
  for (int i = 0; i < 5; ++i) Body(s, i)->setPosition(hkVector4(0, 60, 0));
  ASSERT_TRUE(s->UnpackBodyStates(packed.data(), reference, 1));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(i % 2 == 0, Body(s, i)->getPosition().y != 60.0f) << i;
  // A count that does not match changes nothing.
  packed[0] = 4;
  // The count is compared before any body is written, so body 1 is still at the height of 60 given
  // above.
  EXPECT_FALSE(s->UnpackBodyStates(packed.data(), reference, -1));
  EXPECT_EQ(60.0f, Body(s, 1)->getPosition().y);
}

TEST_F(ZarnPhysSysInsTest, QueriesAndTransformsOfBodies) {
  ZarnPhysSysIns* s = Make(Bodies({1, 4}));
  ASSERT_NE(nullptr, s);
  const tl_float32 point[3] = {1, 1, 1};
  tl_float32 out[4];
  // Body 1 is at (1, 2, 0) without rotation, so (1, 1, 1) becomes (2, 3, 1).
  s->TransformPoint(point, out, 1);
  EXPECT_FLOAT_EQ(2, out[0]);
  EXPECT_FLOAT_EQ(3, out[1]);
  EXPECT_FLOAT_EQ(1, out[3]);
  tl_float32 back[4];
  s->InverseTransformPoint(out, back, 1);
  EXPECT_FLOAT_EQ(1, back[0]);
  EXPECT_FLOAT_EQ(1, back[1]);
  // There is no body 2. The failure shows in w, which is set to 0, where a good result has 1.
  s->TransformPoint(point, out, 2);
  EXPECT_EQ(0, out[3]);
  Mtx34 m;
  EXPECT_FALSE(s->GetBodyTransform(-1, &m));
  // SetTransform: world x the template body's transform.
  const tl_float32 world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  // Starts from the file's pose and not from the current one, so repeated calls do not add up.
  // Body 1 goes from (1, 2, 0) to (6, 8, 7).
  s->SetTransform(world);
  ASSERT_TRUE(s->GetBodyTransform(1, &m));
  EXPECT_FLOAT_EQ(6, m.m[0][3]);
  EXPECT_FLOAT_EQ(8, m.m[1][3]);
  tl_float32 angular[4], velocity[4];
  Body(s, 0)->setAngularVelocity(hkVector4(0, 1, 0));
  const tl_float32 rim[3] = {5, 8, 8};  // one ahead of the centre along z
  // Body 0 is now at (5, 8, 7). Turning at 1 about y, a point 1 ahead along z moves at (0, 1, 0) x
  // (0, 0, 1) = (1, 0, 0).
  EXPECT_TRUE(s->GetPointVelocity(angular, 0.001f, 0, rim, velocity));
  EXPECT_FLOAT_EQ(1, angular[1]);
  EXPECT_NEAR(1, velocity[0], 1e-2f);
  EXPECT_TRUE(s->HasDynamicBody());
  EXPECT_TRUE(s->HasNonFixedBody());
  EXPECT_EQ(2, s->GetBodyCount());
}

// A bone table over names (the records are the test's).
struct Bones {
  // The records point at the strings in names_, so names_ must not change afterwards. Being
  // declared first, it is filled before records_ takes its size from it; the parameter is already
  // moved from by then.
  explicit Bones(std::vector<std::u16string> names) : names_(std::move(names)), records_(names_.size()) {
    for (std::size_t i = 0; i < names_.size(); ++i) records_[i].boneName = names_[i].c_str();
    obj.boneRecords = records_.data();
    obj.recordCount = obj.boneCount = static_cast<tl_int16>(names_.size());
  }
  ~Bones() {
    // The records belong to this struct, so the object gives up its pointer and counts before its
    // own destructor runs.
    obj.boneRecords = nullptr;
    obj.recordCount = obj.boneCount = 0;
  }
  std::vector<std::u16string> names_;
  std::vector<NS_ZARN::MdlObjBoneRecord> records_;
  NS_ZARN::MdlObj obj;
};

TEST_F(ZarnPhysSysInsTest, BodiesMapToBonesAndDummyPolygonsByName) {
  const struct {
    const char* what;
    std::vector<std::uint32_t> motions;
    std::vector<std::string> bodies;
    std::vector<std::u16string> bones;
    std::vector<int> full, ccr, dummies;
    int wbr;
  } cases[] = {
      {"one body, one bone", {1}, {"Anything"}, {u"Other"}, {0}, {-1}, {-1}, -1},
      {"names", {1, 4, 4, 1, 4}, {"Arm", "CCR#Leg#x", "CCR#Leg", "KF#12", "WBR"}, {u"Root", u"Leg", u"Arm", u"KF#12"},
       {2, -1, -1, 3, -1}, {-1, 1, -1, -1, -1}, {-1, -1, -1, -1, -1}, 4},
      {"keyframed dummies", {4, 4, 1, 4}, {"a_KF#12", "KF#0", "KF#7", "KF# 3x"}, {u"Root"},
       {-1, -1, -1, -1}, {-1, -1, -1, -1}, {12, -1, -1, 3}, -1},
  };
  // A single body and a single bone are paired whatever their names. Otherwise the full map needs
  // an equal name: "Arm" finds bone 2, while "CCR#Leg#x" finds none there and bone 1 in the CCR
  // map. "CCR#Leg", without the second #, finds nothing in either.
  for (const auto& c : cases) {
    HkxResCap* r = Load(Bodies(c.motions, c.bodies));
    Bones bones(c.bones);
    PhysRigidToMdlMtx full(r, bones.obj);
    PhysRigidToMdlMtx ccr;
    ccr.BuildFromCcrNames(r->GetPhysicsData()->getPhysicsSystems()[0], bones.obj);
    // Dummies need a keyframed body and a number above 0 after KF#. The mark may stand inside the
    // name, as in "a_KF#12", and " 3x" reads as 3. "KF#0" gives none, nor does "KF#7" on a dynamic
    // body.
    PhysRigidToDmyPly dummies;
    dummies.Build(r->GetPhysicsData()->getPhysicsSystems()[0]);
    ASSERT_EQ(static_cast<int>(c.motions.size()), full.bodyCount) << c.what;
    for (std::size_t i = 0; i < c.motions.size(); ++i) {
      EXPECT_EQ(c.full[i], full.map[i]) << c.what << " " << i;
      EXPECT_EQ(c.ccr[i], ccr.map[i]) << c.what << " " << i;
      EXPECT_EQ(c.dummies[i], dummies.map[i]) << c.what << " " << i;
    }
    EXPECT_EQ(c.wbr, dummies.wbrBody) << c.what;
  }
  // Fixed bodies count for no map; a file without physics data builds none.
  Bones bones({u"A"});
  PhysRigidToMdlMtx fixed(Load(Bodies({5, 5})), bones.obj);
  EXPECT_EQ(0, fixed.bodyCount);
  PhysRigidToMdlMtx none(Load(gwtools::SkeletonFile(gwtools::ChainSkeleton(2))), bones.obj);
  EXPECT_EQ(0, none.bodyCount);
}

TEST_F(ZarnPhysSysInsTest, BodiesWriteIntoAndFollowTheBoneMatrices) {
  // The map comes from one load and the instance from another. They fit because the map holds only
  // bone numbers by body index, and both files list the same bodies.
  HkxResCap* r = Load(Bodies({1, 1, 4}, {"A", "B", "C"}));
  ZarnPhysSysIns* s = Make(Bodies({1, 1, 4}, {"A", "B", "C"}));
  ASSERT_NE(nullptr, s);
  Bones bones({u"A", u"B", u"C"});
  PhysRigidToMdlMtx map(r, bones.obj);
  NS_ZARN::MdlMtx set;
  set.Resize(3);
  Mtx34 animated{};
  animated.m[0][0] = animated.m[1][1] = animated.m[2][2] = 1;
  // Far from any body, so a matrix shows by its position whether it is the animated or the
  // simulated one.
  animated.m[0][3] = 40, animated.m[1][3] = 41, animated.m[2][3] = 42;
  for (int i = 0; i < 3; ++i) set.SetMatrix(i, animated);

  s->GetBodyRecord(1)->flags |= ZarnPhysSysIns::kHidden;
  // The hidden body still writes its position, but with a 3x3 part of zeros, which shrinks
  // whatever follows that bone to a point.
  s->WriteBodiesToModel(set, map);
  EXPECT_EQ(NS_ZARN::MdlMtx::kModeWorld, set.mode);
  EXPECT_FLOAT_EQ(0, set.matrices[0].m[0][3]);
  EXPECT_FLOAT_EQ(1, set.matrices[0].m[0][0]);
  EXPECT_FLOAT_EQ(1, set.matrices[1].m[0][3]);
  for (int r3 = 0; r3 < 3; ++r3)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(0, set.matrices[1].m[r3][c]);

  // Blending: weight 1 keeps the animated matrix, 0 writes the simulated one.
  const tl_uint8 groups[2 * 8] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
  // One row of eight bytes per body. Byte 2 of the first row is 1, so body 0 takes weight 1.0 and
  // stays at 40; byte 2 of the second row is 2, so body 1 takes weight 0.0 and is written at (1,
  // 2, 0).
  NS_ZARN::PhysBodyGroupTable table{groups, 2, 8};
  const tl_float32 weights[3] = {0.5f, 1.0f, 0.0f};
  // The earlier write replaced these matrices, so the animated ones are put back before blending.
  for (int i = 0; i < 3; ++i) set.SetMatrix(i, animated);
  s->WriteDynamicBodiesToModel(0, set, map, &table, weights);
  EXPECT_NEAR(40, set.matrices[0].m[0][3], 1e-4f);
  EXPECT_NEAR(2, set.matrices[1].m[1][3], 1e-4f);
  EXPECT_NEAR(1, set.matrices[1].m[0][3], 1e-4f);
  EXPECT_FLOAT_EQ(40, set.matrices[2].m[0][3]);  // keyframed: not written

  // Snapping moves mapped bodies onto their bones and stops them.
  Body(s, 0)->setLinearVelocity(hkVector4(1, 0, 0));
  s->SnapBodiesToModel(set, map);
  EXPECT_FLOAT_EQ(40, Body(s, 0)->getPosition().x);
  EXPECT_EQ(0, Body(s, 0)->getLinearVelocity().x);
  EXPECT_FLOAT_EQ(40, Body(s, 2)->getPosition().x);
  // Keyframing drives only the keyframed body, by velocity.
  Mtx34 ahead = animated;
  ahead.m[0][3] = 50;
  for (int i = 0; i < 3; ++i) set.SetMatrix(i, ahead);
  // The speed is the distance over the time step, (50 - 40) / 0.5 = 20. Bone 0 is at 50 as well,
  // but its body is dynamic and stays as it was.
  s->KeyframeBodiesToModel(0.5f, set, map);
  EXPECT_FLOAT_EQ((50 - 40) / 0.5f, Body(s, 2)->getLinearVelocity().x);
  EXPECT_EQ(0, Body(s, 0)->getLinearVelocity().x);
}

TEST_F(ZarnPhysSysInsTest, ConstraintLengthsPairTheirBodies) {
  gwtools::HkxFile file = WithChainPhantomAndSpring();
  gwtools::HkxConstraint second;
  second.a = 0, second.b = 3;
  // Both pivots are at the body centres, 3 apart, so this constraint starts out stretched; only
  // its bodies' distance matters here.
  second.data = {0, 0, 0, 0, 0, 0};
  file.objects[0].physics.systems[0].constraints.push_back(second);
  ConstraintLengthInfo info;
  info.Build(Load(file));
  ASSERT_EQ(3, info.constraintCount);
  EXPECT_EQ(-1, info.GetBodyA(0));  // the chain
  EXPECT_EQ(2, info.GetBodyA(1));
  EXPECT_EQ(3, info.GetBodyB(1));
  EXPECT_EQ(0, info.GetBodyA(2));
  EXPECT_EQ(3, info.GetBodyB(2));
  // Squares of the distances between body positions, not pivots: 1 for bodies 2 and 3, whose
  // pivots coincide, and 3 * 3 = 9 for bodies 0 and 3. The chain has no pair and adds nothing.
  EXPECT_FLOAT_EQ(1 + 9, info.squaredLengthSum);
  // Building again from a file without physics data clears the earlier results, so one object can
  // be reused.
  info.Build(Load(gwtools::SkeletonFile(gwtools::ChainSkeleton(2))));
  EXPECT_EQ(0, info.constraintCount);
  EXPECT_EQ(0, info.squaredLengthSum);
}

TEST(ZarnPhysSysInsDebugColors, PresetsSetBothColoursBeforeTheDrawAndTheFourthFormTakesTheCallers) {
  struct Case {
    tl_int32 preset;
    tl_float32 primary[4];
    tl_float32 secondary[4];
  };
  const Case cases[] = {
      {0, {0.18f, 0.0f, 0.3f, 0.5f}, {0.18f, 0.15f, 0.0f, 0.5f}},
      {1, {0.045f, 0.0f, 0.3f, 0.5f}, {0.045f, 0.15f, 0.0f, 0.5f}},
      {2, {0.0f, 0.2f, 0.4f, 0.5f}, {0.3f, 0.0f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    // A new EzDraw for each case, so that colours left by the preset before cannot pass the check.
    EzDraw ez(nullptr, 0, 4096);
    bool drawn = false;
    ZarnPhysSysIns::DrawWithDebugColors(&ez, c.preset, [&] {
      drawn = true;
      for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ez.GetState()->primaryColor[i], c.primary[i]);
        EXPECT_FLOAT_EQ(ez.GetState()->secondaryColor[i], c.secondary[i]);
      }
    });
    // The colour checks sit inside the callback; if it were never called they would be skipped
    // without a failure.
    EXPECT_TRUE(drawn);
  }
  // Shared by the two calls that follow, so the last one can show that an unknown preset keeps the
  // caller's colours.
  EzDraw ez(nullptr, 0, 4096);
  const tl_float32 primary[4] = {0.168f, 0.211f, 0.643f, 1.0f};
  bool drawn = false;
  ZarnPhysSysIns::DrawWithDebugColors(&ez, primary, primary, [&] {
    drawn = true;
    EXPECT_FLOAT_EQ(ez.GetState()->secondaryColor[2], 0.643f);
  });
  EXPECT_TRUE(drawn);
  // Another preset number leaves the colours as they were.
  ZarnPhysSysIns::DrawWithDebugColors(&ez, 7, [&] { EXPECT_FLOAT_EQ(ez.GetState()->primaryColor[0], 0.168f); });
}

}  // namespace zarnphyssysinstest
