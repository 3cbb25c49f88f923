// A character's frame: the full update, the post-update after the physics-proxy step,
// the after-physics step, the reduced and skipped steps, the per-frame special-effect
// work and the floor. The world character manager drives them (WorldChrManUpdate.cpp).
#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrActions.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrPhysicsRecords.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Carries one character through a frame: vital values, gravity, floor, attack slots and special
// effects, with outside work reached through two replaceable link objects. Update fixes the frame
// time first and runs the controller last, so the controller steps on settled values. PostUpdate
// finds the floor before it ends with the special effects, which read floorMaterial.
// UpdateAfterPhysics then brings the model, bones and attachments up to date. UpdateLight and
// UpdateSkipped are cheaper paths over the same state. The bits in stateFlags and stateFlags3
// carry decisions from one step or frame to the next.
ChrUpdateLinks g_updateBase;
ChrUpdateLinks* g_update = nullptr;
ChrAttackLinks g_attackBase;
ChrAttackLinks* g_attack = nullptr;

// stateFlags
constexpr tl_uint8 kFrameForceUpdate = 0x02;
// Raised by UpdateLight and dropped at the start of the next full Update.
constexpr tl_uint8 kFrameReduced = 0x04;
constexpr tl_uint8 kFrameRideBit = 0x20;
constexpr tl_uint8 kFrameNoGravity = 0x40;
// Raised at the first grounded floor update and not lowered in these steps, so the home placement
// is taken once.
constexpr tl_uint8 kFrameLanded = 0x80;
// stateFlags3
constexpr tl_uint8 kFrameFloorBlocked = 0x01;
constexpr tl_uint8 kFrameFloorOverride = 0x02;
constexpr tl_uint8 kFramePlainFloor = 0x20;
// A request to bring the physics to the model; it stays raised until UpdateAfterPhysics has served
// it.
constexpr tl_uint8 kFrameSyncPhysics = 0x80;
// stateFlags5
constexpr tl_uint8 kFrameFloorForce = 0x01;
// The first action-flag word.
constexpr tl_uint32 kActGravityOff = 1u << 12;
constexpr tl_uint32 kActLotHeld = 1u << 23;
constexpr tl_uint32 kActRideGravity = 1u << 29;
// The floor effects and the fall limit.
constexpr tl_float32 kFallDeathHeight = -1500.0f;
constexpr tl_float32 kGroupSyncInterval = 1.0f;
// The local player's form: the event flag, and the effect given when it changes.
constexpr tl_int32 kFrameFormFlag = 8150;
constexpr tl_int32 kFrameFormEffect = 25;

// Without an entry or action flags the word reads 0, so callers see each of its bits as clear.
tl_uint32 FrameActionWord(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags ? e->actionFlags->actionFlags[0] : 0;
}

bool FrameActionDeadFlag(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags && (e->actionFlags->flags & 1) != 0;
}

// The grounded mark alone is not enough: it can still be set while contact is already lost. A null
// record counts as airborne.
bool FrameReallyGrounded(const ChrPhysicsFrame* pf) { return pf && pf->grounded && !pf->lostContact; }

void FrameSetBit(tl_uint8& byte, tl_uint8 bit, bool on) {
  byte = static_cast<tl_uint8>(on ? byte | bit : byte & ~bit);
}

// The model update's reduced form: the character is not active in its entry, or its
// update is reduced this frame.
bool FrameReducedForm(const ChrIns& chr) {
  // A generated entry counts as inactive only while the dead flag of its action flags is clear. A
  // character without an entry is judged by skipLevel alone.
  const WorldChrEntry* e = chr.GetEntry();
  bool inactive = false;
  if (e) {
    inactive = e->IsDead() || (e->IsGenerated() && !FrameActionDeadFlag(chr)) || e->state != WorldChrEntry::kStateActive;
  }
  return inactive || chr.skipLevel < 0;
}

}  // namespace

