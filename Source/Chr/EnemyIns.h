// Every character that is not a player: enemies, bosses and the non-player characters
// not built from player data. Its numbers, behaviour switches and AI come from one row
// of the NPC parameter table; it adds the AI and network-AI input sources, a body tilt
// toward the ground slope and the switch between two variants of its NPC row.
#pragma once

#include "Source/Chr/ChrIns.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// The physics set-up record the controller builds its physics character from: the capsule's
// height and radius, the mass, the static and dynamic friction.
struct EnemyPhysicsSetup {
  tl_float32 values[5] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
  tl_uint32 flags = 0;
  tl_int32 collisionKind = 2;
  tl_int32 second = 40;
};

class EnemyIns : public ChrIns {
 public:
  EnemyIns(WorldChrEntry* entry, void* building, tl_int32 handle, const tl_wchar* modelName, tl_int32 createValue,
           const MsbPartRef* partRef, tl_int32 partIndex, tl_int32 netSyncId);

  TL_DECLARE_RUNTIME_CLASS() override;
  ~EnemyIns() override;

  // ---- overridden operations (EnemyIns.cpp)
  ChrManipulator* GetAiManipulator() const override { return aiManipulator; }
  // The NPC parameter reference of the creation value (the part's NPC parameter id; a
  // negative id keeps no row).
  const NpcParamRef* GetNpcParamRef() const override { return &npcParam; }
  void ApplyNpcParamStats(bool useFirstVariant) override;
  // A vagrant enemy's variant: A takes its NPC row of 349000..349049, B the row 50 higher;
  // the row's values are applied again (an id outside the two ranges stays).
  void SetVagrantVariant(bool variantA) { ApplyNpcParamStats(variantA); }
  tl_int32 GetThinkId() const override { return thinkId; }
  // The hand and flags do not matter to an enemy.
  tl_int32 ResolveBehaviorId(tl_int32 judgeId, tl_int32 hand = -1, tl_uint32 flags = 0) const override;
  tl_int32 GetBaseMaxHp() const override;
  tl_int32 GetBaseMaxMp() const override;
  tl_int32 GetBaseMaxStamina() const override;
  // The row's resistance base i times the special-effect factor i, truncated; the stored
  // maximum without a row.
  tl_int32 GetResistLimit(tl_int32 i) const override;
  // The row's signed byte at 314 + index; 0 when not enabled or for another index.
  tl_float32 GetStatusResistRate(tl_int32 enabled, tl_int32 index) const override {
    return enabled && index >= 0 && index <= 3 ? static_cast<tl_float32>(npcParam.row.S8(314 + index, 0)) : 0.0f;
  }
  // The behaviour row's stamina cost (i32 at byte 20); 0 without a row.
  tl_float32 GetBehaviorStaminaCost(tl_int32 behaviorId) const override;
  // Slot 60: the stamina recovery base, NPC u16 at 242 (1 without a row). The special
  // effects' additive part is not added: no row column is named for it.
  tl_float32 Query60() const override { return npcParam.row ? npcParam.row.U16(242, 0) : 1.0f; }
  tl_float32 Query58() const override { return static_cast<tl_float32>(npcParam.row.U8(286, 0) * 0.01); }
  tl_int32 Query59() const override { return npcParam.row.U8(287, 0); }
  tl_int32 Query65() const override { return npcParam.row.S8(312, 0); }
  bool Query66() const override { return npcParam.row.U8(313, 0) != 0; }
  tl_int32 Query67() const override { return npcParam.row.S16(272, 0); }
  tl_int32 Query72() const override { return npcParam.row.U16(258, 0); }
  tl_float32 Query73() const override;
  tl_float32 GetType64Value(const AttackSource&) const override { return npcParam.row.U8(318, 0); }
  tl_float32 Query76() const override { return npcParam.row.U8(319, 0); }
  tl_float32 Query84(tl_int32 index, tl_int32 force) const override;
  // (NPC float 232 + 1.0) x the base super-armour recovery time.
  tl_float32 GetSuperArmorRecoverTime() const override;
  // The NPC row's body materials (bytes 306, 307), the equipment effects brought in line
  // with the row, then the core's update.
  void Update(tl_float32 dt) override;
  // Slot 12: the enemy's own equipment effect controller over the NPC row's eight effect
  // ids, the ladder's lower warp offset 5, then the core's Init (whose controller holds
  // the row's single effect).
  void Init() override;
  tl_float32 GetSuperArmorMax() const override { return npcParam.row.S16(280, 0); }
  tl_float32 Query89() const override { return npcParam.row.S16(280, 0); }
  bool Query124() const override { return (npcParam.row.U8(325, 0) & 0x04) == 0; }
  bool Query151() const override;
  void Hook159(tl_int32 value) override { asyncFlag = static_cast<tl_uint8>(value != 0); }
  bool Query160() const override { return asyncFlag != 0; }
  bool Query162() const override;
  tl_int32 GetVowType() const override { return npcParam.row.U8(329, 0) & 7; }
  void Hook186(tl_int32) override {}
  void Hook196(tl_int32 value) override { scriptWord = value; }
  tl_int32 Query197() const override { return scriptWord; }
  // Slot 198: min(damage, cap); a positive amount lowers HP unless the event NoDamage bit
  // or invulnerability holds, a zero or negative one always applies.
  void Hook198(ChrIns* attacker, tl_int32 damage, tl_int32 cap, tl_int32 a, tl_int32 b) override;
  void ApplyDamage(ChrIns* attacker, tl_int32 damage, tl_int32 cap, tl_int32 a, tl_int32 b) {
    Hook198(attacker, damage, cap, a, b);
  }

