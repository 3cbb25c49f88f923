// The game's collision filter and broad-phase border.
//
// Filter info word: layer in bits 0-5 (row or column of the 64 x 64 layer table),
// group in bits 6-7 (equal non-zero groups never meet), sub-part id in bits 24-29 (equal
// non-zero ids of one owner never meet), bit 30 own-owner-only (never meets another
// owner's objects). The owner of a body or phantom is the owner of the physics instance
// its user data leads to.
//
// The layer table is built once, at construction, from "Game.DeadRagdollKickType".
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkpWorld.h"

namespace NS_ZARN {

class ZarnCollisionFilter : public hkpCollisionFilter {
 public:
  static constexpr tl_uint32 kOwnOwnerOnly = 0x40000000;

  ZarnCollisionFilter();

  virtual void BuildLayerTable();
  void EnableLayerPair(tl_uint32 a, tl_uint32 b);
  bool IsLayerPairEnabled(tl_uint32 a, tl_uint32 b) const;
  static bool SubIdsAllowPair(tl_uint32 a, tl_uint32 b);
  static bool GroupsAllowPair(tl_uint32 a, tl_uint32 b);

  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const override;
  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpShapeContainer& bContainer,
                            hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpShapeContainer& aContainer, hkpShapeKey aKey,
                            const hkpShapeContainer& bContainer, hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpShapeContainer& bContainer,
                            hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const override;

 private:
  tl_uint64 layers_[64];
};

// Leaves entities that cross the broad-phase box where they are: they stay in the
// world and keep simulating. Construction installs it in the world.
class ZarnBroadPhaseBorder : public hkpBroadPhaseBorder {
 public:
  explicit ZarnBroadPhaseBorder(hkpWorld* world);
  void maxPositionExceededCallback(hkpEntity* body) override;
};

}  // namespace NS_ZARN