// Never null: the base object answers until a set is installed, and passing null to the setter
// brings the base back. The pointer is borrowed, so an installed object must outlive its use here.
ChrUpdateLinks& GetChrUpdateLinks() { return g_update ? *g_update : g_updateBase; }
ChrAttackLinks& GetChrAttackLinks() { return g_attack ? *g_attack : g_attackBase; }
void SetChrAttackLinks(ChrAttackLinks* links) { g_attack = links; }
void SetChrUpdateLinks(ChrUpdateLinks* links) { g_update = links; }

// One shared record, built on first use and returned by reference, so a changed value acts on the
// characters updated after it.
ChrUpdateTuning& GetChrUpdateTuning() {
  static ChrUpdateTuning tuning;
  return tuning;
}

// The base link forwards to the character's controller; a character without one skips the step, as
// in the forwards below.
void ChrUpdateLinks::CtrlUpdate(ChrIns& chr, tl_float32 dt) {
  if (ChrCtrl* c = chr.GetCtrl()) c->Update(dt);
}

void ChrUpdateLinks::CtrlPostUpdate(ChrIns& chr, tl_float32 dt) {
  if (ChrCtrl* c = chr.GetCtrl()) c->PostUpdate(dt);
}

void ChrUpdateLinks::CtrlUpdateRagdoll(ChrIns& chr, tl_float32 dt) {
  if (ChrCtrl* c = chr.GetCtrl()) c->UpdateRagdoll(dt);
}

void ChrUpdateLinks::CtrlUpdateReduced(ChrIns& chr, tl_float32 dt, bool keepEffects) {
  if (ChrCtrl* c = chr.GetCtrl()) c->UpdateLight(dt, keepEffects);
}

void ChrUpdateLinks::SetDeadCollision(ChrIns& chr, bool dead) {
  if (ChrCtrl* c = chr.GetCtrl()) c->SetCollisionFlag40(dead);
}

bool ChrUpdateLinks::IsSuperDashing(const ChrIns& chr) {
  const ChrCtrl* c = chr.GetCtrl();
  return c && c->IsSuperDashing();
}

// Any one reason suspends gravity. A kept floor part counts only when the character is not riding,
// the part can be read and its state is not 6. When riding, gravity is suspended unless the action
// word carries the ride-gravity bit. The manipulator is asked last.
bool ChrIns::IsGravitySuspended() {
  if (stateFlags & kFrameNoGravity) return true;
  if (!(stateFlags & kFrameRideBit) && floorHit) {
    ChrFloorPart part;
    if (GetChrWorldLinks().ReadFloorPart(floorHit, part) && part.state != 6) return true;
  }
  const tl_uint32 word = FrameActionWord(*this);
  if (word & kActGravityOff) return true;
  if ((stateFlags & kFrameRideBit) && !(word & kActRideGravity)) return true;
  return GetChrUpdateLinks().ManipulatorNoGravity(*this);
}

// The blocked bit and a missing physics record both answer false before the floor is looked at; on
// a ladder the answer is false even with ground contact.
bool ChrIns::IsRestingOnStaticGround() {
  if (stateFlags3 & kFrameFloorBlocked) return false;
  ChrUpdateLinks& links = GetChrUpdateLinks();
  const ChrPhysicsFrame* pf = links.GetPhysicsFrame(*this);
  if (!FrameReallyGrounded(pf)) return false;
  if (links.IsOnLadder(*this)) return false;
  return links.FloorPartIsPlain(*this);
}

void ChrIns::UpdateNavPosition() {
  if (navPosition) navPosition->Update();
}

