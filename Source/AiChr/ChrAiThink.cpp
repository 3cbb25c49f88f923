/*
 * Ties a ComManipulator's character to an AI think and answers the think's questions about the
 * world. CreateChrAiThink makes the think through the world AI manager, sets it up and replays the
 * character's settings record; BindOwner then attaches the adapter through which the think reads
 * and commands the character. Target kinds resolve either to an accessor or to a plain point, and
 * GetTargetPosition tries them in that order before adding an offset. The installer has to run
 * before thinks are created, because creation is refused unless the registered maker is the one
 * defined here.
 */
#include "Source/AiChr/ChrAiThink.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiChr/ChrAiNotification.h"
#include "Source/AiChr/ChrAiTargeting.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/AiTarget/TeamHostility.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/ObjActInfo.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/ZarnRegion.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"
#include "Source/NaviWorld/NaviDebugDraw.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

AiVec4 ToAi(const Vec4& v) { return AiVec4{v.x, v.y, v.z, v.w}; }
Vec4 ToVec(const AiVec4& v) { return Vec4{v.x, v.y, v.z, v.w}; }

// CreateChrAiThink compares the registered maker with this function's address; that comparison is
// what makes its later static cast to ChrAiThink valid. A failed allocation gives null.
AiThink* MakeChrAiThink(void* owner, tl_int32 worldBlockIndex) {
  return new (std::nothrow) ChrAiThink(owner, worldBlockIndex);
}

}  // namespace

bool ComThinkOwnerAdapter::HasCharacter() const { return owner && owner->GetChrIns(); }

// Two fallbacks exist: without an owner the base class answers, while an owner that writes nothing
// leaves the preset origin with w = 1.
AiVec4 ComThinkOwnerAdapter::GetPosition() const {
  if (!owner) return AiThinkOwner::GetPosition();
  Vec4 v{0.0f, 0.0f, 0.0f, 1.0f};
  owner->GetPosition(&v);
  return ToAi(v);
}

AiVec4 ComThinkOwnerAdapter::GetAngles() const {
  if (!owner) return AiVec4{};
  Vec4 v{0.0f, 0.0f, 0.0f, 0.0f};
  owner->GetAngles(&v);
  return ToAi(v);
}

tl_int32 ComThinkOwnerAdapter::GetHandle() const { return owner ? owner->GetHandle() : -1; }

tl_float32 ComThinkOwnerAdapter::GetHp() const {
  const ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  return chr ? static_cast<tl_float32>(chr->hp) : 0.0f;
}

tl_int32 ComThinkOwnerAdapter::GetMaxHp() const {
  const ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  return chr ? chr->maxHp : 0;
}

bool ComThinkOwnerAdapter::IsIdle() const { return owner && owner->IsActionNeutral(); }

// An owner, its controller and the controller's flags may each be missing; the answer is then 0,
// the same as no flag set.
tl_uint32 ComThinkOwnerAdapter::GetCancelFlags() const {
  const ActionFlags* flags = owner && owner->GetCtrl() ? owner->GetCtrl()->GetActionFlags() : nullptr;
  return flags ? flags->cancelFlags : 0u;
}

tl_uint32 ComThinkOwnerAdapter::GetActionStateFlags() const {
  const ActionFlags* flags = owner && owner->GetCtrl() ? owner->GetCtrl()->GetActionFlags() : nullptr;
  return flags ? flags->actionFlags : 0u;
}

void ComThinkOwnerAdapter::ChangeWeapon(tl_int32 slot, tl_int32 index) {
  if (owner) owner->SetEquipSlotRequest(slot, index);
}
void ComThinkOwnerAdapter::ChangeEquipMagic(tl_int32 index) {
  if (owner) owner->SelectMagic(index);
}
void ComThinkOwnerAdapter::ChangeEquipItem(tl_int32 index) {
  if (owner) owner->SelectWeapon(index);
}
tl_int32 ComThinkOwnerAdapter::GetEquipWeaponIndex(tl_int32 hand) const {
  return owner ? owner->GetEquipSlotValue(hand) : 0;
}
tl_int32 ComThinkOwnerAdapter::GetEquipMagicIndex() const { return owner ? owner->GetMagicIndex() : -1; }
bool ComThinkOwnerAdapter::IsFlying() const { return owner && owner->IsStatusBitSet(); }
bool ComThinkOwnerAdapter::IsLanding() const { return owner && owner->IsStable(); }

tl_int32 ComThinkOwnerAdapter::GetAnimIdOffset() const {
  const ChrCtrl* ctrl = owner ? owner->GetCtrl() : nullptr;
  return ctrl && ctrl->animCtrl ? ctrl->animCtrl->GetAnimIdOffset(AnimCtrl::kOffsetTimeAct) : 0;
}
bool ComThinkOwnerAdapter::IsThrowing() const {
  const ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  return chr && chr->throwNode && ThrowNode::IsActive(chr->throwNode);
}
void ComThinkOwnerAdapter::ChangeMoveAnimParam(tl_int32 value) {
  if (ChrCtrl* ctrl = owner ? owner->GetCtrl() : nullptr) ctrl->SetMoveParamIndex(value, 0.0f);
}

// The back pointer is cleared only if the manipulator still points at this think, so a think that
// has already been replaced does not unhook its successor. The manipulator is read here and must
// therefore still exist.
ChrAiThink::~ChrAiThink() {
  // The owner is held as a void pointer, so this cast relies on CreateChrAiThink having passed a
  // ComManipulator and not some base or derived pointer of it.
  auto* m = static_cast<ComManipulator*>(GetOwner());
  if (m && m->think == static_cast<ComThink*>(this)) m->think = nullptr;
}

// Mirrors the think's replan state into the record, under the same state test as the event
// services, so that a replacement think replans too if this one had not yet done so.
void ComThinkOwnerAdapter::SetReplanPending(bool on) {
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (chr && chr->ManipulatorStateIs6()) chr->aiSettings.replanPending = on ? 1 : 0;
}

