// What the rule library needs of subsystems above it, as narrow links: the character
// that owns a special-effect list and makes attacks (and the characters by handle), the
// game data (clear count, world-tendency data and equipment weight),
// the drop-table simulator of the GameRule page and the damage manager's ownerless
// attacks. Each process-wide link is absent until its subsystem sets it; absent links
// answer as a first play-through without tendency data, no simulator and no attacks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class SpecialEffect;
class DbgMenuItemNode;
class PlayerGameData;

// The equipment of a character or of a player's game data, as the effect controllers,
// the usability rules and the menu statistics read it (the equipment assembly).
class RuleEquipAssembly {
 public:
  virtual ~RuleEquipAssembly() {}
  // A pseudo slot (-1..-6) to a concrete equipment slot; -2 and -1 give the slots of
  // the two weapons currently held.
  virtual tl_int32 ResolveEquipSlot(tl_int32 pseudoSlot) const = 0;
  // The equipment id in a concrete slot (-1: none).
  virtual tl_int32 GetEquipId(tl_int32 slot) const = 0;
  // The protector id of a protector slot 0..4 (-1: none).
  virtual tl_int32 GetProtectorId(tl_int32 /*slot*/) const { return -1; }
  // The four armour pieces (0 the first); 900000, 901000, 902000 and 903000 stand for
  // wearing none.
  virtual tl_int32 GetArmourId(tl_int32 /*index*/) const { return -1; }
  // The ammunition slots 0..3.
  virtual tl_int32 GetAmmunitionId(tl_int32 /*slot*/) const { return -1; }
  // The two accessory slots.
  virtual tl_int32 GetAccessoryId(tl_int32 /*slot*/) const { return -1; }
  // Entry 1 of the arm style.
  virtual tl_int32 GetArmStyle() const { return 0; }
};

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
  // Default: 0 (unlocked): only the category-1001 remap reads it, and the running game
  // never calls that remap.
  virtual tl_uint8 GetOverrideLock() const { return 0; }
  // The owner's list (null: no effects).
  virtual SpecialEffect* GetSpecialEffect() const = 0;
  // Applies an effect to this owner (effect id, source, option, value A, value B, scale,
  // quiet); false when refused.
  virtual bool ApplySpecialEffect(tl_int32 effectId, SpecialEffectOwner* source, tl_int32 option, tl_float32 valueA,
                                  tl_float32 valueB, tl_float32 scale, bool quiet) = 0;

  // ---- what the attack and damage rules ask of the character
  // The equipment slot of the attack being made.
  // Default: slot 0: only the general attack context's builder reads it, which the running
  // game never calls (a player's attack values build their context from the attack record).
  virtual tl_int32 GetCurrentAttackSlot() const { return 0; }
  // Which behaviour table its behaviour ids name: 0 "BehaviorParam", 1 "BehaviorParam_PC".
  virtual tl_int32 GetBehaviorKind() const { return 0; }
  // Which attack table its attack ids name: 0 "AtkParam_Npc", 1 "AtkParam_Pc".
  virtual tl_int32 GetAttackTableKind() const { return 0; }
  // The weapon id held in an equipment slot (-1: none).
  virtual tl_int32 GetWeaponIdInSlot(tl_int32 /*slot*/) const { return -1; }
  // How the weapon is held; 2 and 3 are two-handed.
  virtual tl_int32 GetHoldingState() const { return 0; }
  // The player's game data; null for characters without it.
  virtual PlayerGameData* GetPlayerGameData() const { return nullptr; }

  // ---- what the usability rules and the effect controllers ask of the character
  // The equipment assembly; null without one.
  virtual const RuleEquipAssembly* GetEquipAssembly() const { return nullptr; }
  // The character kind that the goods and magic kind masks test.
  // Default: 0, the player's kind: which kinds exist is the characters' to say, and no
  // character rule names another.
  virtual tl_int32 GetChrKind() const { return 0; }
  // The spell variant (bit k of a spell's category bits allows variant k).
  virtual tl_int32 GetVariant() const { return 0; }
  // Humanity: the game data's by default (0 without it).
  virtual tl_int32 GetHumanity() const;
  // The no-item state (bit 4 of the state flags).
  // Default: off: no character rule lays out the state byte or writes its bit 4.
  virtual bool IsInNoItemState() const { return false; }
  // The online state flag (bit 5 of the state flags).
  // Default: on, a decision: no character rule lays out the state byte or writes its bit
  // 5, and on lets the online goods work as their rows say (as the online switches do).
  virtual bool HasOnlineFlag() const { return true; }
  // The current spell selection; negative for none.
  // Default: 0, a selection: the caller's own flow has chosen the spell it asks about.
  virtual tl_int32 GetSpellSelectionIndex() const { return 0; }
  // Whether no equipment effect controller of the character still claims the effect
  // (a plain character: always).
  virtual bool IsEffectUnclaimed(tl_int32 /*effectId*/) const { return true; }
  // The character's own answer to an attack-value query, named by the attack row offset
  // it stands for (88, 90, 94, 96, and 80, 82, 84, 86 for the scaled bases); false
  // leaves the answer to the attack row.
  // Default: the attack row answers: only the general attack-value queries ask, which the
  // running game never calls.
  virtual bool OverrideAttackValue(tl_int32 /*offset*/, tl_int32 /*atkId*/, tl_int32 /*atkKind*/,
                                   tl_float32& /*value*/) const {
    return false;
  }
  // One of the character's six attack rates (0..5).
  // Default: 1: only the general attack-value queries ask, which the running game never
  // calls (a player's attack rate comes from its own attack source).
  virtual tl_float32 GetAttackRate(tl_int32 /*which*/) const { return 1.0f; }
  // The value the hit-effect rate compares: the character's value for the key, or its
  // default value.
  // Default: 0: only the hit-effect rate rule asks, which the running game never calls.
  virtual tl_int32 GetHitEffectValue(bool /*useKey*/, tl_int32 /*key*/) const { return 0; }
  // The character's own hit-effect rate.
  // Default: 1: only the hit-effect rate rule asks, which the running game never calls.
  virtual tl_float32 GetHitEffectRate() const { return 1.0f; }
};