// The order matters: hit stop replaces dt before any timer uses it, gravity is written to the
// physics record before that record is put back, and the controller runs last on the results.
void ChrIns::Update(tl_float32 dt) {
  ChrUpdateLinks& links = GetChrUpdateLinks();
  const ChrUpdateTuning& tuning = GetChrUpdateTuning();
  // 1-3: hit stop decides the frame time; the reduced and forced bits drop; a pending
  // death resolves.
  dt = links.UpdateHitStop(*this, dt);
  // Holds the time after hit stop. UpdateLight stores -1 here instead, so a negative value marks a
  // reduced frame.
  frameDt = dt;
  stateFlags = static_cast<tl_uint8>(stateFlags & ~(kFrameForceUpdate | kFrameReduced));
  links.ResolvePendingDeath(*this);
  // 4-5
  FrameSetBit(stateFlags3, kFramePlainFloor, IsRestingOnStaticGround());
  if (equipEffectCtrl) links.SyncEquipEffects(*this);
  // 6-7: super dash costs a point per interval; running dry disables it for a while.
  const bool superDash = links.IsSuperDashing(*this);
  // At most one point is taken per frame, and time beyond the interval is dropped. With an
  // interval of 0.25 and frames of 0.1 the timer reads 0.1, 0.2, 0.3: the third frame costs the
  // point and restarts from 0. A dash that stops midway leaves its partial time for the next one.
  if (superDash) {
    dashStaminaTimer += dt;
    if (dashStaminaTimer >= tuning.superDashStaminaInterval) {
      SetStamina(stamina - 1);
      dashStaminaTimer = 0.0f;
      if (stamina <= 0) dashDisableTimer = tuning.superDashDisableTime;
    }
  }
  if (dashDisableTimer > 0.0f) dashDisableTimer -= dt;
  // 8: stamina regeneration, fractions carried to the next frame.
  ChrActionFrame* af = links.GetActionFrame(*this);
  // Flag 0x08 or a super dash pauses regeneration and leaves the carried fraction untouched.
  // Without an action frame the percentage is 100.
  if (!(af && (af->regenFlags & 0x08)) && !superDash) {
    const tl_float32 rate = staminaRegenScale * (static_cast<tl_float32>(af ? af->regenPercent : 100) / 100.0f);
    const tl_float32 perSecond = Query60() * rate;
    staminaRegenPerSecond = static_cast<tl_int32>(perSecond);
    // Stamina is whole, so the fraction waits. At 45 per second and a frame of 1/30 the first
    // frame gives 1.5: 1 is added and 0.5 kept; the next gives 2.0, adds 2 and keeps 0. Without
    // the carry slow rates would add nothing.
    const tl_float32 carry = dt * perSecond + staminaRegenCarry;
    const tl_int32 n = static_cast<tl_int32>(carry);
    staminaRegenCarry = carry - static_cast<tl_float32>(n);
    SetStamina(stamina + n);
  }
  // 9: the four resistances recover within their limits.
  for (tl_int32 i = 0; i < 4; ++i) {
    // Same carry as for stamina, one per resistance. The clamp also pulls a value down when its
    // limit has dropped below it: 80 with a limit of 60 becomes 60.
    const tl_float32 v = static_cast<tl_float32>(tuning.resistRecoverRate) * dt + resistRegenCarry[i];
    const tl_int32 n = static_cast<tl_int32>(v);
    resistRegenCarry[i] = v - static_cast<tl_float32>(n);
    const tl_int32 r = resist[i] + n;
    resist[i] = r < 0 ? 0 : (r < resistMax[i] ? r : resistMax[i]);
  }
  // 10-12: gravity and the physics character's per-frame values.
  ChrPhysicsFrame* pf = links.GetPhysicsFrame(*this);
  const bool noGravity = IsGravitySuspended();
  if (pf) {
    if (noGravity) {
      pf->noGravity[0] = pf->noGravity[1] = 1;
    } else {
      pf->noGravity[0] = 0;
    }
    if (af) pf->gravityFactor = af->physicsValue;
    if (stateFlags & kFrameRideBit) {
      // When riding, the ride-gravity bit forces 1; otherwise bit 2 of stateBits is copied, so
      // 0x04 gives 1 and 0x03 gives 0. When neither this case nor the next applies, the value
      // stays as it was.
      pf->appearanceYOnly = (FrameActionWord(*this) & kActRideGravity) ? 1 : ((pf->stateBits >> 2) & 1);
    } else if (Query151()) {
      pf->appearanceYOnly = 1;
    }
    // Hands the edited record back, so changes to it belong above this call.
    links.PutPhysicsFrame(*this);
  }
  // 13: the NPC row's speed for the active manipulator (the network AI form warps to a
  // sample only when following it would need more).
  if (const NpcParamRef* npc = GetNpcParamRef()) {
    if (ChrManipulator* m = npc->row ? ChrIns::GetActiveManipulator() : nullptr) {
      m->chrParamValue = npc->row.F32(140, 0.0f);
    }
  }
  // 14: the action controller's requests and target.
  if (af) {
    for (tl_int32 i = 0; i < 4; ++i) actionRequests[i] = af->requests[i];
    actionTarget = af->target;
  }
  // 15-16
  UpdateNavPosition();
  if (throwNode) links.StepThrowNode(*this, dt);
  // 17: the character's item lots go to the map item manager.
  if (af && (af->lotWord & 0x02) && !(FrameActionWord(*this) & kActLotHeld)) {
    links.HandOverItemLots(*this);
    eventFlags = static_cast<tl_uint8>(eventFlags & ~0x41);
  }
  // 18
  links.CtrlUpdate(*this, dt);
}

