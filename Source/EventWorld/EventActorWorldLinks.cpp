// The event scripts' character and object methods over the world: event animations on
// the character's event channel, the event-action record on its event command record,
// the event command words on its action controller's flag block, HP through its setters
// and a player's game data, the controller's collision flags and move lock, an enemy's
// display mask, the hit mask with the ragdoll's bone-group mask, warps, dummy polygons,
// map points and special effects, effects spawned through the attach slots' effect
// backend, and the AI think's event services (the think of the
// character's AI manipulator and its targeting system). What the world does not hold yet
// answers as the base.
#include "Source/EventWorld/EventActorWorldLinks.h"

#include <cmath>

#include "Source/Ai/AiThink.h"
#include "Source/AiChr/ChrAiTargeting.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrPhysicsRecords.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrRumble.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/SpStayCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Field/ZarnRegion.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// The object among the world's live objects (null when it is none of them).
const ObjIns* LiveObjIns(const void* object) {
  WorldObjManImp* man = object ? WorldObjManImp::GetInstance() : nullptr;
  for (tl_int32 b = 0; man && b < man->GetBlockCount(); ++b) {
    const WorldBlockObj* block = man->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetObjCount(); ++i)
      if (block->GetObjIns(i) == object) return block->GetObjIns(i);
  }
  return nullptr;
}

ChrCtrl* CtrlOf(tl_int32 entityId) {
  ChrIns* chr = FindChrInsByEntityId(entityId);
  return chr ? chr->GetCtrl() : nullptr;
}

// The byte and bit of a named event flag; null for a flag the character does not hold.
tl_uint8* FlagByte(ChrIns& chr, EventChrFlag flag, tl_uint8* mask) {
  switch (flag) {
    case EventChrFlag::kOmissionLock: return *mask = 0x01, &chr.stateFlags;
    case EventChrFlag::kForceUpdate: return *mask = 0x02, &chr.stateFlags;
    case EventChrFlag::kNoGravity: return *mask = 0x40, &chr.stateFlags;
    case EventChrFlag::kEnableGetItem: return *mask = 0x01, &chr.eventFlags;
    case EventChrFlag::kNoDead: return *mask = 0x02, &chr.eventFlags;
    case EventChrFlag::kNoDamage: return *mask = 0x04, &chr.eventFlags;
    case EventChrFlag::kInvincible: return *mask = 0x08, &chr.eventFlags;
    case EventChrFlag::kForcedDeath: return *mask = 0x20, &chr.eventFlags;
    case EventChrFlag::kAlwaysDraw: return *mask = 0x02, &chr.stateFlags3;
    case EventChrFlag::kDisableCollection: return *mask = 0x04, &chr.stateFlags3;
    case EventChrFlag::kHpGaugeOff: return *mask = 0x08, &chr.stateFlags3;
    case EventChrFlag::kResetRequest: return *mask = 0x80, &chr.stateFlags3;
    case EventChrFlag::kIsHide: return chr.GetEntry() ? (*mask = WorldChrEntry::kHide, &chr.GetEntry()->flags) : nullptr;
    // "Disable" is the placement entry's first flag bit (the one the character's dead
    // setter and its debug page's "Disable" switch keep).
    case EventChrFlag::kDisable: return chr.GetEntry() ? (*mask = WorldChrEntry::kDead, &chr.GetEntry()->flags) : nullptr;
    case EventChrFlag::kDisableBackread: return *mask = 0x01, &chr.disableEventBackread;
    default: return nullptr;
  }
}

// The stay-cancel bit of the character's second state byte.
constexpr tl_uint8 kStayCancel = 0x04;

ChrAsm* LocalAssembly() {
  ChrIns* player = FindChrInsByEntityId(10000);
  PlayerGameData* data = player ? player->GetPlayerGameData() : nullptr;
  return data ? &data->equipGameData.GetAssembly() : nullptr;
}

ChrBackup* NetAiBackup(tl_int32 entityId) {
  ChrIns* chr = FindChrInsByEntityId(entityId);
  ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  ChrManipulator* m = ctrl ? (ctrl->overrideManipulator ? ctrl->overrideManipulator : ctrl->manipulator) : nullptr;
  return m && m->GetKind() == 6 ? chr->backup : nullptr;
}

AiThink* ThinkOf(tl_int32 entityId) { return GetAiThinkOfChrIns(FindChrInsByEntityId(entityId)); }

ChrIns* ChrOfHandle(tl_int32 handle) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
}

