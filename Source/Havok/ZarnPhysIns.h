// The base of every group of physics-kit objects that the game puts into the world for
// one game object (ragdolls, constraint-chain systems, phantoms), and the user-data
// record that leads each kit object back to its instance.
//
// Instances never add or remove kit objects themselves: they set the wanted state in
// each object's record (bit 0 wanted, bit 1 disabled), set the change bit of the kind
// and queue themselves once in their world's pending list; the world's pre-update
// collects the changes (CollectWorldChanges) and applies them in batches.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

template <class T>
class hkArray;
class hkpWorldObject;
class hkpRigidBody;
class hkpPhantom;
class hkpConstraintInstance;

namespace QVHKPlus {
namespace Graphics {
class QVHKPlusDC;
}
}  // namespace QVHKPlus

namespace NS_ZARN {

class ZarnPhysWorld;
struct PhysWorldChangeSet;
class ZarnPhysIns;

// What each kit object of an instance holds in its user data.
struct ZarnPhysUserData {
  // Flag bits.
  static constexpr tl_uint16 kWanted = 1;
  static constexpr tl_uint16 kDisabled = 2;
  static constexpr tl_uint16 kKindMask = 0x1C;  // bits 2-4: 1 body, 2 phantom, 3 constraint, 4 action
  static constexpr tl_int32 kKindShift = 2;

  ZarnPhysIns* instance;
  tl_int16 index;
  tl_uint16 flags;

  // Bit 0 set and bit 1 clear: the object should be in the world.
  bool WantsWorld() const { return (flags & (kWanted | kDisabled)) == kWanted; }
};

// One kind of an instance's objects against the world: an object whose record wants the
// world but is out joins the additions, one that is in but no longer wanted the removals.
template <class Objects, class Records, class List, class IsIn>
void CollectMembershipChanges(Objects& objects, const Records& records, List& toAdd, List& toRemove, IsIn isIn) {
  for (tl_int32 i = 0; i < objects.getSize(); ++i) {
    auto* o = objects[i];
    if (!o) continue;
    const bool wanted = records[i].WantsWorld(), in = isIn(o);
    if (wanted && !in) toAdd.pushBack(o);
    if (!wanted && in) toRemove.pushBack(o);
  }
}

class ZarnPhysIns {
 public:
  // Owner kinds.
  static constexpr tl_int16 kOwnerMapHit = 0;
  static constexpr tl_int16 kOwnerMapObject = 1;
  static constexpr tl_int16 kOwnerCharacter = 2;
  // Change flags (bits 5-15 belong to the derived classes).
  static constexpr tl_uint16 kQueued = 1;
  static constexpr tl_uint16 kBodiesChanged = 2;
  static constexpr tl_uint16 kPhantomsChanged = 4;
  static constexpr tl_uint16 kConstraintsChanged = 8;
  static constexpr tl_uint16 kActionsChanged = 0x10;

  ZarnPhysIns(tl_int16 ownerKind, void* owner);
  virtual ~ZarnPhysIns() {}
  ZarnPhysIns(const ZarnPhysIns&) = delete;
  ZarnPhysIns& operator=(const ZarnPhysIns&) = delete;

  // Appends the objects whose wanted state differs from their actual one to the set
  // and clears the change flags (the queued bit included).
  virtual void CollectWorldChanges(PhysWorldChangeSet& changes) = 0;
  // A world matrix of 16 floats: the three rotation columns, then the translation.
  virtual tl_int32 SetTransform(const tl_float32* matrix) = 0;
  virtual void SetCollisionFilterInfo(tl_uint32 info) = 0;
  // The debug walk: the shapes of the instance's bodies that are in a world, drawn
  // through the context (an instance without bodies draws nothing).
  virtual void DrawBodies(QVHKPlus::Graphics::QVHKPlusDC* dc) const { (void)dc; }

  // Queues the instance in its world's pending list once (nothing without a world).
  void RequestWorldUpdate();

  tl_int16 GetOwnerKind() const { return ownerKind_; }
  void* GetOwner() const { return owner_; }
  ZarnPhysWorld* GetWorld() const { return world_; }
  // The world's own add and remove calls assign it.
  void SetWorld(ZarnPhysWorld* world) { world_ = world; }
  tl_uint16 GetChangeFlags() const { return changeFlags_; }

 protected:
  friend class ZarnPhysWorld;
  tl_int16 ownerKind_;
  tl_uint16 changeFlags_;
  void* owner_;
  ZarnPhysWorld* world_ = nullptr;
};

// The user-data queries: kind (bits 2-4 of the flags, 0 when missing), index (-1 when
// missing) and instance (null when missing).
tl_uint32 GetPhysUserDataKind(const hkpWorldObject* object);
tl_uint32 GetPhysUserDataKind(const hkpConstraintInstance* constraint);
tl_int32 GetPhysUserDataIndex(const hkpWorldObject* object);
tl_int32 GetPhysUserDataIndex(const hkpConstraintInstance* constraint);
ZarnPhysIns* GetPhysUserDataInstance(const hkpWorldObject* object);
ZarnPhysIns* GetPhysUserDataInstance(const hkpConstraintInstance* constraint);

// Filter info on bodies and phantoms; those in a world are filtered again. Null
// entries and indices outside the list are skipped.
void SetBodiesFilterInfo(hkArray<hkpRigidBody*>& bodies, tl_uint32 info);
void SetBodyFilterInfo(tl_int32 index, hkArray<hkpRigidBody*>& bodies, tl_uint32 info);
void SetPhantomsFilterInfo(hkArray<hkpPhantom*>& phantoms, tl_uint32 info);

// Motion types (the kit's 4 keyframed, 5 fixed): each body against the template body at
// its index; every change activates the body and filters it again.
void RestoreBodiesMotionType(hkArray<hkpRigidBody*>& bodies, const hkArray<hkpRigidBody*>& templates);
void SetBodyMotionType(hkArray<hkpRigidBody*>& bodies, const hkArray<hkpRigidBody*>& templates, tl_int32 motionType,
                       tl_int32 index);
void SetAllBodiesMotionType(tl_int32 motionType, hkArray<hkpRigidBody*>& bodies,
                            const hkArray<hkpRigidBody*>& templates);

// The broad-phase quality type of one body (ignored outside the list), or 1 on all.
void SetBodyQualityType(tl_int32 index, hkArray<hkpRigidBody*>& bodies, tl_int8 quality);
void SetAllBodiesQualityType(hkArray<hkpRigidBody*>& bodies);

}  // namespace NS_ZARN