// Unlike the replan flag, these two fields are written whatever state the manipulator is in.
void ComThinkOwnerAdapter::SetEventGoal(bool on, tl_int32 counter) {
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (!chr) return;
  chr->aiSettings.eventGoal = on ? 1 : 0;
  chr->aiSettings.eventGoalCounter = counter;
}

// Turns candidate indexes into the area's action ids. The list is fetched only for an area inside
// the links' range; without a list, or with an index outside it, the slot gets -1, so ids from an
// earlier area do not linger.
void ChrAiThink::UpdateObjActReservations() {
  objActCandidates_.Update();
  ObjActCandidateLinks& links = GetObjActCandidateLinks();
  const tl_int32 area = GetWorldIdx();
  tl_int32 count = 0;
  const tl_int32* list = area >= 0 && area < links.GetAreaCount() ? links.GetAreaObjActList(area, &count) : nullptr;
  for (tl_int32 k = 0; k < kObjActSlots; ++k) {
    const tl_int32 i = objActCandidates_.GetActionIndex(k);
    // With count 3, index 2 gives list[2], while index 3 or -1 gives -1. Without a list count
    // stays 0 and the null test decides.
    objActReserve.id[k][0] = list && i >= 0 && i < count ? list[i] : -1;
  }
  objActReserve.requested = objActCandidates_.hasCandidates;
}

bool ComThinkOwnerAdapter::HasObject(tl_int32 objHandle) const {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  return objHandle != -1 && objects && objects->GetObjInsByHandle(objHandle);
}

// The yaw comes from the x and z of the frame's third row: (0, 0, 1) gives 0 and (1, 0, 0) gives
// about 1.571, a quarter turn. On failure neither output is written.
bool ComThinkOwnerAdapter::GetObjectActionPoint(tl_int32 objHandle, tl_int32 dummyId, AiVec4* position,
                                                tl_float32* yaw) const {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  const ObjIns* obj = objHandle != -1 && objects ? objects->GetObjInsByHandle(objHandle) : nullptr;
  if (!obj) return false;
  Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
  Mtx44 frame;
  GetObjActDmyPoly(*obj, dummyId, &p, &frame);
  *position = AiVec4{p.x, p.y, p.z, 1.0f};
  *yaw = std::atan2(frame.m[2][0], frame.m[2][2]);
  return true;
}

// Only the yaw is passed on; pitch and roll become 0, so the character is stood upright at the
// point.
bool ComThinkOwnerAdapter::PlaceByScript(const AiVec4& position, tl_float32 yaw) {
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (!chr) return false;
  const tl_float32 p[4] = {position.x, position.y, position.z, 1.0f};
  const tl_float32 angles[4] = {0.0f, yaw, 0.0f, 0.0f};
  chr->SetPositionAndAngles(p, angles, false);
  return true;
}

void ComThinkOwnerAdapter::AllowTriggerNearObjAct(tl_int32 block) {
  WorldObjActManImpl* acts = WorldObjActManImpl::GetInstance();
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (!acts || !chr) return;
  if (ObjActInfo* record = acts->FindNearestToChr(block, chr)) record->Request();
}

bool ComThinkOwnerAdapter::HasActionRequest() const {
  const ActionFlags* flags = owner && owner->GetCtrl() ? owner->GetCtrl()->GetActionFlags() : nullptr;
  return flags && flags->ladderState != -1;
}

bool ComThinkOwnerAdapter::HasPendingActionRequest() const {
  const ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  return chr && chr->HasPendingActionRequest();
}

// The node index means something only within the think's current mesh part, so both come from
// self. A missing part or a failed lookup gives 0.
tl_uint32 ComThinkOwnerAdapter::GetNodeFlags() const {
  const NaviMeshParts* part = self ? self->GetMeshPart() : nullptr;
  tl_uint32 flags = 0;
  if (!part || !part->GetNodeFlags(self->GetMeshNodeIndex(), &flags)) return 0;
  return flags;
}

// Both nodes must be known: -1 on either side means there is nothing to compare, so the first node
// after placement does not count as a change.
bool ComThinkOwnerAdapter::HasChangedNode() const {
  const ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  const ChrNavPosition* nav = chr && self && self->GetMeshPart() ? chr->navPosition : nullptr;
  return nav && nav->node != -1 && nav->prevNode != -1 && nav->node != nav->prevNode;
}

// The search needs a map block. A character without one of its own uses the block of the world's
// current map, and if that is unknown too the answer is -1.
tl_int32 ComThinkOwnerAdapter::FindNearestLadderObject() const {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  const ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (!objects || !chr) return -1;
  tl_int32 block = chr->blockIndex;
  if (block < 0) {
    // The field's current block, by the world's current map id.
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const auto* world = chrs ? dynamic_cast<const WorldRes*>(chrs->worldInfo) : nullptr;
    block = world ? world->FindBlockIndexByMapId(world->GetCurrentMapId()) : -1;
  }
  if (block < 0) return -1;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  chr->GetPhysicsPosition(p);
  const ObjIns* found = objects->FindObjAtHeight(block, Vec4{p[0], p[1], p[2], 1.0f});
  return found ? found->GetHandle() : -1;
}

// Distances are compared squared and strictly, with height included. For distance 2 the limit is
// 4: a character 1.9 away (3.61) counts, one exactly 2 away does not. Null entries and characters
// without a pending action request are passed over. The own character is not excluded.
bool ComThinkOwnerAdapter::IsActingChrNear(const AiVec4& point, tl_float32 distance) const {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return false;
  const tl_float32 within = distance * distance;
  auto near = [&](const ChrIns* chr) {
    if (!chr || !chr->HasPendingActionRequest()) return false;
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    chr->GetPhysicsPosition(p);
    const tl_float32 dx = p[0] - point.x, dy = p[1] - point.y, dz = p[2] - point.z;
    return dx * dx + dy * dy + dz * dz < within;
  };
  for (tl_int32 i = 0; i < man->players.count; ++i) {
    if (near(man->players.GetChr(i))) return true;
  }
  // The block array is tested in the loop condition, so a count without an array ends the search
  // instead of reading through null.
  for (tl_int32 b = 0; b < man->blockCount && man->blocks; ++b) {
    for (tl_int32 i = 0; i < man->blocks[b].chrs.count; ++i) {
      if (near(man->blocks[b].chrs.GetChr(i))) return true;
    }
  }
  return false;
}