// A placement at the position turned about the up axis by the yaw (the forward axis is
// (sin yaw, 0, cos yaw)).
AttachMatrix YawPlacement(const Vec4& position, tl_float32 yaw) {
  AttachMatrix m = AttachMatrix::Translation(position.x, position.y, position.z);
  const tl_float32 c = std::cos(yaw), sn = std::sin(yaw);
  m.m[0] = c, m.m[2] = sn;
  m.m[8] = -sn, m.m[10] = c;
  return m;
}
// The yaw of a facing direction on the ground plane (0 for none or a non-finite one).
tl_float32 YawOf(tl_float32 x, tl_float32 z) {
  if (!std::isfinite(x) || !std::isfinite(z) || (x == 0.0f && z == 0.0f)) return 0.0f;
  return std::atan2(x, z);
}
bool FinitePosition(const Vec4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// An effect whose handle is not kept: the backend ends it when it has played.
void SpawnLoose(tl_int32 effectId, const AttachMatrix& at) {
  AttachFxBackend* fx = GetAttachFxBackend();
  if (fx && effectId >= 0) fx->SpawnEffect(effectId, at);
}

class WorldActorLinks : public EventActorLinks {
 public:
  // The stay-cancel bit (bit 2 of the second state byte) keeps the event animation from
  // being stopped by the character's event-animation update; plain plays clear it.
  bool PlayChrEventAnim(tl_int32 entityId, tl_int32 animId, bool loop, bool stayCancel) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    chr->stateFlags2 = stayCancel ? static_cast<tl_uint8>(chr->stateFlags2 | kStayCancel)
                                  : static_cast<tl_uint8>(chr->stateFlags2 & ~kStayCancel);
    chr->PlayEventAnimation(animId, loop ? 1 : 0);
    return true;
  }
  void StopChrEventAnim(tl_int32 entityId) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->StopEventAnimation();
  }
  void PlayObjAnim(tl_int32 entityId, tl_int32 animId, bool toEnd) override {
    ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return;
    obj->SetAnimation(animId);
    void* anim = obj->GetInstances().anim;
    const tl_int32 slot = obj->GetAnimSlot();
    if (!toEnd || !anim || slot < 0) return;
    ObjLinks& links = GetObjLinks();
    const tl_float32 end = links.GetAnimDuration(anim, slot) - 1.0f / 60.0f;
    links.SetAnimTime(anim, slot, end > 0.0f ? end : 0.0f);
  }

  bool GetEventAction(tl_int32 entityId, EventActionRecord* out) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    const ChrEventCommand* cmd = chr ? chr->GetEventCommand() : nullptr;
    if (!cmd) return false;
    out->mode = cmd->mode;
    out->count = cmd->count;
    out->limit = cmd->limit;
    out->cameraReset = static_cast<tl_uint8>(cmd->spare & 0xFF);
    for (int i = 0; i < 4; ++i) out->hoverPosition[i] = cmd->targetPosition[i];
    out->hoverValues[0] = cmd->remainingTime;
    out->hoverValues[1] = cmd->totalTime;
    out->loopCheck = cmd->eventIndex;
    for (int i = 0; i < 4; ++i) out->velocity[i] = cmd->motionVelocity[i];
    return true;
  }
  bool PutEventAction(tl_int32 entityId, const EventActionRecord& record) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    ChrEventCommand* cmd = chr ? chr->GetEventCommand() : nullptr;
    if (!cmd) return false;
    cmd->mode = record.mode;
    cmd->count = record.count;
    cmd->limit = record.limit;
    cmd->spare = record.cameraReset;
    for (int i = 0; i < 4; ++i) cmd->targetPosition[i] = record.hoverPosition[i];
    cmd->remainingTime = record.hoverValues[0];
    cmd->totalTime = record.hoverValues[1];
    cmd->eventIndex = record.loopCheck;
    for (int i = 0; i < 4; ++i) cmd->motionVelocity[i] = record.velocity[i];
    return true;
  }
  bool SetEventCommandWord(tl_int32 entityId, tl_int32 index, tl_int32 command) override {
    ChrCtrl* ctrl = CtrlOf(entityId);
    if (!ctrl || !ctrl->actionCtrl || index < 0 || index > 3) return false;
    ctrl->actionCtrl->flags.commandIds[index] = command;
    return true;
  }
  void SetMoveDisable(tl_int32 entityId, bool on) override {
    if (ChrCtrl* ctrl = CtrlOf(entityId)) ctrl->moveLocked = on;
  }
  // Both machines in their neutral states and no move request of the active manipulator.
  bool IsChrActionIdle(tl_int32 entityId) override {
    const ChrCtrl* ctrl = CtrlOf(entityId);
    const ActionCtrl* action = ctrl ? ctrl->actionCtrl : nullptr;
    return action && action->IsInNeutral(0) && action->IsInNeutral(1) && !ctrl->HasMoveInput();
  }
  // Kind 0: the controller's transform applied to the model, then the reset-request bit.
  // The controller's animation reset (kinds 1 and 2) is not held by the character yet.
  void ResetChr(tl_int32 entityId, tl_int32 kind) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr || kind != 0) return;
    chr->SyncModelTransform();
    SetChrFlag(entityId, EventChrFlag::kResetRequest, true);
  }

  void SetChrHp(tl_int32 entityId, tl_int32 hp) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->SetHp(hp);
  }
  void SetChrMaxHp(tl_int32 entityId, tl_int32 maxHp) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->SetMaxHp(maxHp);
  }
  bool GetPlayerDataHp(tl_int32 entityId, tl_int32* hp, tl_int32* maxHp) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    const PlayerGameData* data = chr && chr->IsPlayerIns() ? chr->GetPlayerGameData() : nullptr;
    if (!data) return false;
    *hp = data->param.Hp;
    *maxHp = data->param.MaxHp;
    return true;
  }
  void SetPlayerDataHp(tl_int32 entityId, tl_int32 hp, tl_int32 maxHp) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    PlayerGameData* data = chr && chr->IsPlayerIns() ? chr->GetPlayerGameData() : nullptr;
    if (!data) return;
    data->param.Hp = hp;
    data->param.MaxHp = maxHp;
  }

  void SetHitFlagBits(tl_int32 entityId, tl_uint16 bits, bool on) override {
    ChrCtrl* ctrl = CtrlOf(entityId);
    if (!ctrl) return;
    if (bits & 0x10) ctrl->SetCollisionFlag10(on);
    if (bits & 0x80) ctrl->SetCollisionFlag80(on);
    if (bits & 0x400) ctrl->SetCollisionFlag400(on);
  }
  // The enemies' display mask (the event flag bit 0x2 puts it in force).
  bool GetDispMask(tl_int32 entityId, tl_uint32 words[2]) override {
    EnemyIns* enemy = dynamic_cast<EnemyIns*>(FindChrInsByEntityId(entityId));
    if (!enemy) return false;
    words[0] = enemy->displayMask[0];
    words[1] = enemy->displayMask[1];
    return true;
  }
  void SetDispMask(tl_int32 entityId, const tl_uint32 words[2]) override {
    EnemyIns* enemy = dynamic_cast<EnemyIns*>(FindChrInsByEntityId(entityId));
    if (!enemy) return;
    enemy->stateFlags2 = static_cast<tl_uint8>(enemy->stateFlags2 | 0x02);
    enemy->Hook148(static_cast<tl_int32>(words[0]), static_cast<tl_int32>(words[1]));
    enemy->displayMask[0] = words[0];
    enemy->displayMask[1] = words[1];
  }
  bool GetHitMask(tl_int32 entityId, tl_int32* mask) override {
    ChrCtrl* ctrl = CtrlOf(entityId);
    if (!ctrl) return false;
    *mask = static_cast<tl_int32>(ctrl->hitMask);
    return true;
  }
  void SetHitMask(tl_int32 entityId, tl_int32 mask) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
    if (!ctrl) return;
    ctrl->hitMask = static_cast<tl_uint32>(mask);
    ctrl->hitMaskActive = mask > 0;
    GetChrActionLinks().SetBoneGroupMask(*chr, mask > 0 ? static_cast<tl_uint32>(mask) : 0u);
  }

  void WarpChr(tl_int32 entityId, const Vec4& position, bool restart) override {
    (void)restart;
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    chr->WarpToPosition(at);
  }
  bool GetChrDummyPolyMatrix(tl_int32 entityId, tl_int32 dummyPoly, tl_float32 rows[12]) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    chr->GetDummyPolyMatrix(dummyPoly, rows);
    static const tl_float32 kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) {
      if (rows[i] != kIdentity[i]) return true;
    }
    return false;
  }
  bool GetMapPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) override {
    return FindMapPointByEntityId(entityId, position, rotation);
  }

  tl_int32 ResolveBehaviorSpEffect(tl_int32 entityId, tl_int32 behaviorId) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return -1;
    const BehaviorParamRef behavior(chr->GetBehaviorParamKind(), behaviorId);
    if (!behavior.row || behavior.row.U8(9, 0) != 2) return -1;
    return behavior.row.S32(12, -1);
  }
  bool AddChrSpEffect(tl_int32 targetId, tl_int32 effectId, tl_int32 ownerId, bool testRejection) override {
    ChrIns* target = FindChrInsByEntityId(targetId);
    ChrIns* owner = FindChrInsByEntityId(ownerId);
    if (!target || !owner || effectId <= 0) return false;
    if (testRejection) return target->AddSpecialEffectEntry(effectId, 0, target, owner, -1, 1.0f, 1.0f, 1.0f);
    SpecialEffect* list = target->GetSpecialEffect();
    return list && list->AddEffect(effectId, 1.0f, 1.0f, owner->GetHandle(), false, 1.0f, false) >= 0;
  }
  bool ResetTendencySpEffect(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    chr->ResetTendencySpEffect();
    return true;
  }
  void SetNetUpdateMask(tl_int32 entityId, tl_int32 mask) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->netUpdateMask = mask;
  }
  // ---- event flags by their bytes: the first (stateFlags), the second (eventFlags), the
  // third (stateFlags3) and the placement entry's hide bit
  void SetChrFlag(tl_int32 entityId, EventChrFlag flag, bool on) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    tl_uint8 mask = 0;
    tl_uint8* byte = chr ? FlagByte(*chr, flag, &mask) : nullptr;
    if (byte) *byte = static_cast<tl_uint8>(on ? *byte | mask : *byte & ~mask);
  }
  bool GetChrFlag(tl_int32 entityId, EventChrFlag flag) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    tl_uint8 mask = 0;
    const tl_uint8* byte = chr ? FlagByte(*chr, flag, &mask) : nullptr;
    return byte && (*byte & mask) != 0;
  }
  tl_int32 QueryChr(tl_int32 entityId, EventChrQuery query) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return -1;
    switch (query) {
      case EventChrQuery::kFloorMaterial: return chr->floorMaterial & 0xFF;
      case EventChrQuery::kChrType: return chr->GetChrType();
      case EventChrQuery::kTeamType: return chr->teamType;
      case EventChrQuery::kPlacementActive:
        return chr->GetEntry() && chr->GetEntry()->state == WorldChrEntry::kStateActive ? 1 : 0;
      case EventChrQuery::kManipulatorKind: {
        ChrCtrl* ctrl = chr->GetCtrl();
        ChrManipulator* m = ctrl ? (ctrl->overrideManipulator ? ctrl->overrideManipulator : ctrl->manipulator) : nullptr;
        return m ? m->GetKind() : -1;
      }
      default: return -1;
    }
  }
  bool GetActPntMask(tl_int32 entityId, tl_uint8* mask) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (chr) *mask = chr->actPntInvalidateMask;
    return chr != nullptr;
  }
  void SetActPntMask(tl_int32 entityId, tl_uint8 mask) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->actPntInvalidateMask = mask;
  }
  void SetInitialPlacement(tl_int32 entityId, const Vec4& position, const Vec4& rotation) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    const tl_float32 p[4] = {position.x, position.y, position.z, position.w};
    const tl_float32 r[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    chr->SetInitialPlacement(p, r);
  }
  // The controller's special stay record (made on first use) with the changed byte raised.
  void SetSpStayAnims(tl_int32 entityId, const tl_int32 ids[5]) override {
    if (ChrCtrl* ctrl = CtrlOf(entityId)) ctrl->spStayCtrl.Set(ids[0], ids[1], ids[2], ids[3], ids[4]);
  }
  bool SweepChrAttachments(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (chr) chr->SweepAttachSlots();
    return chr != nullptr;
  }

  // ---- life, death, team and fades
  void ReviveChr(tl_int32 entityId, tl_int32 hp) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    chr->SetDeadFlag(false);
    chr->SetHp(hp);
  }
  void ForceChrDead(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    chr->SetHp(0);
    chr->eventFlags = static_cast<tl_uint8>(chr->eventFlags | 0x20);
  }
  void KillChr(tl_int32 entityId, bool setMoveStates, bool drop, bool reward, bool record) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    if (setMoveStates) {
      chr->KillByEvent(drop, reward, record);
      return;
    }
    chr->Kill();
    if (drop) chr->DropItemLot();
    if (reward) chr->GrantKillRewards();
    if (record) chr->ApplyKillTendency();
  }
  void SetChrType(tl_int32 entityId, tl_int32 chrType, bool wander) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    chr->chrType = chrType;
    if (wander && chr->GetCtrl()) chr->GetCtrl()->SetCollisionFlag800();
  }
  // The type-changed operation: the team the character's type gives it.
  void ReapplyChrType(tl_int32 entityId) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->ComputeTeamType();
  }
  // The action controller's logic bit; a player's active manipulator loses its movement
  // words with it.
  void SetChrLogic(tl_int32 entityId, bool on) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    if (ActionCtrl* action = chr->GetCtrl() ? chr->GetCtrl()->actionCtrl : nullptr) action->logicEnabled = on;
    ChrManipulator* manipulator = chr->IsPlayerIns() ? chr->GetActiveManipulator() : nullptr;
    if (manipulator) manipulator->moveDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  }
  // The damage manager's direct attack of the id from the attacker, placed on the target
  // with the vector and applied at once (ended when the target cannot take it).
  void CreateDamageNoCollision(tl_int32 attackId, tl_int32 attackerId, tl_int32 targetId, const Vec4& vector) override {
    ChrIns* attacker = FindChrInsByEntityId(attackerId);
    ChrIns* target = FindChrInsByEntityId(targetId);
    if (!attacker || !target) return;
    const tl_float32 offset[4] = {vector.x, vector.y, vector.z, 0.0f};
    GetChrAttackLinks().DirectAttack(attackId, *attacker, *target, offset);
  }
  void SetTeamType(tl_int32 entityId, tl_int32 team) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->teamType = team;
  }
  void StartFade(tl_int32 entityId, bool in, tl_float32 seconds, tl_float32 startAlpha) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    if (in) {
      chr->StartFadeIn(startAlpha, seconds);
    } else {
      chr->StartFadeOut(false, startAlpha, seconds);
    }
  }
  tl_float32 GetChrAlpha(tl_int32 entityId) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? chr->alpha : 1.0f;
  }
  void ApplyDisable(tl_int32 entityId, bool on) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    GetChrUpdateLinks().SetDeadCollision(*chr, on);
    if (on) {
      chr->SweepAttachSlots();
      GetChrUpdateLinks().ClearContacts(*chr);
    }
  }
  // The update level the world character manager keeps for the character (its omission
  // lock keeps the manager from setting another).
  void SetOmissionLevel(tl_int32 entityId, tl_int32 level) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->skipLevel = level;
  }
  // The map collision part of the id becomes the character's floor binding and its draw
  // part, as a placement on a collision part binds it. The draw-group byte is not kept
  // (the character holds no such byte).
  void AttachToMapHit(tl_int32 entityId, tl_int32 hitId, bool drawGroups) override {
    (void)drawGroups;
    ChrIns* chr = FindChrInsByEntityId(entityId);
    HitIns* hit = chr ? FindMapHitByEntityId(hitId) : nullptr;
    if (!hit) return;
    chr->SetAttachedObject(hit);
    chr->drawPartRef = hit;
  }
  // The event entity id of the collision part the character stands on (its floor).
  tl_int32 GetChrStandingHit(tl_int32 entityId) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    ChrFloorPart part;
    if (!chr || !chr->floorHit || !GetChrWorldLinks().ReadFloorPart(chr->floorHit, part)) return -1;
    return part.eventEntityId;
  }

  // ---- the AI think: the think of the character's AI manipulator, through its event
  // services (which also keep the character's AI settings record for a later think)
  bool HasAiThink(tl_int32 entityId) override { return ThinkOf(entityId) != nullptr; }
  bool ChangeAiThink(tl_int32 entityId, tl_int32 thinkId) override {
    return AiThink::EvChangeThink(FindChrInsByEntityId(entityId), thinkId);
  }
  // kind 0 forced (a handle of -1 clears it), 1 offered, 2 the event target; a handle
  // naming no character counts as none.
  bool SetAiTarget(tl_int32 entityId, tl_int32 kind, tl_int32 handle) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    ChrIns* other = ChrOfHandle(handle);
    switch (kind) {
      case 0: return AiThink::EvForceChangeTarget(chr, other);
      case 1: return AiThink::EvChangeTarget(chr, other);
      case 2: return other ? AiThink::EvSetEventTarget(chr, other) : false;
      default: return false;
    }
  }
  bool ClearAiTargets(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    AiThink::EvClearTarget(chr);
    return GetAiThinkOfChrIns(chr) != nullptr;
  }
  tl_int32 GetAiTargetId(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? AiThink::EvGetTargetChrID(chr) : -1;
  }
  bool SetAiMovePoint(tl_int32 entityId, const Vec4& point, tl_float32 radius) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr || !GetAiThinkOfChrIns(chr)) return false;
    const tl_float32 at[4] = {point.x, point.y, point.z, 1.0f};
    const tl_float32 direction[3] = {0.0f, 0.0f, 0.0f};
    return AiThink::EvSetEventMoveTarget(chr, at, direction, radius);
  }
  bool AddAiEventGoal(tl_int32 entityId, tl_int32 goalId, const tl_float32 values[9]) override {
    tl_float32 params[10] = {};
    for (int i = 0; i < 9; ++i) params[i] = values[i];
    return AiThink::EvAddEventGoal(FindChrInsByEntityId(entityId), goalId, params);
  }
  bool IsAiEventGoal(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr && AiThink::EvIsProcessEventGoal(chr);
  }
  tl_int32 GetAiEventGoalState(tl_int32 entityId) override {
    const AiThink* think = ThinkOf(entityId);
    return think ? think->eventGoalState : -1;
  }
  void SetAiInterruptDisabled(tl_int32 entityId, bool on) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) AiThink::EvDisableInterupt(chr, on);
  }
  void SetAiEventRequest(tl_int32 entityId, tl_int32 index, tl_float32 value) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) AiThink::EvSendEventRequest(chr, index, value);
  }
  tl_float32 GetAiEventRequest(tl_int32 entityId, tl_int32 index) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? AiThink::EvGetEventRequest(chr, index) : -1.0f;
  }
  void ResetAiThink(tl_int32 entityId) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) AiThink::EvResetThink(chr);
  }
  bool SetAiInsideBattleArea(tl_int32 entityId, bool on) override {
    TargetingSystem* system = GetTargetingSystemOf(ThinkOf(entityId));
    if (!system) return false;
    system->scriptFlag = on;
    return true;
  }
  void SetAiMovePointType(tl_int32 entityId, tl_int32 type) override {
    AiThink* think = ThinkOf(entityId);
    if (think && type >= 0 && type <= 5) think->movePointType = type;
  }
  // The route point of the region is the map point the region was made from.
  void AddAiRoutePoint(tl_int32 entityId, tl_int32 regionId) override {
    AiThink* think = ThinkOf(entityId);
    const ZarnRegion* region = think ? FindEventRegion(regionId) : nullptr;
    if (region) think->AddCustomRoutePoint(region->GetPointIndex());
  }
  void ClearAiRoute(tl_int32 entityId) override {
    if (AiThink* think = ThinkOf(entityId)) think->SetDefaultRoutePoint();
  }

  // The network AI record: the character's backup record while its active manipulator is
  // of kind 6.
  bool GetNetAiRecord(tl_int32 entityId, EventNetAiRecord* out) override {
    const ChrBackup* b = NetAiBackup(entityId);
    if (!b) return false;
    out->thinkId = b->changeThinkId;
    out->targetCleared = b->removeAllTarget;
    out->forcedTarget = static_cast<tl_int32>(b->forceChangeTarget);
    out->changedTarget = static_cast<tl_int32>(b->normalChangeTarget);
    out->eventTarget = static_cast<tl_int32>(b->eventTarget);
    out->resetThink = b->doReplanning;
    out->interruptDisabled = b->spare;
    for (int i = 0; i < 4; ++i) out->requests[i] = b->eventRequests[i];
    return true;
  }
  void PutNetAiRecord(tl_int32 entityId, const EventNetAiRecord& record) override {
    ChrBackup* b = NetAiBackup(entityId);
    if (!b) return;
    b->changeThinkId = record.thinkId;
    b->removeAllTarget = record.targetCleared;
    b->forceChangeTarget = static_cast<tl_uint32>(record.forcedTarget);
    b->normalChangeTarget = static_cast<tl_uint32>(record.changedTarget);
    b->eventTarget = static_cast<tl_uint32>(record.eventTarget);
    b->doReplanning = record.resetThink;
    b->spare = record.interruptDisabled;
    for (int i = 0; i < 4; ++i) b->eventRequests[i] = record.requests[i];
  }

  // ---- spells and rumble: handles, dummy polygons, the rumble manager
  tl_int32 GetChrHandle(tl_int32 entityId) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? chr->GetHandle() : -1;
  }
  // A player's ride object is its ride target (the object the ride takes instead of the
  // body under it) with its index; an object released since reads as none.
  bool GetRideObject(tl_int32 entityId, tl_int32* objHandle, tl_int32* dummyPoly) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr || !chr->IsPlayerIns()) return false;
    const ObjIns* obj = LiveObjIns(chr->GetRideTargetObject());
    *objHandle = obj ? obj->GetHandle() : -1;
    *dummyPoly = obj ? chr->GetRideTargetBodyIndex() : -1;
    return true;
  }
  void SetRideObject(tl_int32 entityId, tl_int32 objHandle, tl_int32 dummyPoly) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr || !chr->IsPlayerIns()) return;
    WorldObjManImp* objects = WorldObjManImp::GetInstance();
    ObjIns* obj = objHandle != -1 && objects ? objects->GetObjInsByHandle(objHandle) : nullptr;
    chr->SetRideTarget(obj, obj ? dummyPoly : -1);
  }

  tl_int32 GetObjHandle(tl_int32 entityId) override {
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    return obj ? obj->GetHandle() : -1;
  }
  bool GetChrDummyPolyPosition(tl_int32 entityId, tl_int32 dummyPoly, Vec4* out) override {
    tl_float32 m[12];
    if (!GetChrDummyPolyMatrix(entityId, dummyPoly, m)) return false;
    *out = {m[3], m[7], m[11], 1.0f};
    return true;
  }
  // The object's dummy polygon while its model holds it (its state ready), with the yaw of
  // its forward axis.
  bool GetObjDummyPoly(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, tl_float32* yaw) override {
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    Mtx44 m;
    if (!obj || dummyPoly < 0 || !GetObjLinks().GetDmyPolyMatrix(obj->GetInstances().model, dummyPoly, &m)) {
      return false;
    }
    *position = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    *yaw = std::atan2(m.m[2][0], m.m[2][2]);
    return true;
  }
  // The caster shoots the behaviour at the point with the rotation's angles (its use
  // request: the homing target's handle as the shot's value, the magic id); a spell it
  // cannot pay for is refused there.
  void CastBehavior(tl_int32 casterId, tl_int32 behaviorId, const Vec4& position, const Vec4& rotation,
                    tl_int32 targetHandle, tl_int32 magicId) override {
    ChrIns* caster = FindChrInsByEntityId(casterId);
    if (!caster || !FinitePosition(position) || !FinitePosition(rotation)) return;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    caster->ShootBehaviorAt(behaviorId, at, angles, targetHandle, magicId);
  }

  // ---- effects through the attach slots' effect backend (none without a backend)
  void SpawnEffect(tl_int32 effectId, const Vec4& position, const Vec4& rotation) override {
    if (!FinitePosition(position)) return;
    SpawnLoose(effectId, YawPlacement(position, YawOf(rotation.x, rotation.z)));
  }
  void SpawnChrDummyPolyEffect(tl_int32 entityId, tl_int32 dummyPoly, tl_int32 effectId) override {
    tl_float32 rows[12];
    if (dummyPoly < 0 || !GetChrDummyPolyMatrix(entityId, dummyPoly, rows)) return;
    SpawnLoose(effectId, AttachMatrix::FromRows34(rows));
  }
  // At the object's dummy polygon while its model holds it, else at its own place.
  void SpawnObjEffect(tl_int32 entityId, tl_int32 dummyPoly, tl_int32 effectId) override {
    Vec4 position;
    tl_float32 yaw = 0.0f;
    if (!GetObjDummyPoly(entityId, dummyPoly, &position, &yaw)) {
      const EventConditionLinks::Obj obj = EventConditionLinks::Get().GetObj(entityId);
      if (!obj.exists) return;
      position = obj.position;
      yaw = YawOf(obj.axisZ.x, obj.axisZ.z);
    }
    if (FinitePosition(position)) SpawnLoose(effectId, YawPlacement(position, yaw));
  }
  // The camera effect's handle is the backend's handle plus one (0: none made).
  tl_uint32 CreatePlacedEffect(tl_int32 effectId, const Vec4& position) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (!fx || effectId < 0 || !FinitePosition(position)) return 0u;
    const tl_int32 handle = fx->SpawnEffect(effectId, YawPlacement(position, 0.0f));
    return handle >= 0 ? static_cast<tl_uint32>(handle) + 1u : 0u;
  }
  void DeletePlacedEffect(tl_uint32 handle) override { DeleteCameraEffect(handle); }
  tl_uint32 CreateCameraEffect(tl_int32 effectId) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 handle = fx && effectId >= 0 ? fx->SpawnEffect(effectId, AttachMatrix()) : -1;
    return handle >= 0 ? static_cast<tl_uint32>(handle) + 1u : 0u;
  }
  void DeleteCameraEffect(tl_uint32 handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (fx && handle != 0 && handle <= 0x7FFFFFFFu) fx->DeleteInstance(static_cast<tl_int32>(handle - 1u));
  }

  void StartRumble(tl_int32 rumbleId, const Vec4& position, tl_float32 inner, tl_float32 outer) override {
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    StartRumbleScaled(rumbleId, at, inner, outer);
  }

  // ---- the local player's equipment: its game data's assembly (slots 0-3 the weapons
  // with the current left and right, 8-12 the protectors, 13-14 the rings, 15-19 the goods)
  bool IsEquipped(tl_uint32 category, tl_int32 itemId) override {
    ChrAsm* assembly = LocalAssembly();
    if (!assembly) return false;
    tl_int32 first = 0, last = -1;
    switch (category) {
      case 0:
        if (assembly->GetEquipId(ChrAsm::kPseudoRightWeapon) == itemId ||
            assembly->GetEquipId(ChrAsm::kPseudoLeftWeapon) == itemId) {
          return true;
        }
        first = 0, last = 3;
        break;
      case 0x10000000u: first = ChrAsm::kSlotHelmet, last = ChrAsm::kSlotHair; break;
      case 0x20000000u: first = ChrAsm::kSlotRing1, last = ChrAsm::kSlotRing2; break;
      case 0x40000000u: first = ChrAsm::kSlotGoods1, last = ChrAsm::kEquipSlots - 1; break;
      default: return false;
    }
    for (tl_int32 slot = first; slot <= last; ++slot) {
      if (assembly->GetEquipId(slot) == itemId) return true;
    }
    return false;
  }
  // The slot holding the entry gives it up (the quick slot's selection follows), then one
  // unit goes.
  bool RemoveInventoryUnit(tl_uint32 category, tl_int32 itemId) override {
    ChrIns* player = FindChrInsByEntityId(10000);
    PlayerGameData* data = player ? player->GetPlayerGameData() : nullptr;
    if (!data) return false;
    EquipGameData& equip = data->equipGameData;
    const tl_int32 index = equip.FindInventoryIndex(itemId, static_cast<tl_int32>(category));
    if (index < 0) return false;
    const tl_int32 slot = equip.FindSlotOfInventoryIndex(index);
    if (slot >= 0) {
      equip.UnequipSlot(slot);
      equip.SyncQuickSlotSelection();
    }
    const tl_int32 before = equip.GetEntryQuantity(index);
    equip.ConsumeItem(index, -1, true, true, true);
    return equip.FindInventoryIndex(itemId, static_cast<tl_int32>(category)) != index ||
           equip.GetEntryQuantity(index) < before;
  }
  // The local player's inventory walked from its event part to its last entry.
  bool GetGoodsEntry(tl_int32 index, tl_int32* goodsId, tl_int32* count) override {
    ChrIns* player = FindChrInsByEntityId(10000);
    PlayerGameData* data = player ? player->GetPlayerGameData() : nullptr;
    if (!data || index < 0) return false;
    const EquipInventoryData& inventory = data->equipGameData.GetInventory();
    const tl_int64 at = static_cast<tl_int64>(inventory.GetEventPartSize()) + index;
    if (at > inventory.GetTailIndex() || at >= inventory.GetCapacity()) return false;
    const InventoryEntry* e = inventory.GetEntry(static_cast<tl_int32>(at));
    const bool goods = e && e->enabled && e->category == kItemGoods;
    *goodsId = goods ? e->itemId : -1;
    *count = goods ? e->quantity : 0;
    return true;
  }
  // The goods row's flags: byte 69's convertible (travel) and used-up bits, byte 70's
  // refillable bit in bit 0; its maximum count as the row gives it.
  bool GetGoodsRow(tl_int32 goodsId, tl_uint8* flags, tl_int32* maxCount) override {
    if (goodsId < 0) return false;
    const GoodsParamRef g = itemrows::GoodsRow(goodsId);
    if (!g.row) return false;
    const tl_uint8 used = static_cast<tl_uint8>(g.row.U8(itemrows::kGoodsFlags69, 0) & 0xC0);
    const tl_uint8 refill = static_cast<tl_uint8>(g.row.U8(itemrows::kGoodsFlags70, 0) & 0x01);
    *flags = static_cast<tl_uint8>(used | refill);
    *maxCount = g.row.S16(itemrows::kGoodsMaxCount, 0);
    return true;
  }
  tl_int32 GetRightWeaponId() override {
    ChrAsm* assembly = LocalAssembly();
    return assembly ? assembly->GetEquipId(ChrAsm::kPseudoRightWeapon) : -1;
  }

  bool EraseChrSpEffect(tl_int32 entityId, tl_int32 effectId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    SpecialEffect* list = chr ? chr->GetSpecialEffect() : nullptr;
    return list && list->RemoveEntryWithId(effectId);
  }
};

