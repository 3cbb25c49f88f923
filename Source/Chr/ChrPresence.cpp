// A character's membership of the world: the per-frame presence state machine, entering
// and leaving, the map-part draw binding, the touched collision parts and the update
// priority the manager schedules by.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrTaeAnimEvent.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Havok/ChrInsProxyListener.h"

namespace NS_ZARN {

namespace {

struct TouchedHitNode {
  void* part;
  TouchedHitNode* next;
};

ChrIns* PresenceLocalPlayer() {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? reinterpret_cast<ChrIns*>(man->localPlayer) : nullptr;
}

}  // namespace

// Besides a missing or dead entry, a generated entry counts as inactive until its action-flag
// block exists and has bit 0 set, even if its state already reads active.
bool ChrIns::IsEntryInactive() const {
  if (!entry) return true;
  if (entry->flags & WorldChrEntry::kDead) return true;
  if ((entry->flags & WorldChrEntry::kGenerate) && (!entry->actionFlags || !(entry->actionFlags->flags & 1))) return true;
  return entry->state != WorldChrEntry::kStateActive;
}

// Makes at most one state change per call, so entering takes at least two calls and leaving two
// more. The resource record is stepped first, so a wanted value set below is seen by it on the
// next call.
void ChrIns::UpdateWorldPresence(tl_float32 dt) {
  if (res) res->Step(dt);
  if (!entry) return;
  const bool allowed = (debugFlags3 & 0x18) == 0 && entry->target == WorldChrEntry::kStateActive;
  auto keep = [this](bool on) {
    if (res) res->wanted = on;
  };
  switch (entry->state) {
    case WorldChrEntry::kStateNone:
      if (allowed) {
        keep(true);
        ResetPresence();
        entry->state = WorldChrEntry::kStateActivate;
      } else {
        keep(false);
      }
      break;
    case WorldChrEntry::kStateActivate:
      if (IsResourceReady()) {
        // A withdrawn character is turned back only here, once its resources are ready. Until then
        // the branch below keeps them wanted, whatever allowed says.
        if (!allowed) {
          keep(false);
          entry->state = WorldChrEntry::kStateNone;
        } else if (CanEnterWorld()) {
          EnterWorld();
          keep(true);
          // entry is read again instead of relying on the test at the top, because EnterWorld runs
          // a lot of other code in between.
          if (entry) entry->state = WorldChrEntry::kStateActive;
        }
      } else {
        keep(true);
        Hook18(0);  // the loading hook: a player asks for its parts again
      }
      break;
    case WorldChrEntry::kStateActive:
      if (allowed) {
        // A character that may not leave yet simply stays active and is asked again on the next
        // call. The two debug bits override that refusal.
        keep(true);
      } else if (CanLeaveWorld() || (debugFlags3 & 0x18) != 0) {
        UnbindFromMapPartDraw();
        // Resources stay wanted through both leaving steps and are let go only by the kStateNone
        // case, so LeaveWorld still runs with them held.
        keep(true);
        entry->state = WorldChrEntry::kStateDeactivate;
      }
      break;
    case WorldChrEntry::kStateDeactivate:
      LeaveWorld();
      keep(true);
      if (entry) entry->state = WorldChrEntry::kStateNone;
      break;
    default:
      break;
  }
}

// Holds a character back until the floor part it stands on reaches state 6. A floor that can't be
// read also refuses entry, while having no floor at all doesn't.
bool ChrIns::CanEnterWorld() const {
  if (stateFlags & 0x20) return true;
  if (!floorHit) return true;
  ChrFloorPart part;
  return GetChrWorldLinks().ReadFloorPart(floorHit, part) && part.state == 6;
}

// Players and characters without a synchronisation id can leave at once. The others have to wait
// until their entry in the network table is gone.
bool ChrIns::CanLeaveWorld() const {
  if (netSyncId < 0 || IsLocalPlayer() || IsRemotePlayer()) return true;
  return !GetChrWorldLinks().HasNetSyncEntry(netSyncId);
}

void ChrIns::EnterWorld() {
  ChrWorldLinks& links = GetChrWorldLinks();
  stateFlags5 = static_cast<tl_uint8>(stateFlags5 | 0x02);
  links.SetupCtrl(*this);

  if (ChrInsProxyListener* listener = CreateProxyListener()) {
    proxyListener = listener;
    links.AttachProxyListener(*this, listener);
  }
  // The time-act handler of the controller's animations.
  if (!taeEvent) taeEvent = new (4, TLGetDefaultHeap()) ChrTaeAnimEvent(ctrl ? ctrl->animCtrl : nullptr, this);
  // The cast to the TaeAnimEvent base matters: ReleaseWorldLinks compares the stored pointer with
  // the same cast before it clears it.
  if (ctrl) ctrl->taeEventHandler = static_cast<TaeAnimEvent*>(taeEvent);

  // Attaching to the floor again below must not alter the draw and display groups, so both are
  // saved here and put back afterwards.
  const DrawGroupMask savedDraw = drawGroup;
  const DrawGroupMask savedDisp = dispGroup;
  if ((floorHit || playRegionHold > 0) && !floorBindingLock) {
    void* old = floorHit;
    // floorHit is emptied first so that SetAttachedObject binds the old floor afresh instead of
    // finding it already set. With only playRegionHold running, old is null and a null floor is
    // passed.
    floorHit = nullptr;
    if (netSyncId != -1 && links.HasNetSyncEntry(netSyncId)) groupSyncPending = 1;
    SetAttachedObject(old);
  }
  drawGroup = savedDraw;
  dispGroup = savedDisp;

  // This comes after the masks are restored, so what it sets is kept. Bit 0x02 of stateFlags3 is
  // enough to open all 128 groups; bit 0x20 of stateFlags needs bit 0x01 of stateFlags5 as well,
  // and otherwise attaches the character to drawPartRef.
  if ((stateFlags & 0x20) || (stateFlags3 & 0x02)) {
    if ((stateFlags5 & 0x01) || (stateFlags3 & 0x02)) {
      const DrawGroupMask all = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
      drawGroup = all;
      dispGroup = all;
    } else {
      SetAttachedObject(drawPartRef);
    }
  }
  if (backup && backup->eventAnimId >= 0) PlayEventAnimation(backup->eventAnimId, static_cast<tl_uint8>(backup->eventAnimLoop));
  links.RebuildCtrlTransform(*this);
  positionSetAck = 0;
}

// LeaveCtrl comes last because ReleaseWorldLinks still goes through ctrl to unhook the animation
// handler. The unbinding here does nothing if UpdateWorldPresence has already done it, since the
// bound bit is then clear.
void ChrIns::LeaveWorld() {
  UnbindFromMapPartDraw();
  ReleaseWorldLinks();
  GetChrWorldLinks().LeaveCtrl(*this);
}

// Each pointer is nulled and each attack handle set to -1 once released, so a second call finds
// nothing left to free.
void ChrIns::ReleaseWorldLinks() {
  ChrWorldLinks& links = GetChrWorldLinks();
  if (pendingThrowHit) {
    TLDeallocate(pendingThrowHit);
    pendingThrowHit = nullptr;
  }
  ClearTouchedHits();
  attachSys.SweepSlots();
  // The contact list comes with the player's physics contacts.
  if (proxyListener) {
    links.DetachProxyListener(*this);
    // The links let go of the listener before it is destroyed, and the member is cleared first so
    // that nothing reached from the destructor sees a dying object. Destructor and deallocation
    // are separate calls because the memory goes back through TLDeallocate.
    ChrInsProxyListener* listener = proxyListener;
    proxyListener = nullptr;
    listener->~ChrInsProxyListener();
    TLDeallocate(listener);
  }
  if (taeEvent) {
    // Clears the controller's handler only if it is still this one; a handler installed by someone
    // else stays.
    if (ctrl && ctrl->taeEventHandler == static_cast<TaeAnimEvent*>(taeEvent)) ctrl->taeEventHandler = nullptr;
    TLDelete(taeEvent);  // a handler with a table of operations: destroyed, then freed
    taeEvent = nullptr;
  }
  for (ChrAttackSlot& slot : attackSlots) {
    if (slot.handle != -1) links.ReleaseAttack(slot.handle);
    slot.handle = -1;
    slot.active = 0;
  }
  links.RemoveFromTargeting(*this);
}

void ChrIns::BindToMapPartDraw(void* stream, void* payload) {
  (void)stream;  // the draw manager's stream is the links' business
  ChrWorldLinks& links = GetChrWorldLinks();
  if (partRef && !IsLocalPlayer()) {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    const tl_int32 b = man && man->worldInfo ? man->worldInfo->FindBlockIndexByMapId(partRef.GetMapId()) : -1;
    // Leaves without binding when the part's map has no block here, so the bound bit and the
    // stored payload keep their former values.
    if (b < 0) return;
    payload = links.GetBlockDrawPayload(b);
  }
  if (ChrModelState* m = links.GetModel(*this)) links.QueueDrawCommand(56, payload, m->drawEntity);
  // The bit and payload are recorded even if there was no model to queue a command for.
  // UnbindFromMapPartDraw needs both to undo the binding.
  stateFlags4 = static_cast<tl_uint8>(stateFlags4 | 0x40);
  drawPartPayload = payload;
}

void ChrIns::UnbindFromMapPartDraw() {
  // Bit 0x40 says whether a binding is live. drawPartPayload is not cleared on unbinding, so it
  // can't be used for that on its own.
  if (!drawPartPayload || !(stateFlags4 & 0x40)) return;
  ChrWorldLinks& links = GetChrWorldLinks();
  if (ChrModelState* m = links.GetModel(*this)) links.QueueDrawCommand(57, drawPartPayload, m->drawEntity);
  stateFlags4 = static_cast<tl_uint8>(stateFlags4 & ~0x40);
}

bool ChrIns::IsSpecialHitType(tl_int32 t) { return t == 9 || (t >= 11 && t <= 21) || t == 23; }

// Decides whether a touched part has any effect on this character. A part that can't be read never
// qualifies, and a character without physics state counts as having clear contact.
bool ChrIns::TouchedHitQualifies(const void* hit) const {
  ChrFloorPart part;
  ChrWorldLinks& links = GetChrWorldLinks();
  if (!links.ReadFloorPart(hit, part)) return false;
  const ChrPhysicsState* phys = links.GetPhysics(*this);
  const bool stateClear = !phys || phys->contactState == 0;
  switch (part.hitType) {
    case 13:
      return stateClear && !(debugFlags & 0x20) && IsLocalPlayer();  // bit 5: No Dead
    case 14:
    case 15:
      return stateClear && !(debugFlags & 0x20) && !Query151();
    case 17:
    case 20:
    case 21:
    case 23:
      return true;
    default:
      return false;
  }
}

// Adds at the tail, so parts are later handled in the order they were touched. Duplicates are not
// filtered, and a touch is dropped if the allocation fails. The node only borrows the part
// pointer.
void ChrIns::AppendTouchedHit(void* part) {
  void* block = TLAllocate(sizeof(TouchedHitNode), 4, TLGetDefaultHeap());
  if (!block) return;
  TouchedHitNode* node = static_cast<TouchedHitNode*>(block);
  node->part = part;
  node->next = nullptr;
  if (touchedHitsTail) {
    static_cast<TouchedHitNode*>(touchedHitsTail)->next = node;
  } else {
    touchedHitsHead = node;
  }
  touchedHitsTail = node;
}

void ChrIns::ClearTouchedHits() {
  TouchedHitNode* node = static_cast<TouchedHitNode*>(touchedHitsHead);
  while (node) {
    TouchedHitNode* next = node->next;
    TLDeallocate(node);
    node = next;
  }
  touchedHitsHead = touchedHitsTail = nullptr;
}

// Applies the effect of each recorded touch, then empties the list, so a touch acts once. Parts
// are read again here because the list holds only pointers; one that can no longer be read is
// skipped.
void ChrIns::ProcessTouchedHitParts() {
  ChrWorldLinks& world = GetChrWorldLinks();
  ChrUpdateLinks& links = GetChrUpdateLinks();
  ChrPhysicsFrame* pf = links.GetPhysicsFrame(*this);
  // A character without a physics frame is treated as having its death zones enabled.
  const bool deathZoneClear = !pf || !pf->noDeathZone;
  ChrActionFlagBlock* block = entry ? entry->actionFlags : nullptr;
  for (TouchedHitNode* n = static_cast<TouchedHitNode*>(touchedHitsHead); n; n = n->next) {
    ChrFloorPart part;
    if (!world.ReadFloorPart(n->part, part)) continue;
    switch (part.hitType) {
      case 13:
        if (IsLocalPlayer() && deathZoneClear && !CannotDie()) {
          if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->fallDeathCamera = 1;
        }
        break;
      case 14: {
        const bool held = (specialEffect && specialEffect->HasActiveState(143)) || IsRemotePlayer();
        if (deathZoneClear && !CannotDie() && !held && block) SetChrActionFlagBits(*this, 0, 1u << 1, true);
        break;
      }
      case 15:
        if (deathZoneClear && !CannotDie() && !Query151()) {
          StartFadeOut(false, 1.0f, 0.5f);
          links.KillByFalling(*this);
        }
        break;
      case 17:
        SetAttachedObject(n->part);
        break;
      case 20:
        stateFlags3 |= 0x01;
        break;
      case 21: {
        if (block) SetChrActionFlagBits(*this, 0, 1u << 19, true);
        if (pf) pf->warp = 1;
        const ChrActionFrame* af = links.GetActionFrame(*this);
        // The target is found by an offset from the part's own id: a part with event entity 2000
        // warps to point 2100.
        links.WarpToEventPoint(*this, part.eventEntityId + 100, af && af->warpTurn);
        break;
      }
      case 23: {
        SetFlag202(true);
        ChrFloorPart floor;
        // The floor the character stands on decides about the hold, not the touched part that led
        // here.
        if (floorHit && world.ReadFloorPart(floorHit, floor) && floor.playRegionHold) {
          playRegionHold = 30;
          playRegionId = -2;
        }
        break;
      }
      default:
        break;
    }
  }
  ClearTouchedHits();
}

// The result is a band times 256, plus 0 to 255 for nearness, plus the authority bonus, clamped to
// 0 through 0x7fff. With skip level 0, a type other than 4 and no bonus, the band is 5 + 1 = 6; at
// distance 32 the nearness is 127, giving 1536 + 127 = 1663.
tl_int32 ChrIns::ComputeUpdatePriority() const {
  const bool inactive = IsEntryInactive();
  if (!inactive && skipLevel < -1) return 0;
  if (entry && entry->actionFlags && (entry->actionFlags->flags & 1)) return 0;
  const tl_int32 level = inactive ? -1 : skipLevel;
  tl_int32 b = 0;
  switch (level) {
    case -1: b = 4; break;
    case 0: b = 5; break;
    case 2: b = 3; break;
    case 5: b = (stateFlags & 0x08) ? 3 : 0; break;
    default: b = 0; break;
  }
  // Bands above zero move up by one, which leaves band 1 to type 4 alone. Band 0 stays 0 for every
  // type.
  if (b > 0) b = (chrType == 4) ? 1 : b + 1;
  tl_float32 here[4];
  // Without a local player the distance is measured from the world origin.
  tl_float32 there[4] = {0, 0, 0, 1};
  GetPhysicsPosition(here);
  if (const ChrIns* player = PresenceLocalPlayer()) player->GetPhysicsPosition(there);
  const tl_float32 dx = there[0] - here[0], dy = there[1] - here[1], dz = there[2] - here[2];
  const tl_float32 d = __builtin_sqrtf(dx * dx + dy * dy + dz * dz);
  // The factor is 1/64, so nearness falls to zero at 64 units and stays there.
  tl_float32 t = d * 0.015625f;
  if (t > 1.0f) t = 1.0f;
  // Summed in 64 bits so that a large bonus reaches the clamp below instead of overflowing.
  const tl_int64 priority = static_cast<tl_int64>(b) * 256 + updateAuthorityBonus + static_cast<tl_int32>((1.0f - t) * 255.0f);
  if (priority < 0) return 0;
  if (priority > 0x7fff) return 0x7fff;
  return static_cast<tl_int32>(priority);
}

}  // namespace NS_ZARN