// The reservation is made in the name of the owner's handle, which is -1 when there is no owner;
// KickObjAct, in contrast, refuses without a character.
bool ComThinkOwnerAdapter::ReserveObjAct(tl_int32 block, tl_int32 id) {
  WorldObjActManImpl* acts = WorldObjActManImpl::GetInstance();
  return acts && acts->ReserveObjAct(block, id, GetHandle());
}

bool ComThinkOwnerAdapter::KickObjAct(tl_int32 block, tl_int32 id) {
  WorldObjActManImpl* acts = WorldObjActManImpl::GetInstance();
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  return acts && chr && acts->ExecuteByIndexAs(block, id, chr);
}

void ComThinkOwnerAdapter::SetDebugSelected() {
  if (ChrIns* chr = owner ? owner->GetChrIns() : nullptr) chr->debugFlags |= 0x02;
}

// out is reset first, so a caller without a top target gets the default record and no leftovers.
// position is where the targeting places the target, which may be a remembered place;
// referencePoint is where the character itself is, if its handle still resolves.
void ChrAiThink::GetTarget(ManipulatorTarget* out) const {
  *out = ManipulatorTarget();
  const AiThinkTargeting* t = GetTargeting();
  if (!t || !t->HasTopTarget()) return;
  out->handle = t->GetTopTargetHandle();
  out->chr = out->handle != -1 ? GetChrActionLinks().FindChrByHandle(out->handle) : nullptr;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  t->GetTopTargetPosition(p);
  out->position = Vec4{p[0], p[1], p[2], 1.0f};
  if (out->chr) {
    // Preset with the targeting's position, so the reference point stays sensible if GetPosition
    // writes nothing.
    tl_float32 at[4] = {p[0], p[1], p[2], 1.0f};
    out->chr->GetPosition(at);
    out->referencePoint = Vec4{at[0], at[1], at[2], 1.0f};
  } else {
    out->referencePoint = out->position;
  }
  out->empty = false;
}

bool ChrAiThink::GetFirstTargetPosition(Vec4* out) const {
  const AiThinkTargeting* t = GetTargeting();
  if (!t || !t->HasTopTarget()) return false;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  t->GetTopTargetPosition(p);
  *out = Vec4{p[0], p[1], p[2], 1.0f};
  return true;
}

bool ChrAiThink::ReceiveNotification(const AiNotification& notification) {
  return DispatchNotification(*this, &notification);
}

// Replays what events recorded while no think could take it. Handles of -1 and parameter ids of 0
// or below mean nothing was recorded and are skipped. It must follow Setup, so that a recorded
// think parameter replaces the one from the manipulator.
void ChrAiThink::ApplyAiSettings(const ChrAiSettings& settings) {
  if (settings.replanPending) SetReplanRequest(true);
  for (tl_int32 i = 0; i < 4; ++i) eventRequest[i] = settings.eventRequest[i];
  if (settings.thinkParamId > 0) ChangeThinkParam(settings.thinkParamId);
  AiThinkTargeting* t = GetTargeting();
  if (t) {
    // This only raises a flag for the next targeting update, while the three target calls below
    // act immediately. The forced target comes before the plain one because it resets the targets,
    // which would discard one added earlier.
    if (settings.removeAllRequest) t->removeAllRequest = true;
    if (settings.forcedBattleTargetHandle != -1) t->ResetAndAddBattleTarget(settings.forcedBattleTargetHandle);
    if (settings.battleTargetHandle != -1) t->AddBattleTargetByHandle(settings.battleTargetHandle);
    if (settings.eventTargetHandle != -1) t->SetEventTarget(settings.eventTargetHandle);
  }
  eventMoveTargetPos = AiVec4{settings.eventMoveTargetPos[0], settings.eventMoveTargetPos[1],
                              settings.eventMoveTargetPos[2], settings.eventMoveTargetPos[3]};
}

// Can be called repeatedly: it returns early while owner, controller and attachment are unchanged.
// The controller is compared too, since the same owner may come back with a different one, and the
// bindings then have to be renewed. Passing reset rebinds regardless.
void ChrAiThink::BindOwner(ComThinkOwner* owner, bool reset) {
  const void* ctrl = owner ? owner->GetCtrl() : nullptr;
  if (!reset && owner == adapter_.owner && ctrl == boundCtrl_ && GetThinkOwner()) return;
  adapter_.owner = owner;
  boundCtrl_ = ctrl;
  // The self target first: attaching sizes the route manager's path by the character.
  const ChrIns* chr = GetChrIns();
  selfTarget_.Bind(chr ? chr->GetEntry() : nullptr);
  adapter_.self = &selfTarget_;
  // A null owner attaches null rather than the empty adapter, so GetThinkOwner tells later callers
  // that nobody is there.
  AttachOwner(owner ? &adapter_ : nullptr);
}

void ChrAiThink::RegisterDebugMenu(DbgMenuItemNode* parent) { AiThink::RegisterDebugMenu(parent); }

// ---- think targets

namespace {

// Drops height and w but keeps the length of what is left, so a flattened unit vector can be
// shorter than 1.
Vec4 Flat(const Vec4& v) { return Vec4{v.x, 0.0f, v.z, 0.0f}; }

// A zero vector comes back unchanged instead of being divided by zero; callers then get no offset.
// The w component is not scaled.
Vec4 Normalised(Vec4 v) {
  const tl_float32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l > 0.0f) {
    v.x /= l;
    v.y /= l;
    v.z /= l;
  }
  return v;
}

Vec4 Scaled(const Vec4& v, tl_float32 s) { return Vec4{v.x * s, v.y * s, v.z * s, v.w * s}; }