WorldActorLinks g_worldActorLinks;

// The character's own update and queries of what the event methods set: its event
// animation channel runs every frame (ended when its animation has finished), a warp hit
// part sends it to its event point, the action control sees the animation playing, and
// the event-action mode marks the character as driven by the map events.
class EventChrUpdateLinks : public ChrUpdateLinks {
 public:
  // The words of the character's action controller (null without one).
  ChrActionFrame* GetActionFrame(ChrIns& chr) override { return GetChrActionFrame(chr); }
  // The frame record of the character's physics character: its ground byte, floor
  // material and alpha and its heights filled from it (null without one).
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns& chr) override { return TakeChrPhysicsFrame(chr); }
  // Its gravity values, as the update wrote them, go to the physics character.
  void PutPhysicsFrame(ChrIns& chr) override { PutChrPhysicsFrame(chr); }
  // A special effect's HP change of the player or of a character in state 9: the event
  // manager's damage report.
  void ReportHpChange(ChrIns& chr, tl_int32 delta) override {
    ReportSpecialEffectDamage(chr.GetHandle(), EntityIdOfChr(chr), delta);
  }
  void UpdateEventAnimations(ChrIns& chr, tl_float32 dt) override {
    (void)dt;
    chr.UpdateEventAnimation();
  }
  // A warp hit part sends the character to the map point of the id (turned to its
  // rotation when asked); nothing without such a point.
  void WarpToEventPoint(ChrIns& chr, tl_int32 pointId, bool turn) override {
    Vec4 position, rotation;
    if (!FindMapPointByEntityId(pointId, &position, &rotation)) return;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    chr.WarpToPosition(at);
    if (!turn) return;
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
    chr.SetRotationAngles(angles);
  }
};
class EventActionCtrlLinks : public ActionCtrlLinks {
 public:
  // A character's action script is the VaRerez project of its model's name ("c2230")
  // among the loaded scripts: the area's character script binder loads them when the
  // area's resources load, before its characters enter. The action control holds a
  // reference until it releases its machines, so a binder let go first does not free the
  // project under them. None for a model without one, or with one that holds no project.
  EsdResCap* GetActionScript(ChrIns& chr) override {
    const EsdMan* scripts = EsdMan::GetInstance();
    const tl_wchar* name = chr.modelName.c_str();
    if (!scripts || !name || !*name) return nullptr;
    EsdResCap* script = scripts->FindEsd(name);
    if (!script || !script->HasProject()) return nullptr;
    script->AddRef();
    return script;
  }
  void ReleaseActionScript(EsdResCap* script) override {
    if (EsdMan* scripts = EsdMan::GetInstance(); scripts && script) scripts->ReleaseEsd(script);
  }
  bool IsEventDriven(const ChrIns& chr) override {
    const ChrEventCommand* cmd = chr.GetEventCommand();
    return cmd && cmd->mode != 0;
  }
  bool IsPlayingEventAnimation(const ChrIns& chr) override { return chr.IsPlayingEventAnimation(); }
};
class EventChrFrameLinks : public ChrFrameLinks {
 public:
  bool HasEventAnimation(const ChrIns& chr) override { return chr.HasEventAnimation(); }
};