void ChrIns::PostUpdate(tl_float32 dt) {
  ChrUpdateLinks& links = GetChrUpdateLinks();
  links.CtrlPostUpdate(*this, dt);
  links.CtrlUpdateRagdoll(*this, dt);
  UpdateFloor();
  // The group masks go to the session members at most once a second.
  if (groupSyncPending && groupSyncTimer >= kGroupSyncInterval) {
    groupSyncTimer = 0.0f;
    // Layout: 4 bytes of id, 16 of draw groups, 16 of display groups, low byte first whatever the
    // host's byte order. Word 1, byte 2 lands at 4+4+2 = 10 for the draw mask and at 20+4+2 = 26
    // for the display mask.
    tl_uint8 payload[36];
    const tl_uint32 id = static_cast<tl_uint32>(netSyncId);
    for (tl_int32 i = 0; i < 4; ++i) payload[i] = static_cast<tl_uint8>(id >> (8 * i));
    for (tl_int32 w = 0; w < 4; ++w) {
      for (tl_int32 i = 0; i < 4; ++i) {
        payload[4 + 4 * w + i] = static_cast<tl_uint8>(drawGroup.words[w] >> (8 * i));
        payload[20 + 4 * w + i] = static_cast<tl_uint8>(dispGroup.words[w] >> (8 * i));
      }
    }
    links.SendGroupMasks(*this, payload);
    groupSyncPending = 0;
  }
  if (groupSyncTimer < kGroupSyncInterval) groupSyncTimer += dt;
  // The bit is cleared only when the transform was applied; a refusal leaves it set for another
  // try next frame.
  if ((stateFlags2 & 0x08) && links.ApplyModelTransformHolder(*this)) {
    stateFlags2 = static_cast<tl_uint8>(stateFlags2 & ~0x08);
  }
  links.UpdateEventAnimations(*this, dt);
  // Attack slots the time-act events did not renew this frame end.
  ChrActionFrame* af = links.GetActionFrame(*this);
  ChrAttackLinks& attacks = GetChrAttackLinks();
  // The active mark lasts one frame: it is cleared below for live and dead slots alike, so an
  // attack must be renewed before each post-update or it ends here. An ended slot gets handle -1
  // and the action frame is told.
  for (ChrAttackSlot& slot : attackSlots) {
    if (attacks.IsAttackLive(slot.handle)) {
      if (!slot.active) {
        attacks.EndAttack(slot.handle);
        slot.handle = -1;
        if (af) af->attackEnded |= 1u;
      } else {
        attacks.SetAttackBits(*this, slot.handle, af ? (af->attackFlags & 3u) : 0u);
      }
    }
    slot.active = 0;
  }
  UseRecord::PostUpdate(useRecord);
  UpdateEventCommandMotion(dt);
  UpdateSuperArmor(dt);
  // Runs after UpdateFloor, so the effects are judged on this frame's floor material.
  UpdateSpecialEffects(dt);
}