// The point's forward and right from its angles (pitch, yaw, roll): the third and the
// first row of Ry(yaw) Rz(roll) Rx(pitch), y cleared.
void PointAxes(const Vec4& angles, Vec4* forward, Vec4* right) {
  // With angles of 0 forward is (0, 0, 1) and right (1, 0, 0); a yaw of 90 degrees turns them to
  // (-1, 0, 0) and (0, 0, 1). Clearing y does not restore the length: at a pitch of 60 degrees
  // forward is (0, 0, 0.5), so an offset along it covers half the distance.
  const tl_float32 ca = std::cos(angles.x), sa = std::sin(angles.x);
  const tl_float32 cb = std::cos(angles.y), sb = std::sin(angles.y);
  const tl_float32 cg = std::cos(angles.z), sg = std::sin(angles.z);
  // Rows of Rz(g) Rx(a).
  const tl_float32 zx[3][3] = {{cg, -sg * ca, sg * sa}, {sg, cg * ca, -cg * sa}, {0.0f, sa, ca}};
  // Ry(b): rows (cb, 0, sb), (0, 1, 0), (-sb, 0, cb).
  *right = Vec4{cb * zx[0][0] + sb * zx[2][0], 0.0f, cb * zx[0][2] + sb * zx[2][2], 0.0f};
  *forward = Vec4{-sb * zx[0][0] + cb * zx[2][0], 0.0f, -sb * zx[0][2] + cb * zx[2][2], 0.0f};
}

}  // namespace

// Kinds 0 to 9 share the system's target 0 and 10 to 19 its target 1, so kind 15 is target 1. The
// player and event-point accessors are members refilled on each request: the pointer dies with the
// think and its contents change at the next request for that kind. Null tells GetTargetPosition to
// try GetPointByKind.
const ITargetCharaAccessor* ChrAiThink::GetTargetByKind(tl_int32 kind) const {
  if (kind == -1) return &selfTarget_;
  if (kind == 21) {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    const ChrIns* local = man ? static_cast<const ChrIns*>(man->localPlayer) : nullptr;
    // The handle is set on every request because the local player can change or be absent; -1 then
    // replaces the old handle.
    localPlayerTarget_.SetHandle(local ? local->GetHandle() : -1);
    return &localPlayerTarget_;
  }
  if (kind == 102) {
    eventMoveTarget_.SetPosition(Vec4{eventMoveTargetPos.x, eventMoveTargetPos.y, eventMoveTargetPos.z, eventMoveTargetPos.w});
    eventMoveTarget_.SetDirection(Vec4{eventMoveTargetDir.x, eventMoveTargetDir.y, eventMoveTargetDir.z, 0.0f});
    eventMoveTarget_.SetRadius(eventMoveTargetRadius);
    return &eventMoveTarget_;
  }
  const TargetingSystem* t = GetTargetingSystemOf(const_cast<ChrAiThink*>(this));
  if (!t) return nullptr;
  if (kind >= 0 && kind <= 9) return t->GetTarget(0);
  if (kind >= 10 && kind <= 19) return t->GetTarget(1);
  if (kind == 20) return t->GetEventTarget();
  if (kind == 22) {
    const TargetInfo* low = t->GetList().FirstOfKind(kTargetLowHpFriend);
    return low ? low->GetAccessor() : nullptr;
  }
  return nullptr;
}

// Angles and radius are zeroed up front, so kinds that give only a place leave them neutral. The
// position has no such preset: after a false answer the caller must not use it.
bool ChrAiThink::GetPointByKind(tl_int32 kind, Vec4* position, Vec4* angles, tl_float32* radius) const {
  const ChrIns* chr = GetChrIns();
  const TargetingSystem* t = GetTargetingSystemOf(const_cast<ChrAiThink*>(this));
  *angles = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  *radius = 0.0f;
  switch (kind) {
    case 100:
    case 111:
      if (!chr) return false;
      *position = Vec4{chr->homePosition[0], chr->homePosition[1], chr->homePosition[2], chr->homePosition[3]};
      *angles = Vec4{chr->initialAngles[0], chr->initialAngles[1], chr->initialAngles[2], 0.0f};
      return true;
    case 102:
      *position = ToVec(eventMoveTargetPos);
      *angles = Vec4{eventMoveTargetDir.x, eventMoveTargetDir.y, eventMoveTargetDir.z, 0.0f};
      *radius = eventMoveTargetRadius;
      return true;
    case 107: {
      Vec4 dir{0.0f, 0.0f, 0.0f, 0.0f};
      tl_float32 value = 0.0f;
      if (!t || !t->GetList().GetMarker(position, &dir, &value)) return false;
      *angles = dir;
      *radius = value;
      return true;
    }
    case 112:
      *position = ToVec(objActTargetPos);
      return true;
    case 114:
      *position = ToVec(moveTargetPos);
      return true;
    case 103: {
      // The current move point of the patrol route.
      AiVec4 at, rot;
      // A negative number means no move point is current. Nothing is written to the position until
      // the lookup has succeeded.
      if (movePointNumber < 0 || !GetMovePoint(movePointNumber, &at, &rot)) return false;
      *position = ToVec(at);
      *angles = Vec4{rot.x, rot.y, rot.z, 0.0f};
      return true;
    }
    case 118: {
      const TargetInfo* last = t ? t->GetList().FirstOfKind(kTargetLastSightPos) : nullptr;
      if (!last) return false;
      *position = last->pos.Position();
      return true;
    }
    case 119: {
      // Unlike the last-sight kind above, a missing corpse entry still answers true, with a
      // position of all zeros.
      const TargetInfo* corpse = t ? t->GetList().FirstOfKind(kTargetNearCorpsePos) : nullptr;
      *position = corpse ? corpse->pos.Position() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
      return true;
    }
    case 104: {
      // The character's current navigation-mesh triangle.
      const RouteManager* route = GetRouteManager();
      if (!route) return false;
      *position = route->GetCurrentTriangleCentroid();
      return true;
    }
    case 108:
    case 109:
    case 110: {
      // The centroids of the flagged triangles of the top enemy's mesh part, seen from the
      // top enemy.
      const ITargetCharaAccessor* top = t ? t->GetTarget(0) : nullptr;
      // The top enemy may exist without a mesh part, for instance when it is not on a known mesh;
      // there are then no triangles to choose from and the answer is false.
      const NaviMeshParts* part = top ? top->GetMeshPart() : nullptr;
      if (!part) return false;
      Vec4 from{0.0f, 0.0f, 0.0f, 1.0f};
      top->GetPosition(&from);
      constexpr tl_uint32 kMask = 0x2000000u;
      *position = kind == 108   ? NaviFarthestFlaggedCentroid(from, part, kMask)
                  : kind == 109 ? NaviNearestFlaggedCentroid(from, part, kMask)
                                : NaviPickFlaggedCentroid(from, part, kMask);
      *angles = OwnAngles();
      return true;
    }
    case 105:
    case 106: {
      // The gates of the top enemy's mesh part: the farthest seen from the top enemy, the
      // nearest seen from the character.
      const ITargetCharaAccessor* top = t ? t->GetTarget(0) : nullptr;
      const NaviMeshParts* part = top ? top->GetMeshPart() : nullptr;
      if (!part) return false;
      Vec4 from{0.0f, 0.0f, 0.0f, 1.0f};
      // The viewpoint must be settled before the pick, because NaviPickGates returns the farthest
      // and the nearest gate for one single viewpoint. Kind 105 then takes the farthest, 106 the
      // nearest.
      if (kind == 105) {
        top->GetPosition(&from);
      } else {
        selfTarget_.GetPosition(&from);
      }
      const NaviGatePicks picks = NaviPickGates(from, part);
      *position = kind == 105 ? picks.farthestPosition : picks.nearestPosition;
      *angles = OwnAngles();
      return true;
    }
    case 115:
      return NearestRoutePointToTopEnemy(position, angles);
    case 116:
    case 117:
    case 120:
      return ReservedActionPoint(position);
    default:
      return false;
  }
}