EventChrUpdateLinks g_chrUpdateLinks;
EventActionCtrlLinks g_actionCtrlLinks;
EventChrFrameLinks g_chrFrameLinks;

// A hit's damage as the event manager's damage report: the victim and the attacker by
// handle and entity id, the final HP damage and the hit's fire share as its extra word.
void ReportHitDamage(ChrIns& victim, ChrIns* attacker, const ChrHitRecord& hit, bool immune) {
  const tl_float32 fire = hit.attackValues[2];
  const tl_int32 extra = std::isfinite(fire) && fire > 0.0f ? (fire < 2.0e9f ? static_cast<tl_int32>(fire) : 0x7FFFFFFF) : 0;
  ReportDamage(victim.GetHandle(), EntityIdOfChr(victim), attacker ? attacker->GetHandle() : -1,
               attacker ? EntityIdOfChr(*attacker) : -1, hit.hpDamage, extra, immune);
}
void ReportMapHit(ChrIns& attacker, tl_int32 partEntityId) { ReportCharacterHit(EntityIdOfChr(attacker), partEntityId); }
void ReportObjectHit(ChrIns& attacker, tl_int32 objEntityId, tl_int32 attackId) {
  ReportCharacterHitEx(EntityIdOfChr(attacker), objEntityId, attackId);
}
const DmgEventHitSink g_eventHitSink = {&ReportMapHit, &ReportObjectHit};

}  // namespace

EventActorLinks& GetEventActorWorldLinks() { return g_worldActorLinks; }

void InstallEventChrLinks() {
  SetChrUpdateLinks(&g_chrUpdateLinks);
  SetActionCtrlLinks(&g_actionCtrlLinks);
  SetChrFrameLinks(&g_chrFrameLinks);
  SetHitReportSink(&ReportHitDamage);
  SetDmgEventHitSink(&g_eventHitSink);
}

}  // namespace NS_ZARN
