/*
 * Drives ChrInsProxyListener's callbacks with hand-made contact points and checks three results:
 * which planes start to move, which owners are listed as touched, and what the flush then calls on
 * the link. Each collidable carries user data that points at a record, the record points at an
 * OwnedIns, and that holds the owner kind and a Field as owner. Point pairs the character's
 * collidable with another, Constrain passes the pairs through the callback, and the list is read
 * before and after FlushTouched. The FakeLink is installed globally by the fixture, so it has to
 * be in place before a listener runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Physics/hkpCharacterProxy.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/Havok/ChrPhysicsLink.h"
#include "Source/Havok/tests/FakeChrPhysicsLink.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace chrinsproxylistenertest {

using NS_ZARN::ChrInsProxyListener;
using NS_ZARN::ChrPhysicsLink;
using NS_ZARN::ZarnPhysIns;
using NS_ZARN::ZarnPhysUserData;

using havoktest::FakeLink;
using havoktest::Field;

// A physics instance of an owner kind whose records lead kit objects to it.
class OwnedIns : public ZarnPhysIns {
 public:
  OwnedIns(tl_int16 ownerKind, void* owner) : ZarnPhysIns(ownerKind, owner) {}
  ~OwnedIns() override {
    for (hkpWorldObject* o : objects_) o->setUserData(0);
    for (ZarnPhysUserData* r : records_) delete r;
  }
  void Attach(hkpWorldObject* object) {
    // The record points back at this instance, and its second value is the number of records made
    // so far: the first Attach gives 0, the second 1.
    records_.push_back(new ZarnPhysUserData{this, static_cast<tl_int16>(records_.size()), 0});
    // User data is an integer, so the record's address is cast into it. This is the first link of
    // the chain from a kit object to its record, its instance and its owner.
    object->setUserData(reinterpret_cast<hkUlong>(records_.back()));
    objects_.push_back(object);
  }
  // These overrides do nothing, because the tests use the instance just to carry an owner kind and
  // an owner pointer.
  void CollectWorldChanges(NS_ZARN::PhysWorldChangeSet&) override {}
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32) override {}

 private:
  std::vector<ZarnPhysUserData*> records_;
  std::vector<hkpWorldObject*> objects_;
};


// A capsule phantom (and the proxy over it), a box body and a mesh body, each with an
// owner of its own.
class ListenerTest : public havoktest::HavokFixture {
 protected:
  ListenerTest() {
    // The link is a global pointer to a member of this fixture, so it is set for the length of one
    // test and put back to null in the destructor.
    NS_ZARN::SetChrPhysicsLink(&link_);
    // Sphere centres at 1.1 and 0.4 with a radius of 0.4 make a capsule from y = 0 to y = 1.5,
    // with its feet at the origin.
    capsule_ = new hkpCapsuleShape(hkVector4(0, 1.1f, 0), hkVector4(0, 0.4f, 0), 0.4f);
  }
  ~ListenerTest() override {
    for (hkpCharacterProxy* p : proxies_) p->removeReference();
    for (hkpWorldObject* o : objects_) o->removeReference();
    instances_.clear();
    capsule_->removeReference();
    NS_ZARN::SetChrPhysicsLink(nullptr);
  }
  // Gives the object an owner and takes over the caller's reference: the object goes into
  // objects_, which the destructor releases, so a caller must not release it as well. The returned
  // pointer stays good while instances_ grows, since the vector moves the unique_ptrs and not the
  // instances.
  OwnedIns* Own(hkpWorldObject* object, tl_int16 ownerKind, Field* owner) {
    instances_.push_back(std::make_unique<OwnedIns>(ownerKind, owner));
    instances_.back()->Attach(object);
    objects_.push_back(object);
    return instances_.back().get();
  }
  // A proxy whose phantom belongs to the character, moving at (2, 0, 0).
  hkpCharacterProxy* ProxyOf(Field* chr) {
    hkpSimpleShapePhantom* phantom = new hkpSimpleShapePhantom(capsule_, hkTransform(), 0);
    Own(phantom, ZarnPhysIns::kOwnerCharacter, chr);
    phantom->addReference();
    hkpCharacterProxyCinfo info;
    info.m_shapePhantom = phantom;
    // The 2 along x is the value the pair-rule test looks for on a plane that has been set moving.
    info.m_velocity.set(2, 0, 0);
    proxies_.push_back(new hkpCharacterProxy(info));
    return proxies_.back();
  }
  // Where the box stands has no bearing on the results, because the contact comes from Point and
  // not from a collision query.
  const hkpCollidable* BoxOf(tl_int16 ownerKind, Field* owner) {
    hkpRigidBody* body = MakeBox(hkVector4(), 0.5f, hkpMotion::MOTION_FIXED, 0);
    Own(body, ownerKind, owner);
    return body->getCollidable();
  }
  const hkpCollidable* MeshOf(tl_int16 ownerKind, Field* owner) {
    // Three vertices of four floats each, (0,0,0), (1,0,0) and (0,0,1), the fourth float being
    // padding. There is a single triangle, and the mesh tests name it with shape key 0.
    static const float vertices[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    static const hkUint16 indices[3] = {0, 1, 2};
    hkpTrianglesSubpart part;
    part.m_vertexBase = vertices;
    part.m_numVertices = 3;
    part.m_indexBase = indices;
    part.m_numTriangles = 1;
    hkpStorageExtendedMeshShape* mesh = new hkpStorageExtendedMeshShape();
    EXPECT_TRUE(mesh->addTrianglesSubpart(part));
    hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
    // The tree holds its own reference to the mesh, so the creation reference is dropped here; the
    // same is done with the tree once the body has it.
    mesh->removeReference();
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = tree;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(cinfo);
    tree->removeReference();
    Own(body, ownerKind, owner);
    return body->getCollidable();
  }
  // The first collidable is the character's own and the second is what it met. The key defaults to
  // the invalid one, for shapes without sub-shapes; a point on a mesh has to name its triangle.
  // The normal (-1, 0, 0) faces against the proxy's velocity of +2 along x, at a distance of 0.01.
  static hkpRootCdPoint Point(const hkpCollidable* a, const hkpCollidable* b, hkpShapeKey keyB = HK_INVALID_SHAPE_KEY) {
    hkpRootCdPoint p;
    p.m_rootCollidableA = a;
    p.m_rootCollidableB = b;
    p.m_shapeKeyB = keyB;
    p.m_contact.m_separatingNormal.set(-1, 0, 0, 0.01f);
    return p;
  }
  // Runs the constraints callback over the manifold with planes at rest; answers the
  // planes' velocities after it.
  std::vector<hkVector4> Constrain(ChrInsProxyListener& listener, hkpCharacterProxy* proxy,
                                   const std::vector<hkpRootCdPoint>& points) {
    hkArray<hkpRootCdPoint> manifold;
    for (const hkpRootCdPoint& p : points) manifold.pushBack(p);
    // One plane per point, matched by index. The vector gets its full size before data() is taken,
    // because the solver input just points into it and the callback's changes are read back from
    // here.
    std::vector<hkpSurfaceConstraintInfo> planes(points.size());
    hkpSimplexSolverInput input;
    input.m_constraints = planes.data();
    input.m_numConstraints = static_cast<int>(planes.size());
    listener.processConstraintsCallback(proxy, manifold, input);
    std::vector<hkVector4> out;
    for (const auto& p : planes) out.push_back(p.m_velocity);
    return out;
  }

  FakeLink link_;
  hkpCapsuleShape* capsule_ = nullptr;
  std::vector<hkpCharacterProxy*> proxies_;
  std::vector<hkpWorldObject*> objects_;
  std::vector<std::unique_ptr<OwnedIns>> instances_;
};

// A plane is expected to move when the pair rule refuses, one side is a type-2 player and the
// other is not of type 4. It then takes the proxy's own velocity, 2 along x, so it recedes as fast
// as the character advances and does not hold it. In the other cases the plane stays at 0.
TEST_F(ListenerTest, PlayersWalkThroughTheCharactersThePairRuleRefuses) {
  const struct {
    const char* name;
    bool ownPlayer;
    tl_int32 ownType;
    bool otherPlayer;
    tl_int32 otherType;
    bool rule;
    bool planeMoves;
  } cases[] = {
      {"type-2 player against a refused character", true, 2, false, 0, false, true},
      {"type-2 player against a type-4 character", true, 2, false, 4, false, false},
      {"type-2 player against an allowed character", true, 2, false, 0, true, false},
      {"type-1 player", true, 1, false, 0, false, false},
      {"character against a type-2 player", false, 0, true, 2, false, true},
      {"type-4 character against a type-2 player", false, 4, true, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Field own{"own", ChrPhysicsLink::kFieldCharacter, c.ownPlayer, c.ownType};
    Field other{"other", ChrPhysicsLink::kFieldCharacter, c.otherPlayer, c.otherType};
    // Has to be set before Constrain, since the listener asks the link during the callback.
    link_.ruleAnswer = c.rule;
    hkpCharacterProxy* proxy = ProxyOf(&own);
    ChrInsProxyListener* listener = new ChrInsProxyListener(&own);
    const hkpCollidable* self = proxy->getShapePhantom()->getCollidable();
    const std::vector<hkVector4> planes =
        Constrain(*listener, proxy, {Point(self, BoxOf(ZarnPhysIns::kOwnerCharacter, &other))});
    EXPECT_FLOAT_EQ(c.planeMoves ? 2.0f : 0.0f, planes[0].x);
    // The other character is touched either way.
    ASSERT_EQ(1, listener->CountTouched());
    EXPECT_EQ(&other, listener->GetTouched(0));
    // Released within the pass, because the listener holds pointers to own and other, which end
    // with it.
    listener->removeReference();
  }
}

// Six points leave three entries. The kind-11 mesh is met twice and listed twice, so the list
// keeps duplicates and the order of the points. The other hit is dropped because CanTouchMapHit
// answers false for it, the hidden object because it is not enabled, and the box because it is no
// mesh.
TEST_F(ListenerTest, MeshesOfMapHitsAndObjectsAreListedPerPoint) {
  Field own{"own", ChrPhysicsLink::kFieldCharacter, true, 2};
  Field hit11{"hit11", ChrPhysicsLink::kFieldMapHit};
  hit11.hitKind11 = true;
  Field hitOther{"hit", ChrPhysicsLink::kFieldMapHit};
  Field object{"obj", ChrPhysicsLink::kFieldMapObject};
  object.enabled = true;
  Field hidden{"hidden", ChrPhysicsLink::kFieldMapObject};
  hkpCharacterProxy* proxy = ProxyOf(&own);
  const hkpCollidable* self = proxy->getShapePhantom()->getCollidable();
  const hkpCollidable* mesh11 = MeshOf(ZarnPhysIns::kOwnerMapHit, &hit11);
  const hkpCollidable* meshOther = MeshOf(ZarnPhysIns::kOwnerMapHit, &hitOther);
  const hkpCollidable* objectMesh = MeshOf(ZarnPhysIns::kOwnerMapObject, &object);
  const hkpCollidable* hiddenMesh = MeshOf(ZarnPhysIns::kOwnerMapObject, &hidden);
  // A map hit's box (not a mesh) with a key lists nothing.
  const hkpCollidable* hitBox = BoxOf(ZarnPhysIns::kOwnerMapHit, &hit11);
  ChrInsProxyListener listener(&own);
  Constrain(listener, proxy,
            {Point(self, mesh11, 0), Point(self, meshOther, 0), Point(self, mesh11, 0), Point(self, objectMesh, 0),
             Point(self, hiddenMesh, 0), Point(self, hitBox, 0)});
  ASSERT_EQ(3, listener.CountTouched());
  EXPECT_EQ(&hit11, listener.GetTouched(0));
  EXPECT_EQ(&hit11, listener.GetTouched(1));
  EXPECT_EQ(&object, listener.GetTouched(2));
  // With three entries the last index is 2; an index equal to the count answers null.
  EXPECT_EQ(nullptr, listener.GetTouched(3));
  // The constraints pass logs the link's questions too, such as "can-touch". Clearing the log here
  // leaves just what the flush does.
  link_.calls.clear();
  listener.FlushTouched();
  // Map hits are called with the hit first and the character second. The object gets its record
  // updated but no "on-touched", since its reacts flag is off.
  EXPECT_EQ((std::vector<std::string>{"touch-hit hit11,own", "touch-hit hit11,own", "record own,obj"}), link_.calls);
  EXPECT_EQ(0, listener.CountTouched());
}

TEST_F(ListenerTest, CharacterInteractionsListTheOtherOnlyWithAType2Player) {
  const struct {
    bool ownPlayer, otherPlayer;
    tl_int32 otherType;
    bool listed;
  } cases[] = {{false, false, 2, false}, {true, false, 0, false}, {false, true, 2, true}, {false, true, 1, false}};
  for (const auto& c : cases) {
    // A player as own character is given type 1, so the case with own as player has no type-2
    // player on either side and lists nothing.
    Field own{"own", ChrPhysicsLink::kFieldCharacter, c.ownPlayer, c.ownPlayer ? 1 : 0};
    Field other{"other", ChrPhysicsLink::kFieldCharacter, c.otherPlayer, c.otherType};
    hkpCharacterProxy* a = ProxyOf(&own);
    hkpCharacterProxy* b = ProxyOf(&other);
    // The derived listener is used through the base pointer, so the callback and the list are
    // checked as a caller holding a ChrInsProxyListener sees them.
    ChrInsProxyListener* listener = new NS_ZARN::EnemyInsProxyListener(&own);
    listener->characterInteractionCallback(a, b, hkpContactPoint());
    EXPECT_EQ(c.listed ? 1 : 0, listener->CountTouched());
    listener->removeReference();  // frees what is listed
  }
}

// The flush goes through the list in order. The other player, whose manipulatorYes is set, is
// touched in both directions, own to other and then other to own; npc, with neither set, gets
// own's touch alone. The object's record is updated before its reaction is called.
TEST_F(ListenerTest, TheFlushDispatchesByKindAndEmptiesTheList) {
  Field own{"own", ChrPhysicsLink::kFieldCharacter, true, 2};
  Field other{"other", ChrPhysicsLink::kFieldCharacter, true, 2};
  Field npc{"npc", ChrPhysicsLink::kFieldCharacter};
  // This object is not enabled, yet its box is listed: the flag that keeps the hidden mesh off the
  // list in the mesh test does not keep this box off it.
  Field object{"obj", ChrPhysicsLink::kFieldMapObject};
  object.reacts = true;
  other.manipulatorYes = true;
  hkpCharacterProxy* proxy = ProxyOf(&own);
  ChrInsProxyListener* listener = new ChrInsProxyListener(&own);
  listener->FlushTouched();  // empty: nothing
  EXPECT_TRUE(link_.calls.empty());
  const hkpCollidable* self = proxy->getShapePhantom()->getCollidable();
  own.manipulatorYes = true;
  Constrain(*listener, proxy,
            {Point(self, BoxOf(ZarnPhysIns::kOwnerCharacter, &other)), Point(self, BoxOf(ZarnPhysIns::kOwnerCharacter, &npc)),
             Point(self, BoxOf(ZarnPhysIns::kOwnerMapObject, &object))});
  ASSERT_EQ(3, listener->CountTouched());
  link_.calls.clear();
  listener->FlushTouched();
  EXPECT_EQ((std::vector<std::string>{"touch-chr own,other", "touch-chr other,own", "touch-chr own,npc",
                                      "record own,obj", "on-touched obj"}),
            link_.calls);
  EXPECT_EQ(0, listener->CountTouched());
  // A second flush must log nothing, which shows that the entries were used up and not just
  // counted as gone.
  link_.calls.clear();
  listener->FlushTouched();
  EXPECT_TRUE(link_.calls.empty());
  listener->removeReference();
}

// The chain to an owner can break in two places, and each must give an empty list: a body without
// user data, and an owned body while no link is installed.
TEST_F(ListenerTest, NothingIsTouchedWithoutALinkOrUserData) {
  Field own{"own", ChrPhysicsLink::kFieldCharacter, true, 2};
  Field other{"other"};
  hkpCharacterProxy* proxy = ProxyOf(&own);
  const hkpCollidable* self = proxy->getShapePhantom()->getCollidable();
  hkpRigidBody* bare = MakeBox(hkVector4(), 0.5f, hkpMotion::MOTION_FIXED, 0);
  ChrInsProxyListener* listener = new ChrInsProxyListener(&own);
  Constrain(*listener, proxy, {Point(self, bare->getCollidable())});
  EXPECT_EQ(0, listener->CountTouched());
  NS_ZARN::SetChrPhysicsLink(nullptr);
  Constrain(*listener, proxy, {Point(self, BoxOf(ZarnPhysIns::kOwnerCharacter, &other))});
  EXPECT_EQ(0, listener->CountTouched());
  NS_ZARN::SetChrPhysicsLink(&link_);
  // This body was not given to Own, so the test drops its reference itself.
  bare->removeReference();
  listener->removeReference();
}

}  // namespace chrinsproxylistenertest
