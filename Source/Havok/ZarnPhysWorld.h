// The game's physics world: owns the kit world and the list of physics instances that
// wait for a world update, and applies their additions and removals once per frame, in
// batches, before the world steps (PreUpdate, called by the physics manager's Step).
#pragma once

#include <thread>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Platform/Physics/hkBase.h"

class hkpWorld;
struct hkpWorldCinfo;
class hkpRigidBody;
class hkpPhantom;
class hkpConstraintInstance;
class hkpAction;
class hkpCollisionFilter;
typedef hkUint32 hkpShapeKey;
struct hkVector4;
struct hkTransform;
class hkpShape;
class hkpAllCdPointCollector;
class hkpCollidable;
class hkpSphereShape;
struct hkAabb;

namespace NS_ZARN {

class ZarnPhysIns;
class ZarnPhysAabbPhantomIns;
class ZarnPhysPhantomIns;
class ZarnPhysShapePhantomIns;

// The changes of one pre-update, in kit arrays (freed last array first).
struct PhysWorldChangeSet {
  hkArray<hkpRigidBody*> bodiesToAdd;
  hkArray<hkpPhantom*> phantomsToAdd;
  hkArray<hkpConstraintInstance*> constraintsToAdd;
  hkArray<hkpAction*> actionsToAdd;
  hkArray<hkpRigidBody*> bodiesToRemove;
  hkArray<hkpPhantom*> phantomsToRemove;
  hkArray<hkpConstraintInstance*> constraintsToRemove;
  hkArray<hkpAction*> actionsToRemove;
};

class ZarnPhysWorld {
 public:
  // Bodies and phantoms go to the kit world at most this many per call.
  static constexpr tl_int32 kBatchSize = 64;
  typedef TLUT::TLVector<ZarnPhysIns*> InstanceList;

  // On the main game heap; null when that has no room.
  static ZarnPhysWorld* Create(const hkpWorldCinfo& info);
  // Releases the kit world (with everything still in it).
  virtual ~ZarnPhysWorld();
  ZarnPhysWorld(const ZarnPhysWorld&) = delete;
  ZarnPhysWorld& operator=(const ZarnPhysWorld&) = delete;

  hkpWorld* GetWorld() const { return world_; }
  const InstanceList& GetPendingInstances() const { return pending_; }

  // Queues the instance unless it is null or queued already.
  void QueueInstance(ZarnPhysIns* instance);
  // Clears the instance's entry in the pending list (for an instance deleted at once).
  void ForgetInstance(ZarnPhysIns* instance);
  // Collects the pending instances' changes and applies them: removals of actions,
  // constraints, phantoms and bodies, then additions of bodies, phantoms, constraints and
  // actions. Empties the list.
  void PreUpdate();

  // Every instance with a kit phantom and no world joins this one; the phantoms go to
  // the kit world in one batch.
  void AddPhantomInstances(ZarnPhysPhantomIns* const* instances, int count);
  // Every instance with a kit phantom and a world leaves it; its phantom, when in the
  // kit world, is removed in one batch.
  void RemovePhantomInstances(ZarnPhysPhantomIns* const* instances, int count);
  void RemovePhantomInstance(ZarnPhysPhantomIns* instance);
  // The instance takes this world and asks to join it (or leave it) at the next
  // pre-update; nothing for null.
  void AddInstance(ZarnPhysShapePhantomIns* instance);
  void RemoveInstance(ZarnPhysShapePhantomIns* instance);
  // The world's filter with the kit's full re-check (nothing for null); Clear removes it.
  void SetCollisionFilter(hkpCollisionFilter* filter);
  void ClearCollisionFilter();

  // ---- queries (false, outputs untouched, when there is no kit world)

  // Any body the filter info lets the ray from `from` along `direction` see; stops at
  // the first hit.
  bool RayCastAnyHit(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo) const;
  // As RayCastAnyHit, but hits on materials of the hundreds 2 and 5 do not count.
  bool RayCastAnyHitForLock(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo) const;
  // The closest hit: point = from + direction x fraction, normal with w = 0.
  bool RayCastClosest(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo,
                      hkVector4* point = nullptr, hkVector4* normal = nullptr, float* fraction = nullptr) const;
  // Sweeps a sphere of the radius from `from` along `direction`; the collector receives
  // every contact, those at the start included. True when it holds any.
  bool SphereCdPointQuery(hkpAllCdPointCollector& collector, const hkVector4& from, const hkVector4& direction,
                          float radius, tl_uint32 filterInfo) const;
  // The nearest hit of the swept sphere, against everything, only what overlaps the box
  // (boxMin/boxMax), or, with a box phantom instance too, only what its phantom (set to
  // the box) overlaps. Answers the hit's root collidable (null on a miss, outputs
  // untouched) and the hit's key: the leaf's, else the parent's, else 0.
  const hkpCollidable* SphereCastClosest(const hkVector4& from, const hkVector4& direction, float radius,
                                         tl_uint32 filterInfo, const hkVector4* boxMin = nullptr,
                                         const hkVector4* boxMax = nullptr, ZarnPhysAabbPhantomIns* phantom = nullptr,
                                         hkpShapeKey* key = nullptr, float* fraction = nullptr, hkVector4* point = nullptr,
                                         hkVector4* normal = nullptr) const;
  // The nearest hit of the swept sphere; point = the centre at contact.
  bool SphereCastSimple(const hkVector4& from, const hkVector4& direction, float radius, tl_uint32 filterInfo,
                        hkVector4* point = nullptr) const;
  // The nearest hit the camera keeps (see-through materials skipped).
  bool SphereCastForCamera(const hkVector4& from, const hkVector4& direction, float radius, tl_uint32 filterInfo,
                           float* fraction = nullptr, hkVector4* point = nullptr) const;
  // The nearest hit of the swept convex shape (null: false); with countStart the
  // contacts at the start point count as hits at fraction 0.
  bool ShapeCastSimple(const hkpShape* shape, const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo,
                       bool countStart, hkVector4* point = nullptr, float* fraction = nullptr) const;
  // Whether the shape at the transform touches anything with the filter info 52.
  bool ShapeTouchesWorld(const hkpShape* shape, const hkTransform& transform) const;

 private:
  explicit ZarnPhysWorld(const hkpWorldCinfo& info);

  // The sphere of one cast. On the thread that made the world the world keeps one and
  // sets its radius for each cast (the characters cast several spheres each frame, and
  // a new shape is two allocations in the kit's heap); on other threads, or while the kept
  // one is in a cast, a new one. LeaseSphere and ReturnSphere pair.
  hkpSphereShape* LeaseSphere(float radius) const;
  void ReturnSphere(hkpSphereShape* sphere) const;

  hkpWorld* world_;
  InstanceList pending_;
  std::thread::id owner_;
  mutable hkpSphereShape* keptSphere_ = nullptr;
  mutable bool keptSphereLeased_ = false;
};

}  // namespace NS_ZARN
