// What the rule library needs of subsystems above it, as narrow links: the character
// that owns a special-effect list, the game data (clear count and world-tendency data),
// the drop-table simulator of the GameRule page and the damage manager's ownerless
// attacks. Each process-wide link is absent until its subsystem sets it; absent links
// answer as a first play-through without tendency data, no simulator and no attacks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class SpecialEffect;
class DbgMenuItemNode;

// The character side of a special-effect list (the character instance implements it).
class SpecialEffectOwner {
 public:
  virtual ~SpecialEffectOwner() {}
  // The field-instance handle.
  virtual tl_int32 GetHandle() const = 0;
  // 0..15: which bit of an effect's applicability mask this owner tests.
  virtual tl_int32 GetEffectTargetIndex() const = 0;
  // CHR_TYPE.
  virtual tl_int32 GetChrType() const = 0;
  // The team type as stored (0..18), without the state-132 override.
  virtual tl_int32 GetRawTeamType() const = 0;
  virtual bool IsPlayer() const = 0;
  // The player-id test (player numbers in the reserved range); false for non-players.
  virtual bool IsPlayerIdInReservedRange() const = 0;
  // The override-lock byte read by the category-1001 remap.
  virtual tl_uint8 GetOverrideLock() const { return 0; }
  // The owner's list (null: no effects).
  virtual SpecialEffect* GetSpecialEffect() const = 0;
  // Applies an effect to this owner (effect id, source, option, value A, value B, scale,
  // quiet); false when refused.
  virtual bool ApplySpecialEffect(tl_int32 effectId, SpecialEffectOwner* source, tl_int32 option, tl_float32 valueA,
                                  tl_float32 valueB, tl_float32 scale, bool quiet) = 0;
};

// The world-tendency data of the game data (two global and two local values per area).
struct QwcData;

class RuleGameDataLink {
 public:
  virtual ~RuleGameDataLink() {}
  virtual tl_int32 GetClearCount() { return 0; }
  // Null without world-tendency data.
  virtual const QwcData* GetQwcData() { return nullptr; }
  virtual bool IsInsideParamArea(const QwcData*, tl_int32 /*areaRowId*/, tl_int32 /*mapId*/) { return false; }
  virtual tl_int32 GetCurrentBlockMapId() { return -1; }
};
// The link in force (an absent-data link while none is set); null resets.
RuleGameDataLink& GetRuleGameDataLink();
void SetRuleGameDataLink(RuleGameDataLink* link);

// The drop-table simulator of the GameRule page.
class ItemLotSim {
 public:
  virtual ~ItemLotSim() {}
  // Adds its debug items under the node.
  virtual void AddPage(DbgMenuItemNode* node) = 0;
};
class ItemLotSimLink {
 public:
  virtual ~ItemLotSimLink() {}
  virtual ItemLotSim* Create() = 0;
  virtual void Destroy(ItemLotSim* sim) = 0;
};
// Null: no simulator is made.
ItemLotSimLink* GetItemLotSimLink();
void SetItemLotSimLink(ItemLotSimLink* link);

// The damage manager's attacks without an attacker.
class RuleDamageLink {
 public:
  virtual ~RuleDamageLink() {}
  // (behaviour id, target, offset x, y, z)
  virtual void ApplyOwnerlessAttack(tl_int32 behaviorId, SpecialEffectOwner* target, tl_float32 x, tl_float32 y,
                                    tl_float32 z) = 0;
};
// Null: effect attacks start nothing.
RuleDamageLink* GetRuleDamageLink();
void SetRuleDamageLink(RuleDamageLink* link);

}  // namespace NS_ZARN
