// The bonfire condition: a per-frame controller bound to one bonfire object by
// "OnBonfireEvent". It never fires its event. Each frame it plays the rest effects that
// other players' rests queued, carries out the latched bonfire requests of the scripts
// (first level-up, level-up, regeneration, respawn), keeps the looping flame effect in
// step with the bonfire's level and its blocked states, marks the players standing within
// its reach and publishes the bonfire's usable flag and level to the bonfire database.
//
// The bonfire database and the session come through EventOnlineLinks, the world (the
// object, the players, the effects, the reach parameters) through EventConditionLinks.
// Main thread only.
#pragma once

#include <list>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Math/MathTypes.h"
#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionBonfire : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kEventMode = 66;
  static constexpr tl_int32 kFlameBase = 90000;
  static constexpr tl_int32 kFlameBlocked = 90005;
  static constexpr tl_int32 kLevelEffect = 90006;
  static constexpr tl_int32 kLevelChangeEffect = 90007;
  static constexpr tl_int32 kRestEffect = 90008;
  static constexpr tl_int32 kRestQueuedEffect = 90009;
  static constexpr tl_int32 kRespawnEffects[2] = {90010, 90011};
  static constexpr tl_int32 kObjectDummy = 100;
  static constexpr tl_int32 kPlayerDummy = 203;
  static constexpr tl_int32 kLocalPlayer = 10000;
  static constexpr tl_int32 kFlagBlockedRemainder = 1960;
  static constexpr tl_int32 kReturnPointOffset = 1000;
  static constexpr tl_float32 kRestDelay = 0.5f;
  static constexpr tl_float32 kRespawnDelay = 1.3333334f;

  struct RestEffectEntry {
    tl_uint32 effect = 0;  // 0: empty
    tl_float32 timer = 0.0f;
  };
  typedef std::list<RestEffectEntry, TLKR::TLStdAllocator<RestEffectEntry>> RestList;

  ZarnEventConditionBonfire(ZarnEventObserver* owner, tl_int32 eventId);
  ~ZarnEventConditionBonfire() override;

  // Binds the condition to the bonfire object and registers the bonfire with the flag.
  void Setup(tl_int32 entityId, tl_float32 radius, tl_float32 angleDegrees, tl_int32 flag);

  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  bool ForceSuccess() override { return true; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  // Clears the reach mark of this bonfire from every player and, with mark, sets it on
  // those within the squared reach of the bonfire position.
  void MarkPlayersInReach(bool objectFound, const Vec4& objectPosition, bool mark);

  tl_int32 bonfireEntityId = -1;
  tl_int32 objectHandle = -1;
  tl_int32 bonfireLevel = -1;
  tl_int32 effectState = -1;
  // The effect holders: present once made; their effect handle (0 none).
  bool hasFlameEffect = false;
  tl_uint32 flameEffect = 0;
  bool hasLevelEffect = false;
  tl_uint32 levelEffect = 0;
  tl_uint8 blockedByFlag = 0;
  tl_uint8 inMultiplay = 0;
  tl_uint8 objectMissing = 0;
  tl_uint8 occupied = 0;
  tl_int32 playerHandle = -1;
  tl_float32 reachRadius = 0.0f;
  tl_float32 facingCos = 1.0f;
  tl_float32 reachSq = 0.0f;
  tl_int32 replenishCount = 0;
  RestList restEffects;
  tl_float32 respawnTimer = 0.0f;

 private:
  bool AimingMatrix(tl_float32 rows[12]) const;
  void UpdateRestEntries(tl_float32 dt);
  void UpdateDatabaseItem();
  void SetFlameState(tl_int32 state);
};

}  // namespace NS_ZARN
