// Phantoms: collision volumes in the world's broad phase that are not simulated. An
// AABB phantom is an axis-aligned box; a shape phantom is a convex shape placed by a
// transform. They join and leave the world through the pending list like every
// physics instance; their users read what overlaps them from the kit phantom.
#pragma once

#include "Source/Havok/ZarnPhysIns.h"

class hkpPhantom;
class hkpAabbPhantom;
class hkpSimpleShapePhantom;
class hkpShape;
struct hkAabb;

namespace NS_ZARN {

class ZarnPhysPhantomIns : public ZarnPhysIns {
 public:
  ~ZarnPhysPhantomIns() override;
  void CollectWorldChanges(PhysWorldChangeSet& changes) override;
  // The base places nothing and answers 0.
  tl_int32 SetTransform(const tl_float32* matrix) override;
  // Stores the info on the kit phantom; one in a world is filtered again.
  void SetCollisionFilterInfo(tl_uint32 info) override;
  // A 4x4 matrix (the kit's columns); the base writes the identity.
  virtual void GetTransform(tl_float32* matrix) const;
  // The base writes (0, 0, 0, 1).
  virtual void GetPosition(tl_float32* position) const;

  // The world must be assigned first (SetWorld). The change is queued and applied at
  // the world's next pre-update.
  void AddToWorld();
  void RemoveFromWorld();
  // Leaves the world, cuts the kit phantom's link to the instance and hands the
  // instance to the deferred deletes (list 1). Returns 0.
  tl_int32 Release();

  hkpPhantom* GetKitPhantom() const { return kitPhantom_; }
  const ZarnPhysUserData& GetRecord() const { return phantomRecord_; }

 protected:
  ZarnPhysPhantomIns(tl_int16 ownerKind, void* owner, hkpPhantom* kitPhantom);
  void SetMembership(bool wanted);

  hkpPhantom* kitPhantom_;
  ZarnPhysUserData phantomRecord_;
};

class ZarnPhysAabbPhantomIns : public ZarnPhysPhantomIns {
 public:
  // Owner kind 2; the kit phantom over the box with filter info 0. Null when the engine
  // heap has no room.
  static ZarnPhysAabbPhantomIns* Create(const hkAabb& aabb, void* owner);

 private:
  ZarnPhysAabbPhantomIns(void* owner, hkpAabbPhantom* kitPhantom);
};

// Moves the box of an AABB phantom (the w of both corners becomes 0).
void SetAabb(const hkAabb& aabb, ZarnPhysAabbPhantomIns* phantomIns);

class ZarnPhysShapePhantomIns : public ZarnPhysPhantomIns {
 public:
  // Takes a reference on the shape; the kit phantom at the identity with filter info 0.
  static ZarnPhysShapePhantomIns* Create(hkpShape* shape, tl_int16 ownerKind, void* owner);
  ~ZarnPhysShapePhantomIns() override;
  tl_int32 SetTransform(const tl_float32* matrix) override;
  void GetTransform(tl_float32* matrix) const override;
  // The translation with w = 1; (0, 0, 0, 0) without a kit phantom.
  void GetPosition(tl_float32* position) const override;
  // Drops the kit phantom (for callers that keep the instance without one).
  void DropKitPhantom();

 private:
  ZarnPhysShapePhantomIns(hkpShape* shape, tl_int16 ownerKind, void* owner, hkpSimpleShapePhantom* kitPhantom);
  hkpShape* shape_;
};

}  // namespace NS_ZARN