// Without an attached owner the angles are those of a default AiVec4. The fourth component is set
// to 0.
Vec4 ChrAiThink::OwnAngles() const {
  const AiThinkOwner* owner = GetThinkOwner();
  const AiVec4 a = owner ? owner->GetAngles() : AiVec4{};
  return Vec4{a.x, a.y, a.z, 0.0f};
}

// Scans the route's point words for the one closest to the top enemy, not to the character.
// Distances stay squared since only their order matters. The outputs are written solely when a
// candidate wins, so a false answer leaves them alone.
bool ChrAiThink::NearestRoutePointToTopEnemy(Vec4* position, Vec4* angles) const {
  const TargetingSystem* t = GetTargetingSystemOf(const_cast<ChrAiThink*>(this));
  const ITargetCharaAccessor* top = t ? t->GetTarget(0) : nullptr;
  auto* source = const_cast<ChrAiThink*>(this)->GetRoutePointSource();
  if (!top || !source || !source->HasRoutePoints()) return false;
  Vec4 enemy{0.0f, 0.0f, 0.0f, 1.0f};
  top->GetPosition(&enemy);
  bool found = false;
  tl_float32 best = 0.0f;
  const tl_int32 count = source->GetPointListCount() - 1;  // the stored count is one more
  for (tl_int32 i = 0; i < kRoutePointWords; ++i) {
    const tl_int32 k = source->GetRoutePointWord(i);
    Vec4 at{0.0f, 0.0f, 0.0f, 1.0f}, rot{0.0f, 0.0f, 0.0f, 0.0f};
    // Words outside 0 to count - 1 and points that cannot be read are skipped, so gaps in the word
    // array do no harm. With a stored count of 5, words 0 to 3 are accepted.
    if (k < 0 || k >= count || !source->GetMapPoint(k, &at, &rot)) continue;
    const tl_float32 dx = at.x - enemy.x, dy = at.y - enemy.y, dz = at.z - enemy.z;
    const tl_float32 d = dx * dx + dy * dy + dz * dz;
    if (found && !(d < best)) continue;  // the first nearest stays
    found = true;
    best = d;
    *position = at;
    *angles = Vec4{rot.x, rot.y, rot.z, 0.0f};
  }
  return found;
}

// Although const, this call has an effect outside the think: it reserves the first slot's action
// again before reading it. The result of that is not tested, so a position can come back even if
// the reservation was refused.
bool ChrAiThink::ReservedActionPoint(Vec4* position) const {
  WorldObjActManImpl* acts = WorldObjActManImpl::GetInstance();
  const tl_int32 id = objActReserve.id[0][0];
  const tl_int32 block = GetWorldIdx();
  if (!acts || id == -1) return false;
  // Asking renews the reservation for the character.
  acts->ReserveObjAct(block, id, adapter_.GetHandle());
  const ObjActInfo* record = acts->GetObjActInfo(block, id);
  const ObjIns* obj = record ? record->GetObject() : nullptr;
  // The stand point's id comes from the action's state, so a record without an object or a state
  // has no position to give.
  if (!obj || !record->state) return false;
  Vec4 at{0.0f, 0.0f, 0.0f, 1.0f};
  Mtx44 frame;
  GetObjActDmyPoly(*obj, record->state->GetStandDmyPolyId(), &at, &frame);
  *position = Vec4{at.x, at.y, at.z, 1.0f};
  return true;
}

