// The enemy character's own operations: the NPC row's values, the row variant switch,
// the behaviour ids of its judge ids, the physics set-up, resistances and damage.
#include "Source/Chr/EnemyIns.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

tl_int32 EnemyIns::ChrTypeFromNpcByte(tl_uint8 value) { return value == 1 ? 7 : (value == 2 ? 9 : 5); }

void EnemyIns::ApplyNpcParamStats(bool useFirstVariant) {
  tl_int32 id = npcParam.id;
  if (id >= 349000 && id <= 349049 && !useFirstVariant) {
    id += 50;
  } else if (id >= 349050 && id <= 349099 && useFirstVariant) {
    id -= 50;
  }
  if (id < 0) {
    npcParam.id = id;
    npcParam.row = SoloRow();
  } else {
    npcParam.Set(id);
  }
  if (partRef) {
    tl_int32 partThink = 0;
    partRef.ReadTypeData(8, partThink);
    thinkId = partThink != 0 ? partThink : (npcParam.row ? npcParam.row.S32(4, -1) : -1);
  }
  ApplyNpcStatValues();
}

void EnemyIns::ApplyNpcStatValues() {
  SetMaxHp(npcParam.row.S32(32, 0));
  maxMp = npcParam.row.S32(36, 0);
  mp = mp < 0 ? 0 : (mp < maxMp ? mp : maxMp);
  maxStamina = npcParam.row.U16(240, 0);
  stamina = stamina < -100 ? -100 : (stamina < maxStamina ? stamina : maxStamina);
  SetHp(maxHp);
  SetMp(maxMp);
  SetStamina(maxStamina);
  ApplyNpcResistances();
}

tl_float32 EnemyIns::GetResistFactor(tl_int32 index) const {
  const SpecialEffect* list = GetSpecialEffect();
  return list ? list->ProductRow264To276(index) : 1.0f;
}

void EnemyIns::ApplyNpcResistances() {
  if (npcParam.id < 0 && !npcParam.row) return;
  for (tl_int32 i = 0; i < 4; ++i) {
    const tl_float32 v = static_cast<tl_float32>(npcParam.row.U16(260 + 2 * i, 0)) * GetResistFactor(i);
    resistMax[i] = static_cast<tl_int32>(v);
    resist[i] = resistMax[i] < 0 ? 0 : resistMax[i];
  }
}

void EnemyIns::ConstructFromNpcParam(tl_int32 npcId) {
  if (npcId < 0) {
    npcParam.id = npcId;
  } else {
    npcParam.Set(npcId);
    if (!npcParam.row) npcParam.Set(0);
  }
  tl_int32 partThink = 0;
  if (partRef) partRef.ReadTypeData(8, partThink);
  thinkId = partThink != 0 ? partThink : (npcParam.row ? npcParam.row.S32(4, -1) : -1);
  // The row's resource overrides for the character's enemy data: another model number in
  // place of the part's model for all its binders, and a model whose textures replace its
  // own (-1 each without a row).
  SetWholeModelOverrideId(npcParam.row.S16(270, -1));
  SetTextureOverrideId(npcParam.row.S16(282, -1));
  chrType = ChrTypeFromNpcByte(npcParam.row.U8(302, 0));
  // A guest in another player's world may draw the character with another model.
  if (GetChrWorldLinks().IsMultiplayClient() && (npcParam.row.U8(325, 0) & 0x80)) {
    SetModelOverrideId(npcParam.row.S16(268, -1));
    chrType = 4;
  }
  ComputeTeamType();
  bool bit10 = false;
  physicsSetup = BuildPhysicsSetup(&bit10);
  actionKindBit10 = bit10 ? 1 : 0;
  ApplyNpcStatValues();
  // The placed part's event entity id: what the event scripts and the talk name the
  // character by (the block's id table is built from it).
  MapPartCommon common;
  if (partRef && ReadMapPartCommon(*partRef.layout, partRef.part.index, &common)) eventEntityId = common.eventEntityId;
  if (stateFlags & 0x20) {
    const tl_uint32 area = partRef ? partRef.GetMapId() >> 24 : 0;
    if (area != 12 && area != 16 && area != 17) stateFlags5 = static_cast<tl_uint8>(stateFlags5 & ~0x01);
    if (!(stateFlags5 & 0x01)) {
      for (int i = 0; i < 4; ++i) drawGroup.words[i] = dispGroup.words[i] = 0xFFFFFFFFu;
    }
  }
}

tl_int32 EnemyIns::ResolveBehaviorId(tl_int32 judgeId, tl_int32 hand, tl_uint32 flags) const {
  (void)hand, (void)flags;
  if (judgeId > 999) return -1;
  const tl_int32 variation = npcParam.row ? npcParam.row.S32(0, 0) : 0;
  if (variation < 0 || variation >= 100000) return -1;
  const tl_int32 id = 200000000 + variation * 1000 + judgeId;
  // Model 3530 takes the behaviour replacements of its special effects: the first pair
  // whose key is judgeId / 100 adds its offset, or makes the id 5 with offset 0.
  SpecialEffectByteList keys, offsets;
  if (modelId != 3530 || !specialEffect || !specialEffect->CollectPairs(keys, offsets)) return id;
  for (tl_int32 i = 0; i < keys.count; ++i)
    if (keys.values[i] == judgeId / 100) return offsets.values[i] ? id + offsets.values[i] : 5;
  return id;
}

tl_int32 EnemyIns::GetResistLimit(tl_int32 i) const {
  if (i < 0 || i > 3) return 0;
  if (!npcParam.row) return resistMax[i];
  return static_cast<tl_int32>(static_cast<tl_float32>(npcParam.row.U16(260 + 2 * i, 0)) * GetResistFactor(i));
}