void ChrIns::UpdateAfterPhysics(tl_float32 dt) {
  ChrUpdateLinks& links = GetChrUpdateLinks();
  if (proxyListener) links.ProcessProxyContacts(*this);
  ProcessTouchedHitParts();
  // If the controller already reports the physics as synced, nothing is done and the request stays
  // raised.
  if ((stateFlags3 & kFrameSyncPhysics) && !links.CtrlPhysicsSynced(*this)) {
    SyncPhysicsToModel();
    stateFlags3 = static_cast<tl_uint8>(stateFlags3 & ~kFrameSyncPhysics);
  }
  links.CtrlAfterPhysics(*this, dt);
  // The transform comes before the model's frame, and the bone matrices and attachments after it,
  // so that they follow this frame's pose.
  SyncModelTransform();
  if (model) links.UpdateModelFrame(*this, dt, FrameReducedForm(*this));
  links.BuildBoneMatrices(*this);
  links.RequestStateAttachments(*this);
  attachSys.UpdateSlots(dt, ChrAttachSys::MakeArg(*this));
  links.AgeContacts(*this, dt);
}

// With keepEffects set, the death handling and the effect step are left out and only the
// controller's light update runs.
void ChrIns::UpdateLight(tl_float32 dt, bool keepEffects) {
  ChrUpdateLinks& links = GetChrUpdateLinks();
  frameDt = -1.0f;
  stateFlags = static_cast<tl_uint8>((stateFlags & ~kFrameForceUpdate) | kFrameReduced);
  if (!keepEffects) {
    // Health at zero without the dead flag means the death has not been carried out yet; it is
    // started here and then resolved by the next call.
    if (hp <= 0 && !FrameActionDeadFlag(*this)) links.KillNow(*this);
    links.ResolvePendingDeath(*this);
    if (specialEffect && specialEffect->GetHead()) UpdateSpecialEffects(dt);
  }
  links.CtrlUpdateReduced(*this, dt, keepEffects);
}

void ChrUpdateLinks::ApplyPendingFilter(ChrIns& chr) {
  if (ChrPhysicsChara* body = FindChrPhysicsChara(chr); body && body->IsFilterPending()) body->ApplyPendingFilter();
}

void ChrIns::UpdateSkipped(tl_float32 dt) {
  ChrUpdateLinks& links = GetChrUpdateLinks();
  // Unlike UpdateAfterPhysics this leaves the request bit raised, so the next full step can sync
  // again.
  if ((stateFlags3 & kFrameSyncPhysics) && !links.CtrlPhysicsSynced(*this)) SyncPhysicsToModel();
  links.ApplyPendingFilter(*this);
  // The animation advances by the fixed kInitDt, not by the frame's dt, which only the model
  // update receives.
  links.CtrlAdvanceAnimation(*this, kInitDt);
  if (model) links.UpdateModelFrame(*this, dt, FrameReducedForm(*this));
}

// Takes the list's health change for this tick, negative for a loss, and spreads it to the
// drainer, the character itself, the action frame and the reports. No list or a change of 0 ends
// it early.
void ChrIns::ApplyEffectHpChange() {
  SpecialEffect* list = specialEffect;
  if (!list) return;
  ChrUpdateLinks& links = GetChrUpdateLinks();
  tl_int32 source = -1;
  tl_uint8 word = 0;
  const tl_int32 d = list->GetTickHpChange(maxHp, source, word);
  if (d == 0) return;
  const tl_int32 before = hp;
  // A drain hands what was taken to the character that drains.
  const tl_int32 drainer = Query197();
  if (drainer != -1) {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    ChrIns* other = man ? man->GetChrInsByHandle(drainer) : nullptr;
    // Runs before SetHp, so the health passed is the one before this tick, and the sign is turned:
    // a loss of -5 arrives as 5. A dead or missing drainer receives nothing.
    if (other && other->hp > 0) other->Hook198(nullptr, (CannotDie() && hp <= 1) ? 0 : hp, -d, 0, 0);
  }
  // Gains are always applied; losses only when event flag bit 0x04 is clear and the character is
  // not untargetable by event.
  if (d > 0 || !((eventFlags & 0x04) || IsUntargetableByEvent(false))) SetHp(hp + d);
  if (ChrActionFrame* af = links.GetActionFrame(*this)) af->hpChangeWord = word;
  if (Query42() || chrType == 9) links.ReportHpChange(*this, d);
  // Reports what really changed, so a blocked loss shows as 0, while ReportHpChange above gets the
  // raw amount.
  links.ReportDamageToHud(*this, before - hp);
  // True only on the tick that crosses from living to dead. A source of -1 keeps the earlier
  // killer.
  if (before > 0 && hp <= 0) {
    if (source != -1) killerHandle = source;
    links.ReleaseBulletsOfOwner(*this);
  }
}