  // ---- construction steps and the values the NPC row gives
  // The steps after the character core: the row (row 0 when the id has none), think id,
  // the resource overrides (whole model s16 at 270, textures s16 at 282; the model s16 at
  // 268 for a multiplay client's row with byte 325 bit 7), CHR_TYPE and team, the physics set-up, the stats and resistances, the draw groups.
  void ConstructFromNpcParam(tl_int32 npcId);
  // The stats (MaxHP, MaxMP, MaxStamina and their values) and resistances of the row.
  void ApplyNpcStatValues();
  // CHR_TYPE of NPC byte 302: 1 gives 7, 2 gives 9, anything else 5.
  static tl_int32 ChrTypeFromNpcByte(tl_uint8 value);
  // The physics set-up record of the row; sets `stateFlags` bit 5 for movement kinds
  // 5..8 (and reports the action controller's kind bit 10 for kinds 6..8).
  EnemyPhysicsSetup BuildPhysicsSetup(bool* actionKindBit10);
  // The resistance maxima and values (poison, toxic, bleed, curse) from the row.
  void ApplyNpcResistances();
  // The special-effect factor of resistance i: the product over the active effects of
  // their row factor, cycle-scaled rows times the cycle multiplier (1.0 at counter 0).
  tl_float32 GetResistFactor(tl_int32 index) const;

  NpcParamRef npcParam;
  ChrManipulator* aiManipulator = nullptr;
  ChrManipulator* netAiManipulator = nullptr;
  tl_int32 thinkId = -1;
  tl_float32 tiltAngle = 0.0f;
  tl_uint8 asyncFlag = 0;
  tl_int32 scriptWord = -1;
  EnemyPhysicsSetup physicsSetup;
  tl_uint8 actionKindBit10 = 0;  // handed to the action controller's kind word
  NPCSpEffectEquipCtrl* equipCtrl = nullptr;  // owned; made by Init
  // Construction: movement kinds 6-8 set bit 10 of the action controller's kind word.
  void ApplyActionKindBit();
  // Update step 1 (movement kinds 7 and 8): while the kind word's bit 10 is set the
  // physics character does not follow the ground and `stateFlags` bit 5 is set;
  // otherwise it follows and the bit is clear.
  void UpdateGroundFollow();

  // ---- input sources, controller and the world (EnemyInsWorld.cpp)
  // The construction's last steps: the placement of the part, the AI and network-AI
  // input sources (the AI one active), the controller of part kinds 2 and 7 and its
  // physics character from the set-up record.
  void CreateInputSourcesAndController();
  // An `EnemyCtrl` for part kinds 2 and 7 driven by the active input source; none else.
  void CreateController();
  // The AI input source when forced, when this machine drives the character's sync id
  // or while the asynchronous flag is set; the network-AI one otherwise. A change
  // re-initialises the chosen source at the physics character's place.
  void SelectManipulator(bool force);
  void PreUpdate(tl_float32 dt) override;
  void ResetPresence() override { LeaveWorld(); }
  void EnterWorld() override;
  // Slot 26: the enemies' own proxy listener.
  ChrInsProxyListener* CreateProxyListener() override;
  // Slot 207: nothing without a parent node; slot 208: the core's details and the
  // asynchronous switch "非同期キャラか[%s]" (EnemyInsDebug.cpp).
  void BuildDebugMenuRoot(DbgMenuItemNode* parent) override;
  void BuildDebugMenuDetails() override;
  void LeaveWorld() override;
  // Frees both input sources (the controller's reference first).
  void ReleaseInputSources();