// Moves from the target by radius plus distance along a direction chosen by type. With the
// character at the origin, a target at (0, 0, 10), radius 1 and distance 2, the offset is 3: type
// 6, back towards the character, gives z = 7 and type 5, beyond the target, z = 13. Types 1 to 4
// use the target's own front, back, left and right, 9 goes up, and an unknown type leaves the
// direction at zero, so the target's own position results.
bool ChrAiThink::GetTargetPosition(tl_int32 kind, tl_int32 type, tl_float32 distance, AiVec4* out) const {
  if (kind == -2) return false;
  Vec4 self{0.0f, 0.0f, 0.0f, 1.0f};
  selfTarget_.GetPosition(&self);
  if (const ITargetCharaAccessor* a = GetTargetByKind(kind)) {
    Vec4 at{0.0f, 0.0f, 0.0f, 0.0f}, dir{0.0f, 0.0f, 0.0f, 0.0f}, f{0.0f, 0.0f, 0.0f, 0.0f}, r{0.0f, 0.0f, 0.0f, 0.0f};
    a->GetPosition(&at);
    a->GetFrontDirection(&f);
    a->GetRightDirection(&r);
    // Normalising comes before flattening, so height difference shortens the result. For a target
    // 3 ahead and 4 above, the unit vector (0, 0.8, 0.6) becomes (0, 0, 0.6), and an offset of 3
    // moves the point 1.8 for types 5 and 6.
    const Vec4 to = Flat(Normalised(Vec4{at.x - self.x, at.y - self.y, at.z - self.z, 0.0f}));
    switch (type) {
      case 1: dir = Normalised(Flat(f)); break;
      case 2: dir = Scaled(Normalised(Flat(f)), -1.0f); break;
      case 3: dir = Scaled(Flat(r), -1.0f); break;
      case 4: dir = Flat(r); break;
      case 5: dir = to; break;
      case 6: dir = Scaled(to, -1.0f); break;
      // Swapping x and z with one sign changed gives a right angle on the ground: (0, 0, 1)
      // becomes (1, 0, 0) here and (-1, 0, 0) in type 8. Normalising again removes the shortening
      // that types 5 and 6 keep.
      case 7: dir = Normalised(Vec4{to.z, 0.0f, -to.x, 0.0f}); break;
      case 8: dir = Normalised(Vec4{-to.z, 0.0f, to.x, 0.0f}); break;
      case 9: dir = Vec4{0.0f, 1.0f, 0.0f, 0.0f}; break;
      default: break;
    }
    // The absolute value keeps the side chosen by type: radius 1 with distance -4 gives 3, not -3.
    // The own character's radius is left out, so for kind -1 the distance counts from its centre.
    const tl_float32 offset = std::fabs((kind == -1 ? 0.0f : a->GetRadius()) + distance);
    Vec4 p{at.x + dir.x * offset, at.y + dir.y * offset, at.z + dir.z * offset, at.w + dir.w * offset};
    if (npcParam.row.U8(304, 0) == 5) p.y += a->GetHeight();
    *out = ToAi(p);
    return true;
  }
  Vec4 at{0.0f, 0.0f, 0.0f, 0.0f}, angles{0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 radius = 0.0f;
  // Kinds without an accessor end here. An unknown kind, or one whose data is missing now, answers
  // false and leaves out as the caller had it.
  if (!GetPointByKind(kind, &at, &angles, &radius)) return false;
  Vec4 f{0.0f, 0.0f, 0.0f, 0.0f}, r{0.0f, 0.0f, 0.0f, 0.0f};
  PointAxes(angles, &f, &r);
  const Vec4 to3 = Normalised(Vec4{at.x - self.x, at.y - self.y, at.z - self.z, 0.0f});
  const Vec4 to = Flat(to3);
  Vec4 dir{0.0f, 0.0f, 0.0f, 0.0f};
  switch (type) {
    case 1: dir = f; break;
    case 2: dir = Scaled(f, -1.0f); break;
    case 3: dir = Scaled(r, -1.0f); break;
    case 4: dir = r; break;
    case 5: dir = to; break;
    case 6: dir = Scaled(to, -1.0f); break;
    // Built from the unflattened unit vector and not normalised again, so here a height difference
    // does shorten the sideways step: (0, 0.8, 0.6) gives (0.6, 0, 0).
    case 7: dir = Vec4{to3.z, 0.0f, -to3.x, 0.0f}; break;
    case 8: dir = Vec4{-to3.z, 0.0f, to3.x, 0.0f}; break;
    case 9: dir = Vec4{0.0f, 1.0f, 0.0f, 0.0f}; break;
    default: break;
  }
  const tl_float32 offset = std::fabs(radius + distance);
  *out = ToAi(Vec4{at.x + dir.x * offset, at.y + dir.y * offset, at.z + dir.z * offset, at.w + dir.w * offset});
  return true;
}

// Kinds that do not depend on sight, such as the own character, the local player and the point
// kinds, are visible by definition. The remaining ones share one answer, that for the system's
// current target: kinds 0 and 15 cannot differ.
bool ChrAiThink::IsTargetKindVisible(tl_int32 kind) const {
  if (kind == -2 || kind == -1 || (kind >= 20 && kind <= 22) || (kind >= 100 && kind <= 120)) return true;
  const TargetingSystem* t = GetTargetingSystemOf(const_cast<ChrAiThink*>(this));
  return t && t->IsVisibleCurrTarget();
}

// The best distance starts at the squared limit, so one comparison serves both as range test and
// as search for the minimum; a character exactly at the limit is not taken. The point returned is
// raised by the character's height A, while distances are measured from the unraised positions.
bool ChrAiThink::FindNearestCharacter(tl_float32 within, Vec4* position) const {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return false;
  Vec4 self{0.0f, 0.0f, 0.0f, 1.0f};
  selfTarget_.GetPosition(&self);
  const ChrIns* own = GetChrIns();
  bool found = false;
  tl_float32 best = within * within;
  auto consider = [&](ChrIns* chr) {
    if (!chr || chr == own) return;
    // The unsigned cast sends negative types to the top and the minimum folds everything above 14
    // into 14, which passes the next test. So -1 and 20 are accepted as 14, while 3 and 11 are
    // turned away.
    const tl_uint32 type = std::min<tl_uint32>(static_cast<tl_uint32>(chr->GetChrType()), 14u);
    if (!(type == 0 || (type >= 5 && type <= 9) || type == 13 || type == 14)) return;
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    chr->GetPhysicsPosition(p);
    const tl_float32 dx = p[0] - self.x, dy = p[1] - self.y, dz = p[2] - self.z;
    const tl_float32 d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) {
      best = d2;
      found = true;
      *position = Vec4{p[0], p[1] + chr->GetPhysicsHeightA(), p[2], 1.0f};
    }
  };
  for (tl_int32 i = 0; i < man->players.count; ++i) consider(man->players.GetChr(i));
  for (tl_int32 b = 0; b < man->blockCount && man->blocks; ++b) {
    for (tl_int32 i = 0; i < man->blocks[b].chrs.count; ++i) consider(man->blocks[b].chrs.GetChr(i));
  }
  return found;
}

