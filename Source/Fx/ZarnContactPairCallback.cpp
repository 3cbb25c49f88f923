/*
 * Follows each collidable of a contact to its world object, then to the physics instance in that
 * object's user data and to the instance's owner, and passes the two owners to one global
 * observer. The observer is borrowed, not owned: setting one replaces the last, and with null no
 * pair is registered.
 */
#include "Source/Fx/ZarnContactPairCallback.h"

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysIns.h"

namespace NS_ZARN {

namespace {

ZarnContactPairObserver* g_observer = nullptr;

// The physics instance whose kit object holds the collidable: entities and phantoms
// only, through the object's user data.
const ZarnPhysIns* PhysicsRecordOf(const hkpCollidable* collidable) {
  if (!collidable) return nullptr;
  const hkpBroadPhaseType type = collidable->getType();
  if (type != BROAD_PHASE_ENTITY && type != BROAD_PHASE_PHANTOM) return nullptr;
  const hkpWorldObject* owner = collidable->getOwner();
  return owner ? GetPhysUserDataInstance(owner) : nullptr;
}

// The shape type of a collidable: that of a rigid body's shape; phantoms carry none.
hkpShapeType ShapeTypeOf(const hkpCollidable* collidable) {
  // The entity test is what makes the cast to a rigid body below valid.
  if (collidable->getType() != BROAD_PHASE_ENTITY || !collidable->getOwner()) return HK_SHAPE_INVALID;
  const hkpShape* shape = static_cast<const hkpRigidBody*>(collidable->getOwner())->getShape();
  return shape ? shape->getType() : HK_SHAPE_INVALID;
}

}  // namespace

void ZarnSetContactPairObserver(ZarnContactPairObserver* observer) { g_observer = observer; }
ZarnContactPairObserver* ZarnGetContactPairObserver() { return g_observer; }

void ZarnContactPairCallback(const ZarnContactEvent& event) {
  const hkpCollidable* own = nullptr;
  const hkpCollidable* other = nullptr;
  // The body's own collidable may come in either place. Without a body both pointers stay null,
  // and the record check below ends the call.
  if (event.body) {
    const bool firstIsOwn = event.first == event.body->getCollidable();
    own = firstIsOwn ? event.first : event.second;
    other = firstIsOwn ? event.second : event.first;
  }
  const ZarnPhysIns* ownRecord = PhysicsRecordOf(own);
  const ZarnPhysIns* otherRecord = PhysicsRecordOf(other);
  if (!ownRecord || !otherRecord || !other || ShapeTypeOf(other) != HK_SHAPE_BV_TREE) return;
  // An owner of the wrong kind becomes null, so it stops the registration just as a missing owner
  // does.
  void* ownObject = ownRecord->GetOwnerKind() == ZarnPhysIns::kOwnerCharacter ? ownRecord->GetOwner() : nullptr;
  void* otherObject = otherRecord->GetOwnerKind() == ZarnPhysIns::kOwnerMapHit ? otherRecord->GetOwner() : nullptr;
  if (ownObject && otherObject && g_observer) g_observer->RegisterContactPair(ownObject, otherObject);
}

}  // namespace NS_ZARN