  // ---- the body tilt and the post-step (EnemyInsTilt.cpp)
  // Slot 20: the tilt toward the ground slope (while slot 162 holds), the core's
  // post-step, then model 6041's placement above -68.4.
  void PostUpdate(tl_float32 dt) override;
  void UpdateTilt(tl_float32 dt);
  // The target tilt of a ground normal against the body's forward axis: the angle between
  // the normal and the up axis, positive when the normal leans toward the forward axis.
  static tl_float32 TiltTarget(const tl_float32 normal[3], const tl_float32 forward[3]);

  // Slot 35: the AI input source's battle state (false without one).
  bool Query35() const override;

  // ---- attacks and guards (EnemyInsAttack.cpp): the attack row of the attack being
  // built (AtkParam_Npc, or the source's table), the behaviour rows of the NPC table,
  // and the NPC row through the game rules.
  // Slot 4: `out` (an AtkParamRef) becomes the AtkParam_Npc row the behaviour names.
  bool GetBehaviorAttackParam(tl_int32 behaviorId, void* out) override;
  // Slot 53: the row's alternative: values n = multiplier x attack number n + addend (in
  // double), the fifth the attack number 8; nothing without an attack row.
  void GetAttackValues(const AttackSource& source, tl_float32 (&values)[4], tl_float32& fifth) const override;
  // Slots 54, 55, 70: the attack row's u16 at 94, at 88 times the special-effect deflect
  // product, at 90 (0 without a row).
  void GetAttackNumber7(const AttackSource& source, tl_float32& out) const override;
  tl_float32 GetAttackNumber4(const AttackSource& source) const override;
  tl_int32 GetAttackNumber5(const AttackSource& source) const override;
  // Slot 57: the NPC attack cost (NPC byte 289 in place of the weapon's value).
  tl_float32 GetAttackCost(tl_int32 behaviorId, tl_float32 base, tl_float32 rate) const override;
  // Slot 62: the NPC row's defences with the special effects' rates and addends.
  void GetDefence(tl_float32 (&out)[4], tl_int32 kind) const override;
  // Slot 64: the NPC guard's pass-through shares, only when enabled.
  void GetGuardDamageRates(tl_int32 behaviorId, tl_float32 (&out)[4], tl_int32 kind, tl_float32 rate,
                           bool enabled) const override;
  // Slot 71: the u16 at 92 of the AtkParam_Npc row the behaviour names; 0 when absent.
  tl_int32 Query71(tl_int32 behaviorId) const override;
  // Slot 82: 1.0 for a source without weapon ids; else (attack row s8 at 116 + 100) x 0.01.
  tl_float32 GetAttackFactor5(const AttackSource& source) const override;
  // Slot 85: NPC bytes 308 and 309.
  void Hook85(tl_int32& a, tl_int32& b) const override;
  // Slot 112: the behaviour row exists, MP covers its cost (i32 at 24), and not both the
  // list's state-24 block and row byte 28 of 3.
  bool Query112(tl_int32 behaviorId, tl_int32 magicId) const override;
  // Slot 126: no equipment effect controller, or it does not claim the effect.
  bool Query126(tl_int32 effectId) const override;
  // Slots 143, 144: false for an attack of category 29 or without its attack row; else
  // whether the row's flag byte 126 has bit 4 clear.
  bool OnMapHit(FieldInsBase* part, const AttackInfo& record, const ChrFieldContact& contact,
                bool attribute16) override;
  bool OnObjectHit(FieldInsBase* object, const AttackInfo& record, const ChrFieldContact& contact,
                   bool allowed) override;
  bool ReactsToFieldHit(const AttackInfo& record) const;

  // ---- the body model (EnemyInsModel.cpp)
  // The draw flags of the map part's common block and NPC byte 300.
  void MakeModelFlags(tl_uint8 out[4]) const;
  // Enter-world steps 2-5: with the resources ready, the body model of the enemy data
  // with the draw flags; the draw groups, the display mask (slot 148's words while
  // `stateFlags2` bit 1 is set, else 0 and NPC u16 326) and the controller's transform
  // go to it; with the enemy data's rigid-body link its physics parts are bound (NPC
  // byte 325 bit 1).
  void CreateModel(bool resourcesReady);
  // The draw registration withdrawn, the body model released, the AI input source told.
  void ReleaseModel();
  // Slot 148: the two words of the display mask; in force at once while there is a
  // model and `stateFlags2` bit 1 is set.
  void Hook148(tl_int32 a, tl_int32 b) override;
  tl_uint32 displayMask[2] = {0, 0};
};

}  // namespace NS_ZARN