// The characters by field-instance handle (the world character manager implements it), so
// that a bullet's attack reaches its shooter.
class RuleCharacterLink {
 public:
  virtual ~RuleCharacterLink() {}
  // Null when no character has the handle.
  virtual SpecialEffectOwner* FindCharacter(tl_int32 handle) = 0;
};
// Null: no character is found by handle.
RuleCharacterLink* GetRuleCharacterLink();
void SetRuleCharacterLink(RuleCharacterLink* link);

// The world around a character as the usability rules and the special-effect debug
// page ask it: the world character manager's switches and focus character, the talk
// state, the session and online-area state, the game manager's switches and the goods
// use areas. Absent, every switch reads off, nothing is multiplayer, no talk runs and
// there is no focus character.
class RuleWorldLink {
 public:
  virtual ~RuleWorldLink() {}
  // Two or more session members, or the online-area record says so.
  virtual bool IsMultiplayState() { return false; }
  // The game manager's online-item switch and its host switch.
  virtual bool IsOnlineItemSwitchOn() { return false; }
  // Default: no rule: no one writes the host switch; off (goods 103 then asks for the client role).
  virtual bool IsHostSwitchOn() { return false; }
  virtual bool IsMultiplayHost() { return false; }
  virtual bool IsMultiplayClient() { return false; }
  // The world character manager's online switch, its second switch and its
  // online-item permission.
  virtual bool IsWorldOnlineSwitchOn() { return false; }
  // Off without the program's world link (which answers on: no one writes them).
  virtual bool IsWorldSecondSwitchOn() { return false; }
  // Off without the program's world link (which answers on: no one writes it).
  virtual bool IsOnlineItemPermitted() { return false; }
  // A talk is running; the talk menu timer runs.
  virtual bool IsTalkRunning() { return false; }
  virtual bool IsTalkMenuTimerRunning() { return false; }
  // Goods 115 and 116: the local player stands in an allowed area.
  // Default: allowed, a decision: no rule names the allowed areas of a block, and allowed
  // lets goods 115 and 116 work as their rows say.
  virtual bool IsInGoodsUseArea(tl_int32 /*goodsId*/) { return true; }
  // The character selected on the world character debug page, else the local player.
  virtual SpecialEffectOwner* GetFocusChr() { return nullptr; }
};
// The link in force (an all-off link while none is set); null resets.
RuleWorldLink& GetRuleWorldLink();
void SetRuleWorldLink(RuleWorldLink* link);

// One record of the HUD's status-icon table.
struct StatusIconRecord {
  tl_int32 iconId = -1;
  tl_int32 age = 0;
  tl_int32 word = 0;
};
// The HUD's status-icon table as the special-effect list fills it.
class RuleStatusIconTable {
 public:
  virtual ~RuleStatusIconTable() {}
  virtual void Add(const StatusIconRecord& record) = 0;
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
  // The total weight of the equipped weapons and protectors of a player's game data
  // (its equipment block's; 0 without game data).
  virtual tl_float32 GetEquipWeight(const PlayerGameData* data);
  // The equipment of a player's game data; null without it.
  virtual const RuleEquipAssembly* GetEquipAssembly(const PlayerGameData* /*data*/) { return nullptr; }
  // Whether the equipped-magic record lets the spell be cast count more times: true
  // without a record and for an unlimited entry (the equipment block's attuned magic).
  virtual bool EquippedMagicHasUses(const PlayerGameData* data, tl_int32 magicId, tl_int32 count);
};
// The link in force (an absent-data link while none is set); null resets.
RuleGameDataLink& GetRuleGameDataLink();
void SetRuleGameDataLink(RuleGameDataLink* link);

// The drop-table simulator of the GameRule page as this module sees it, made through the
// link (the item-lot simulation page itself, ItemLotSim, lives above this module).
class ItemLotSimPage {
 public:
  virtual ~ItemLotSimPage() {}
  // Adds its debug items under the node.
  virtual void AddPage(DbgMenuItemNode* node) = 0;
};
class ItemLotSimLink {
 public:
  virtual ~ItemLotSimLink() {}
  virtual ItemLotSimPage* Create() = 0;
  virtual void Destroy(ItemLotSimPage* sim) = 0;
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
