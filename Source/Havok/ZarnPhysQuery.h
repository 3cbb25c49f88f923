// Reading a hit: the material number and face normal of a hit mesh triangle, the
// interpolated per-vertex byte of the game's extended mesh, and the ray collectors of
// the world queries.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkaRaycastInterface.h"
#include "Platform/Physics/hkpWorld.h"

namespace NS_ZARN {

class ZarnPhysIns;

// The world object owning the collidable when it is an entity's or a phantom's, else null.
hkpWorldObject* GetCollidableWorldObject(const hkpCollidable* collidable);
// That object's physics instance (through its user data record), or null.
ZarnPhysIns* GetCollidableInstance(const hkpCollidable* collidable);

// Whether the body's shape is the kit's bounding-volume tree over a mesh (kind 10).
bool IsMeshTreeShape(const hkpCdBody* body);

// The material number of the hit triangle of the root body's mesh; with a point and an
// output, the game's extended mesh also interpolates the triangle's vertex bytes into
// the output (left alone when a byte is missing). False, material untouched, for shapes
// without materials.
bool GetHitMaterial(const hkpCdBody* root, hkpShapeKey key, tl_uint32* material, const hkVector4* point = nullptr,
                    float* value = nullptr);

// The face normal of the hit triangle (TriangleFaceNormal); false for other shapes.
bool GetHitTriangleNormal(const hkpCdBody* root, hkpShapeKey key, hkVector4* normal);

// E2 x E1 of the normalised edges E1 = P1 - P0 and E2 = P2 - P1, not normalised again,
// w = 0; false (normal untouched) for a triangle with an edge of zero length.
bool TriangleFaceNormal(const hkVector4* corners, hkVector4* normal);

// The corners' bytes (0-255) interpolated at the point in the x-z plane, 0..1; -1 for
// degenerate input (the point on P0, a triangle without area, an empty edge P1-P2).
float InterpolateTriangleValue(const hkVector4* corners, const hkUint8* bytes, const hkVector4& point);

// The key a sweep hit reports: the hit leaf's; for a leaf without one (-1), its
// parent's; 0 when that is -1 too or there is no parent.
hkpShapeKey SweepHitKey(const hkpCdBody& leaf);

// Any hit stops the ray.
class HvkSomethingRayHitCollector : public hkpRayHitCollector {
 public:
  void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) override;
  bool hit = false;
};

// Any hit stops the ray but for hits on materials 200-299 and 500-599, which the lock-on
// sight passes through.
class HvkSomethingRayHitCollectorForLock : public HvkSomethingRayHitCollector {
 public:
  void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) override;
};

// The nearest contact of a sweep, skipping the query's own shape and contacts on
// materials of hundreds 2 and 5.
class HvkNearestCollideCdPointCollectorForCam : public hkpCdPointCollector {
 public:
  static constexpr float kFar = 3.40282e38f;
  explicit HvkNearestCollideCdPointCollectorForCam(const hkpShape* ownShape_ = nullptr) : ownShape(ownShape_) {}
  void addCdPoint(const hkpCdPoint& event) override;
  void reset() override;
  const hkpShape* ownShape;
  bool hit = false;
  hkpContactPoint nearestPoint{hkVector4(), hkVector4(0, 0, 0, kFar)};
};

// Foot placement's rays into the physics manager's world.
class ZarnFootIkRaycastInterface : public hkReferencedObject, public hkaRaycastInterface {
 public:
  bool castRay(const hkVector4& from, const hkVector4& to, hkReal& hitFractionOut,
               hkVector4& normalWorldSpaceOut) override;
  tl_uint32 collisionFilterInfo = 0;
  float hitHeightLimit = 3.4028235e38f;
};

// A ragdoll's rays against what its box phantom overlaps.
class ZarnPenetrationRagdollRaycast : public hkReferencedObject, public hkaRagdollRaycastInterface {
 public:
  bool castRay(const hkpAabbPhantom* phantom, const hkVector4& from, const hkVector4& to, hkVector4& hitPointOut,
               hkVector4& hitNormalOut) override;
};

// Whether a material number is one a sight passes through (hundreds 2 and 5).
bool IsSeeThroughMaterial(tl_uint32 material);

}  // namespace NS_ZARN