void ChrIns::UpdateSpecialEffects(tl_float32 dt) {
  SpecialEffect* list = specialEffect;
  // The local player's form follows event flag 8150 and special-effect state 232.
  if (list && IsLocalPlayer()) {
    const bool flag = ZarnEventFlagManImp::GetEventFlagOfStore(kFrameFormFlag);
    const bool state232 = list->HasActiveState(232);
    // Type 0 with the flag set and state 232 absent becomes type 8 and clears the flag. When state
    // 232 then starts, type 8 returns to 0 and sets the flag, which waits, since flag and state
    // together match neither branch. When the state ends, the first change happens again.
    if (flag && !state232) {
      if (chrType == 8) {
        ZarnEventFlagManImp::SetEventFlagOfStore(kFrameFormFlag, false);
      } else if (chrType == 0) {
        chrType = 8;
        ZarnEventFlagManImp::SetEventFlagOfStore(kFrameFormFlag, false);
        AddOwnSpecialEffect(0, kFrameFormEffect);
      }
    } else if (!flag && chrType == 8 && state232) {
      chrType = 0;
      ZarnEventFlagManImp::SetEventFlagOfStore(kFrameFormFlag, true);
      AddSpecialEffectEntry(kFrameFormEffect, 0, this, this, -1, 1.0f, 1.0f, 1.0f);
    }
  }
  // The limits are recalculated before the tick because its health change is taken from maxHp.
  // Dead characters skip this whole block.
  if (hp > 0) {
    RecalcMaxHp();
    RecalcMaxMp();
    RecalcMaxStamina();
    RefreshResistLimits();
    ApplyEffectHpChange();
    if (list) {
      // MP: the ticking percentage of the maximum and the flat amount drain it.
      tl_float32 percent = 0.0f;
      tl_int32 flat = 0;
      list->SumTickingRow164And168(percent, flat);
      // With maxMp 200, 1.5 percent and a flat 2 the result is -3 - 2 = -5. The cast cuts toward
      // zero and nothing is carried: 1 percent of 30 gives -0.3, so no MP is lost.
      const tl_int32 m =
          static_cast<tl_int32>(-(static_cast<tl_float32>(maxMp) * percent * 0.01f) - static_cast<tl_float32>(flat));
      if (m != 0) SetMp(mp + m);
      // Uses the health left after the tick; a maximum of 0 gives ratio 0 instead of a division by
      // zero.
      list->UpdateConditions(maxHp > 0 ? static_cast<tl_float32>(hp) / static_cast<tl_float32>(maxHp) : 0.0f);
      SetChrActionFlagBits(*this, 1, 0x02u, list->HasActiveState(47));
      FrameSetBit(stateFlags4, 0x04, list->HasActiveState(95));
      RequestSignAndColiseumSlots();
      const bool allegiance = list->HasActiveState(132);
      // Compares with the bit stored last time, so the notice goes out only on a change; the bit
      // must be rewritten after this test.
      if (allegiance != ((stateFlags4 & 0x10) != 0)) GetChrUpdateLinks().NotifyAllegiance(*this, allegiance);
      FrameSetBit(stateFlags4, 0x10, allegiance);
    }
  }
  if (list && IsPlayerIns()) FrameSetBit(stateFlags4, 0x20, list->HasActiveState(134));
  RequestStatueSlot();
  // The special-effect step: the floor, then the timers; ended entries are swept.
  if (!list) return;
  // Also reached by dead characters, so their effect timers keep running.
  list->UpdateApplicability(floorMaterial);
  if (list->Update(dt, (FrameActionWord(*this) & (1u << 9)) != 0)) SweepSpecialEffects();
}

