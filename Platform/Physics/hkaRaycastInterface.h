// The animation kit's ray interfaces: the foot-placement solver and the ragdoll
// penetration detector call the game's implementations instead of casting rays.
#pragma once

#include "Platform/Physics/hkBase.h"

class hkpAabbPhantom;

class hkaRaycastInterface {
 public:
  virtual ~hkaRaycastInterface() {}
  // A ray from `from` to `to`: true with the hit fraction and the world-space normal.
  virtual bool castRay(const hkVector4& from, const hkVector4& to, hkReal& hitFractionOut,
                       hkVector4& normalWorldSpaceOut) = 0;
};

class hkaRagdollRaycastInterface {
 public:
  virtual ~hkaRagdollRaycastInterface() {}
  // A ray against what the phantom overlaps: true with the hit point and normal.
  virtual bool castRay(const hkpAabbPhantom* phantom, const hkVector4& from, const hkVector4& to,
                       hkVector4& hitPointOut, hkVector4& hitNormalOut) = 0;
};