tl_float32 EnemyIns::GetBehaviorStaminaCost(tl_int32 behaviorId) const {
  const BehaviorParamRef behavior(GetBehaviorParamKind(), behaviorId);
  return behavior.row ? static_cast<tl_float32>(behavior.row.S32(20, 0)) : 0.0f;
}

tl_int32 EnemyIns::GetBaseMaxHp() const { return npcParam.row.S32(32, 0); }
tl_int32 EnemyIns::GetBaseMaxMp() const { return npcParam.row.S32(36, 0); }
tl_int32 EnemyIns::GetBaseMaxStamina() const { return npcParam.row.U16(240, 0); }

tl_float32 EnemyIns::Query73() const {
  if (!npcParam.row) return 1.0f;
  const tl_float32 v = 1.0f - static_cast<tl_float32>(npcParam.row.U8(299, 0)) / 100.0f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

tl_float32 EnemyIns::Query84(tl_int32 index, tl_int32 force) const {
  if (npcParam.row.U8(310, 0) == 0 && !force) return -1.0f;
  static const tl_uint32 kOffsets[9] = {196, 200, 204, 208, 212, 216, 228, 220, 224};
  if (index < 1 || index > 9) return 1.0f;
  return npcParam.row.F32(kOffsets[index - 1], 0.0f);
}

tl_float32 EnemyIns::GetSuperArmorRecoverTime() const {
  return (npcParam.row.F32(232, 0.0f) + 1.0f) * GameRule::BaseSaRecoverTime;
}

void EnemyIns::Init() {
  if (!equipCtrl) {
    equipCtrl = new (4, TLGetDefaultHeap()) NPCSpEffectEquipCtrl(nullptr, specialEffect, &npcParam);
    if (equipCtrl) equipCtrl->InitEight();
  }
  ladder.lowerWarpOffset = 5;
  ChrIns::Init();
}

// The action-kind word is the action controller's control word: its bit 10 (flying) is
// set here and switched by the action scripts' events after.
void EnemyIns::ApplyActionKindBit() {
  if (!actionKindBit10) return;
  if (ctrl && ctrl->actionCtrl) ctrl->actionCtrl->flags.controlFlags |= 0x400u;
}

void EnemyIns::UpdateGroundFollow() {
  const tl_uint8 kind = npcParam.row.U8(304, 0);
  if (kind != 7 && kind != 8) return;
  ChrUpdateLinks& links = GetChrUpdateLinks();
  const ChrActionFrame* af = links.GetActionFrame(*this);
  ChrPhysicsFrame* pf = links.GetPhysicsFrame(*this);
  if (!af || !pf) return;
  if (af->actionKind & 0x400u) {
    pf->groundFollow = 0;
    stateFlags |= 0x20;
  } else {
    pf->groundFollow = 1;
    stateFlags = static_cast<tl_uint8>(stateFlags & ~0x20);
  }
}

void EnemyIns::Update(tl_float32 dt) {
  UpdateGroundFollow();
  if (npcParam.row) SetArmorMaterials(npcParam.row.U8(306, 0), npcParam.row.U8(307, 0));
  if (equipCtrl) equipCtrl->Sync();
  ChrIns::Update(dt);
}

bool EnemyIns::Query151() const {
  const tl_uint8 kind = npcParam.row.U8(304, 0);
  return kind >= 5 && kind <= 8;
}

// Tilting is off while bit 23 of the action controller's first action-flag word is set.
bool EnemyIns::Query162() const {
  if (!(npcParam.row.U8(325, 0) & 0x40)) return false;
  return !(ctrl && ctrl->actionCtrl && (ctrl->actionCtrl->flags.actionFlags & 0x800000u));
}

EnemyPhysicsSetup EnemyIns::BuildPhysicsSetup(bool* bit10) {
  const SoloRow& row = npcParam.row;
  EnemyPhysicsSetup s;
  s.values[0] = row.F32(16, 0.0f);
  s.values[1] = row.F32(20, 0.0f);
  s.values[2] = static_cast<tl_float32>(row.S32(24, 0));
  s.values[3] = 1.0f;
  s.values[4] = 0.0f;
  const tl_uint8 b325 = row.U8(325, 0);
  if (b325 & 0x04) s.flags |= 0x01;
  if (b325 & 0x01) s.flags |= 0x02;
  if (row.U8(328, 0) & 0x08) s.flags |= 0x10;
  bool kindBit = false;
  switch (row.U8(304, 0)) {
    case 5:
      s.flags &= ~0x0Cu;
      stateFlags |= 0x20;
      break;
    case 6:
    case 7:
      stateFlags |= 0x20;
      kindBit = true;
      s.flags = (s.flags | 0x04) & ~0x08u;
      break;
    case 8:
      stateFlags |= 0x20;
      kindBit = true;
      s.flags &= ~0x0Cu;
      break;
    default:
      if (b325 & 0x40) s.flags &= ~0x04u;
      break;
  }
  s.collisionKind = chrType == 4 ? 4 : ((s.flags & 0x01) ? 5 : 2);
  s.second = 40;
  if (bit10) *bit10 = kindBit;
  return s;
}

void EnemyIns::Hook198(ChrIns* attacker, tl_int32 damage, tl_int32 cap, tl_int32 a, tl_int32 b) {
  const tl_int32 amount = damage < cap ? damage : cap;
  if (amount > 0) {
    if (!(eventFlags & 0x04) && !IsUntargetableByEvent(false)) SetHp(hp - amount);
  } else {
    SetHp(hp - amount);
  }
  ChrIns::Hook198(attacker, amount, cap, a, b);
}

}  // namespace NS_ZARN