void ChrIns::UpdateFloor() {
  ChrUpdateLinks& links = GetChrUpdateLinks();
  ChrWorldLinks& world = GetChrWorldLinks();
  ChrPhysicsState* ps = world.GetPhysics(*this);
  ChrPhysicsFrame* pf = links.GetPhysicsFrame(*this);
  // 1: the hit part the physics character stands on becomes the floor.
  void* ground = world.GetGroundPart(*this);
  const bool rideOrOverride = (stateFlags & kFrameRideBit) || (stateFlags3 & kFrameFloorOverride);
  // Plain riding skips this and takes its floor further down; the force or override bit lets the
  // ground part through even then.
  if ((ps || ground) && (!rideOrOverride || (stateFlags5 & kFrameFloorForce) || (stateFlags3 & kFrameFloorOverride))) {
    if (links.GroundIsObject(*this)) {
      if (!positionSet) links.ApplyGroundObjectFloorParams(*this);
    } else if (void* part = ground) {
      ChrFloorPart fp;
      if (world.ReadFloorPart(part, fp)) {
        const tl_int32 t = fp.hitType;
        // Hit types 9, 11 to 21 and 23 never become the floor, and the earlier one is kept; 10 and
        // 22 do.
        const bool special = t == 9 || (t >= 11 && t <= 21) || t == 23;
        if (!special) SetAttachedObject(part);
      }
    }
  }
  // 3: riding or overridden, the floor comes from the draw part or the defaults.
  if (rideOrOverride) {
    // Full masks put the character in every draw group, so it does not depend on a floor part for
    // them.
    if ((stateFlags5 & kFrameFloorForce) || (stateFlags3 & kFrameFloorOverride)) {
      drawGroup = DrawGroupMask{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
      dispGroup = drawGroup;
    } else {
      SetAttachedObject(drawPartRef);
    }
  }
  // 4-6: the floor material (its last two digits), its effects and the floor alpha.
  if (pf) {
    const bool grounded = pf->grounded != 0;
    tl_int32 d = static_cast<tl_int32>(pf->floorMaterial);
    if (links.IsOnLadder(*this)) {
      tl_int32 block = blockIndex;
      ChrFloorPart floor;
      // A character without a block of its own borrows the block of the floor it keeps, which the
      // object lookup needs.
      if (block < 0 && floorHit && world.ReadFloorPart(floorHit, floor)) block = floor.blockIndex;
      tl_int32 material = -1;
      if (links.GetObjectFloorMaterial(*this, block, material)) d = material;
    }
    // In the air the material is 0. On the ground a reading of 0 keeps the previous material, and
    // 1203 becomes 3.
    if (!grounded) {
      floorMaterial = 0;
    } else if (d != 0) {
      floorMaterial = static_cast<tl_uint16>(d % 100);  // -1 (no material) stays -1
    }
    tl_int32 effects[2];
    links.GetFloorEffects(floorMaterial, effects);
    for (tl_int32 id : effects) {
      if (id != -1) ApplySpecialEffect(id, this);
    }
    floorAlpha = pf->floorAlpha;
    // 7: the first landing fixes the home placement.
    if (!(stateFlags & kFrameLanded) && grounded) {
      stateFlags |= kFrameLanded;
      floorHitLast = floorHit;
      if (ps) {
        std::memcpy(homePosition, ps->position, sizeof homePosition);
        std::memcpy(initialAngles, ps->angles, sizeof initialAngles);
      }
    }
  }
  // 8: far below the world the character dies by falling, once. Without the physics
  // frame's record the physics character's own position gives the height.
  tl_float32 at[4];
  // Either height below the limit is enough, and exactly -1500 is not below. Without the record,
  // at[1] is read only after the position call has succeeded.
  const bool below = pf ? (pf->height < kFallDeathHeight || pf->pointHeight < kFallDeathHeight)
                        : (GetChrCtrlLinks().GetPhysicsPosition(ctrl, at) && at[1] < kFallDeathHeight);
  // Needs health left and a death kind other than 6, so a fall already under way is not started
  // again.
  if (hp >= 1 && below) {
    const ChrActionFrame* af = links.GetActionFrame(*this);
    if (!(af && af->deathKind == 6)) links.KillByFalling(*this);
  }
}

}  // namespace NS_ZARN