// The targeting ORs its reaction into the think's interrupt bits, so several hits in one frame add
// up, as their damage does. A null hit still triggers the reaction, with the flag taken as false
// and no damage added.
void ChrAiThink::OnDamage(ChrIns* attacker, const ChrHitRecord* hit) {
  auto* t = dynamic_cast<ChrAiThinkTargeting*>(GetTargeting());
  if (t) t->OnDamaged(interrupt, attacker, hit && hit->flagByte != 0);
  if (hit) damageThisFrame += static_cast<tl_float32>(hit->hpDamage);
}

Vec4 ChrAiThink::GetTargetPoint() const { return ToVec(moveTargetPos); }
Vec4 ChrAiThink::GetWantedAngles() const { return ToVec(turnTargetAngles); }

namespace {

// What the world AI manager's debug pages ask of the characters: a think's character and
// the local player (the sound page's test sound).
class ChrAiDebugLinks : public AiDebugCharacterLinks {
 public:
  void* GetCharacter(AiThink& think) override {
    auto* chr = dynamic_cast<ChrAiThink*>(&think);
    return chr ? chr->GetChrIns() : nullptr;
  }
  // Position and handle are written only when there is a local player; w is set to 1 afterwards,
  // whatever the physics position left there.
  bool GetLocalPlayer(tl_float32 position[4], tl_int32* handle) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const ChrIns* player = chrs ? chrs->localPlayer : nullptr;
    if (!player) return false;
    player->GetPhysicsPosition(position);
    position[3] = 1.0f;
    *handle = player->GetHandle();
    return true;
  }
};
// A single instance with static lifetime, because InstallChrAiThinks hands its address to the
// manager and it has to stay valid afterwards.
ChrAiDebugLinks g_debugLinks;

}  // namespace

// Registers the makers and not any thinks: a think created before this call would get neither this
// class nor its targeting system.
void InstallChrAiThinks() {
  WorldAiManImpl::SetDebugCharacterLinks(&g_debugLinks);
  WorldAiManImpl::SetThinkMaker(&MakeChrAiThink);
  SetAiThinkTargetingMaker(&MakeChrAiThinkTargeting);
  InstallChrAiLinks();
}

// Null means the manager is missing, another maker is registered or the manager could not make the
// think; the caller keeps a manipulator without one. The think is made with the manipulator as its
// opaque owner, which the destructor later casts back.
ComThink* CreateChrAiThink(ComManipulator& m, ChrIns& chr, tl_int32 argument) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man || man->GetThinkMaker() != &MakeChrAiThink) return nullptr;
  // The block of the character's navigation position, else of its placement.
  const WorldBlockInfo* block = chr.GetNavBlockInfo();
  // The navigation block is preferred because a character may have walked out of the block it was
  // placed in; the think should belong to where it is now.
  const tl_uint32 mapId = block ? block->GetMapId() : chr.partRef.GetMapId();
  AiThink* made = man->CreateAiThink(mapId, &m, false);
  if (!made) return nullptr;
  auto* think = static_cast<ChrAiThink*>(made);
  // The manipulator carries the NpcThinkParam id first and the NpcParam id second.
  think->Setup(m.thinkParamIdA, argument, m.thinkParamIdB);
  think->ApplyAiSettings(chr.aiSettings);
  return think;
}

// Thinks of another class, and null, are ignored by the cast. Destruction goes through the manager
// because CreateAiThink gave it the think to keep.
void ReleaseChrAiThink(ComThink* think) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  auto* mine = dynamic_cast<ChrAiThink*>(think);
  // Without the manager its blocks have already released their thinks.
  if (mine && man) man->DestroyAiThink(mine);
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// Kind 111 compares the character's yaw with its initial one; other kinds use the base test. The
// angle is allowed to either side. Initial 3.0 and current -3.0 differ by 6.0, which wraps to
// about -0.283, or 16.2 degrees: true for an angle of 20, false for 10.
bool ChrAiThink::IsLookToTarget(tl_int32 kind, tl_float32 angle) const {
  if (kind != 111) return AiThink::IsLookToTarget(kind, angle);
  const ChrIns* chr = GetChrIns();
  const AiThinkOwner* owner = GetThinkOwner();
  if (!chr || !owner) return false;
  constexpr tl_float32 kPi = 3.14159265f, kTwoPi = 6.2831853f;
  tl_float32 d = chr->initialAngles[1] - owner->GetAngles().y;
  // Written so that NaN fails it as well. Very large values must not reach the loops: subtracting
  // a full turn from them may no longer change the float, and the loop would not end.
  if (!(std::fabs(d) < 1.0e6f)) return false;
  while (d > kPi) d -= kTwoPi;
  while (d < -kPi) d += kTwoPi;
  return std::fabs(d) <= angle * kPi / 180.0f;
}

// The target's handle is looked up again as a character, since an accessor may stand for a mere
// point. No accessor, no handle or no character gives -1.
tl_int32 ChrAiThink::GetLadderActState(tl_int32 kind) const {
  const ITargetCharaAccessor* a = GetTargetByKind(kind);
  const tl_int32 handle = a ? a->GetHandle() : -1;
  const ChrIns* chr = handle != -1 ? GetChrActionLinks().FindChrByHandle(handle) : nullptr;
  return chr ? chr->ladder.GetStateByte() : -1;
}

