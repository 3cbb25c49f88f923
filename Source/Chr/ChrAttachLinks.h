// What the character attach slots ask of the model layer and the action-point manager,
// which come later: the world transforms of a character's dummy polygons, the dummy
// polygons of a player's equipment part models, the character's burn variant and the
// action-point records. The default answers are those of a character without a model
// (no dummy polygons) and of a world without an action-point manager (no records).
#pragma once

#include "Source/Chr/ActPnt.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Field/AttachFx.h"

namespace NS_ZARN {

struct SpecialEffectEntry;

// A dummy polygon of a model: its world matrix, reference id and the float it carries.
struct ChrDmyPoly {
  AttachMatrix world;
  tl_int16 refId = -1;
  tl_float32 value = 0.0f;
};

class ChrAttachLinks {
 public:
  virtual ~ChrAttachLinks() {}
  // The model's dummy polygons with reference ids lo..hi in the model's order: the number
  // there are; at most `max` are written. 0 without a model.
  virtual tl_int32 CollectDmyPolys(const ChrIns& chr, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) {
    (void)chr, (void)lo, (void)hi, (void)out, (void)max;
    return 0;
  }
  // The world transform of the first dummy polygon `id` of the character's model; false
  // without a model or without that dummy polygon.
  virtual bool GetDummyPolyTransform(const ChrIns& chr, tl_int32 id, AttachMatrix& out);
  // The transform of dummy polygon `id` on equipment part model `part` of the player.
  virtual bool GetPartDummyPolyTransform(const ChrIns& player, tl_int32 part, tl_int32 id, AttachMatrix& out) {
    (void)player, (void)part, (void)id, (void)out;
    return false;
  }
  // Byte 12 of the floor material's hit-material parameter row (0 without a row).
  virtual tl_uint8 GetHitMtrlByte12(tl_uint32 floorMaterial);
  // The world matrices of dummy polygons `refId` on equipment part model `part` of the
  // player's assembled model: the number there are; at most `max` written.
  virtual tl_int32 CollectPartDmyPolys(const ChrIns& player, tl_int32 part, tl_int32 refId, AttachMatrix* out,
                                       tl_int32 max) {
    (void)player, (void)part, (void)refId, (void)out, (void)max;
    return 0;
  }
  // The enchant look of equipment part model `part` (look number, strength 0..1, look
  // flag); the assembled model is flagged as changed.
  // Default: no look change: the model layer lays out no enchant look (look number, strength) of a part
  // model.
  virtual void SetPartEnchantLook(ChrIns& player, tl_int32 part, tl_int32 look, tl_float32 intensity, bool flag) {
    (void)player, (void)part, (void)look, (void)intensity, (void)flag;
  }
  // The transform of rigid body `index` of the character's physics predicted for the end
  // of the frame; false without a physics system.
  // Default: no predicted body transform: the physics layer gives no end-of-frame prediction of a character's
  // rigid bodies.
  virtual bool GetRigidBodyPosRot(const ChrIns& chr, tl_int32 index, tl_float32 dt, AttachMatrix& out) {
    (void)chr, (void)index, (void)dt, (void)out;
    return false;
  }
  // The visual of a special-effect entry: its row's visual id (-1 without) and the
  // 48-byte row of the visual table (null when the row has no visual).
  // The base: the special-effect row's byte 342; the SpEffectVfxParam row of that id
  // when bit 3 of the row's byte 350 is set.
  virtual void GetEffectVisual(const SpecialEffectEntry& entry, tl_int32& visualId, const tl_uint8*& visualRow);
  // The NPC row's variant flag (0 without a row); the packed map id of the floor part
  // the character stands on; the local player's hostility to the character; the
  // global full-camouflage distance.
  // The bases read the NPC row's byte 320 and the floor part (ChrWorldLinks) the
  // character stands on.
  virtual tl_int32 GetNpcVariantFlag(const ChrIns& chr);
  virtual tl_uint32 GetFloorMapId(const ChrIns& chr);
  // The base asks the damage rules' team relation of the world's local player.
  virtual bool IsHostileToLocalPlayer(const ChrIns& chr);
  // Default: 0: no rule gives the global full-camouflage value.
  virtual tl_float32 GetFullCamouflageValue() { return 0.0f; }
  // The action controller's dead flag, its casting bit (bit 26) and the casting
  // catalyst's own test through the equipment.
  // The bases read the manager entry's action-flag block (bit 0 of its flag byte, bit
  // 26 of its first flag word).
  virtual bool IsActionDead(const ChrIns& chr);
  virtual bool IsCasting(const ChrIns& chr);
  // Default: false: the casting catalyst's own test is not given by any rule.
  virtual bool CatalystTest(const ChrIns& chr) {
    (void)chr;
    return false;
  }
  // The weapon of one hand (left: true) as the hold state counts it: bit 0 of its
  // weapon row's byte 257 (flag A) and bit 4 of byte 258 (flag B); false without one.
  // The base reads the player's assembly (left: arm styles 1 and 3, right: 1 and 2) and
  // the weapon's EquipParamWeapon row.
  virtual bool GetHandWeaponFlags(const ChrIns& player, bool left, bool& flagA, bool& flagB);
  // The byte the character's burn-variant query answers (query 66).
  virtual tl_uint8 GetBurnVariant(const ChrIns& chr);
  // Action points: a record for the character's handle (null when none is free); a
  // record handed back; the seconds a point stays valid after its character stops
  // qualifying.
  // The bases ask the action-point manager when one is installed (WorldChrSubMans.h).
  virtual ActPnt* AllocActPnt(tl_int32 chrHandle);
  virtual void ReleaseActPnt(ActPnt* point);
  virtual tl_float32 GetActPntLifeTime();
  // Whether the character is out of play for its action points (the entry's inactive
  // test), and the flag word of its current action state.
  virtual bool IsInactive(const ChrIns& chr);
  // Default: 0: the action state's flag word is not laid out for the action points.
  virtual tl_uint32 GetActionStateFlags(const ChrIns& chr) {
    (void)chr;
    return 0;
  }
  // A byte of the character's NPC parameter row; false without a row.
  virtual bool GetNpcParamByte(const ChrIns& chr, tl_int32 offset, tl_uint8& out);
  // ---- online, special effects, magic, lights (their layers come later)
  // Posts a coliseum entrant record.
  virtual void PostColiseumEntrant(const tl_float32 position[3], tl_uint32 mapId, tl_float32 yaw) {
    (void)position, (void)mapId, (void)yaw;
  }
  // A rescue summon sign sent by `sender` at a fixed place; signs of one id withdrawn.
  // The bases: the player's summon-sign send step, and the signs of the id removed
  // through the player links.
  virtual void SendSummonSignAt(ChrIns& sender, tl_int32 signKind, tl_uint32 mapId, const tl_float32 position[3],
                                tl_float32 angle, tl_int32 pointId);
  virtual void RemoveSign(tl_int32 signId);
  // The game's Mersenne twister (0 without a game manager).
  virtual tl_uint32 NextRandom();
  // Whether the character has an active special-effect state of `kind`; cancelling one.
  // The bases ask the character's special-effect list and its magic operation.
  virtual bool HasActiveState(const ChrIns& chr, tl_int32 kind);
  virtual void CancelStateKind(ChrIns& chr, tl_int32 kind);
  virtual void CastMagic(ChrIns& chr, tl_int32 magicId, tl_int32 value, bool first, bool second);
  // Default is right: the character's own special-effect application.
  virtual void ApplySpecialEffect(ChrIns& chr, tl_int32 effectId) { chr.ApplySpecialEffect(effectId, &chr); }
  // The online resonance value: current (negative: none) and base.
  virtual void GetResonance(tl_int32& current, tl_int32& base) { current = -1, base = 0; }
  virtual void SetMenuResonanceLevel(tl_int32 level) { (void)level; }
  // The packed light id of the floor the character stands on: the part's light group
  // in bits 8-14 and its block's index byte in bits 0-7; -1 when either is negative or
  // there is no floor part.
  virtual tl_int32 GetFloorLightId(const ChrIns& chr);
  // Point lights (index 0-511; -1 when all are in use), moved, freed, and the frame's
  // bank and time sent to a light's entity.
  virtual tl_int32 AllocPointLight(const tl_float32 position[3], tl_int32 bankId) {
    (void)position, (void)bankId;
    return -1;
  }
  virtual void SetLightPosition(tl_int32 index, const tl_float32 position[3]) { (void)index, (void)position; }
  virtual void FreePointLight(tl_int32 index) { (void)index; }
  virtual void AdvanceLight(tl_int32 index, tl_int32 bankId, tl_float32 dt) { (void)index, (void)bankId, (void)dt; }

  // The physics position of the world's local player; false without one.
  virtual bool GetLocalPlayerPosition(tl_float32 out[4]);
};

ChrAttachLinks& GetChrAttachLinks();
// Installs the links (null: the defaults).
void SetChrAttachLinks(ChrAttachLinks* links);

// The most dummy polygons of one reference id (or range) a slot looks at in one update.
constexpr tl_int32 kMaxAttachDmyPolys = 128;

}  // namespace NS_ZARN