bool ChrAiThink::IsObserveTargetInRegion(tl_int32 kind, tl_int32 regionId) const {
  return const_cast<ChrAiThink*>(this)->GetScript().IsInsideTargetRegion(kind, regionId);
}

// Without a character the origin with w = 1 is returned, which a caller cannot distinguish from a
// real point there.
Vec4 ChrAiThink::GetOwnDummyPolyPosition(tl_int32 dummyId) const {
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (ChrIns* chr = GetChrIns()) chr->GetDummyPolyPosition(dummyId, p);
  return Vec4{p[0], p[1], p[2], p[3]};
}

// An unknown region id draws nothing: the shape is drawn only once its record has been read.
void ChrAiThink::DrawObserveRegion(tl_int32 regionId, EzDraw* ezDraw) const {
  WorldPointManImp* points = WorldPointManImp::GetInstance();
  MapPointParam record;
  if (points && ReadMapPoint(points->FindPointByEntityId(regionId), &record)) EzDrawRegionShape(&record, ezDraw);
}

tl_int32 ChrAiThink::GetLocalPlayerChrType() const {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* local = man ? static_cast<const ChrIns*>(man->localPlayer) : nullptr;
  return local ? local->GetChrType() : -1;
}

tl_int32 ChrAiThink::CountFriendsWithin(tl_float32 radius) const {
  const ChrIns* own = GetChrIns();
  return own ? CountFriendlyCharactersNear(*own, radius) : 0;
}

bool ChrAiThink::IsOwnLocalPlayer() const {
  const ChrIns* chr = GetChrIns();
  return chr && chr->IsLocalPlayer();
}

// The character's NPC-player test (slot 42: a player character of an NPC player number).
bool ChrAiThink::IsOwnNpcPlayer() const {
  const ChrIns* chr = GetChrIns();
  return chr && chr->Query42();
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// The think runs first, so that observers and targeting are drawn in the state this frame's update
// left them in.
void ChrAiThink::Update(tl_float32 dt) {
  AiThink::Update(dt);
  EzDraw* ez = GetWorldDebugEzDraw();
  observers_.DrawObservers(this, observeTest_, ez);
  if (const TargetingSystem* t = GetTargetingSystemOf(this)) t->DebugDraw(ez);
}

// Settings keep their defaults where the manager or the local player is missing, so drawing still
// works without them. The agent path and the mesh tracker are optional and drawn separately.
void ChrAiThink::DrawDebug() {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez) return;
  DebugDrawSettings settings;
  if (const WorldAiManImpl* man = WorldAiManImpl::GetInstance()) {
    settings.managerBits = man->debugDrawBits;
    settings.distance = man->debugDrawDistance;
    settings.onlyEnabled = man->onlyEnableDrawOnChr;
  }
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (const ChrIns* player = chrs ? chrs->localPlayer : nullptr) {
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    player->GetPhysicsPosition(p);
    settings.viewer = AiVec4{p[0], p[1], p[2], 1.0f};
  }
  DebugDraw(ez, settings);
  if (RouteManager* route = GetRouteManager()) {
    if (const NvmAgentPath* agent = route->GetAgentPath()) NaviDrawAgentRoutes(*agent, ez);
  }
  if (const MeshPositionTracker* tracker = GetMeshTracker()) NaviDrawTracker(*tracker, NaviDrawOptions(), ez);
}

tl_int32 ChrAiThink::GetDebugEntityId() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->GetEventEntityId() : -1;
}

void ChrAiThink::BuildMoreDebugPages(DbgMenuItemNode* node) {
  BuildObserverPage(node);
  // The targeting system's page follows the observer page and the think's own items.
  if (TargetingSystem* t = GetTargetingSystemOf(this)) t->BuildDebugMenu(node);
}

// The menu items receive the addresses of this think's observer and test fields and edit them in
// place, so the page must not outlive the think. Without a page node nothing is added.
void ChrAiThink::BuildObserverPage(DbgMenuItemNode* node) {
  DbgMenuItemNode* page = AddDbgMenuStaticLabelNode(node, u"Area Observer");
  if (!page) return;
  AiObserveTestSettings& t = observeTest_;
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<4>(u"領域の描画 : %s", &observers_.drawFlag, 1));
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<4>(u"監視テスト＿するか|Test observe:%s", &t.enabled, 1));
  AddDbgMenuStaticLabel(page, u"======AddObserveAreaのテスト======");
  // The range begins at -2 because negative kinds have meaning: -1 is the own character and -2 is
  // the kind for which GetTargetPosition gives no position.
  AddDbgMenuTweaker<tl_int32>(page, &t.areaBaseKind, u"監視テスト＿監視基点:%d", -2, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &t.areaTargetKind, u"監視テスト＿監視対象:%d", -2, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &t.areaDirType, u"監視テスト＿監視方向:%d", 0, 9, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &t.areaAngle, u"監視テスト＿監視角度|Observe ang:%d", 0, 360, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &t.areaDistance, u"監視テスト＿監視距離|Observe dist:%.1f", 0.0f, 100.0f, 0.1f, 0,
                                1.0f);
  AddDbgMenuStaticLabel(page, u"======AddObserveRegionのテスト======");
  AddDbgMenuTweaker<tl_int32>(page, &t.regionTargetKind, u"監視テスト＿監視対象:%d", -2, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &t.regionEntityId, u"監視テスト＿エンティティID:%d", 0, 99999999, 1, 0, 1.0f);
  AddDbgMenuStaticLabel(page, u"======AddObserveChrDmySphereのテスト======");
  AddDbgMenuTweaker<tl_int32>(page, &t.sphereTargetKind, u"監視テスト＿監視対象:%d", -2, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &t.sphereDummyId, u"監視テスト＿ダミポリID:%d", 0, 255, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &t.sphereRadius, u"Observe radius:%.1f", 0.0f, 100.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &t.type, u"監視テスト＿監視タイプ:%d", 0, 2, 1, 0, 1.0f);
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<4>(u"監視テスト＿描画するか:%s", &t.draw, 1));
}

}  // namespace NS_ZARN
