/*
 * Links game characters to their AI thinks. InstallChrAiThinks registers the maker; after that
 * CreateChrAiThink has the world AI manager build a think in the character's block, sets it up
 * from the manipulator's parameter ids and copies the character's AI settings in. While it runs,
 * the think reaches the character through the owner adapter, whose methods tolerate a null owner,
 * and the manipulator reads targets, move points and angles back from the think. ReleaseChrAiThink
 * returns the think to the manager.
 */
#include "Source/Ai/Chr/ChrAiThink.h"

#include <new>

#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/Chr/ChrAiNotification.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Game/Chr/ChrActionLinks.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Field/WorldInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

AiVec4 ToAi(const Vec4& v) { return AiVec4{v.x, v.y, v.z, v.w}; }
Vec4 ToVec(const AiVec4& v) { return Vec4{v.x, v.y, v.z, v.w}; }

// The owner pointer is the ComManipulator that CreateChrAiThink passes; the destructor casts it
// back to that type, so no other type may be passed here. Null when the heap is exhausted.
AiThink* MakeChrAiThink(void* owner, tl_int32 worldBlockIndex) {
  return new (std::nothrow) ChrAiThink(owner, worldBlockIndex);
}

}  // namespace

bool ComThinkOwnerAdapter::HasCharacter() const { return owner && owner->GetChrIns(); }

// A point carries w = 1 and angles carry w = 0. Without an owner the base class answers for the
// position.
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

bool ComThinkOwnerAdapter::IsIdle() const { return owner && owner->IsActionNeutral(); }

ChrAiThink::~ChrAiThink() {
  auto* m = static_cast<ComManipulator*>(GetOwner());
  // The link is cleared only while it still names this think, so a manipulator that has since been
  // given another think keeps it.
  if (m && m->think == static_cast<ComThink*>(this)) m->think = nullptr;
}

// The flag changes in either direction only while the manipulator state test holds; otherwise the
// stored value stays.
void ComThinkOwnerAdapter::SetReplanPending(bool on) {
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (chr && chr->ManipulatorStateIs6()) chr->aiSettings.replanPending = on ? 1 : 0;
}

void ComThinkOwnerAdapter::SetEventGoal(bool on, tl_int32 counter) {
  ChrIns* chr = owner ? owner->GetChrIns() : nullptr;
  if (!chr) return;
  chr->aiSettings.eventGoal = on ? 1 : 0;
  chr->aiSettings.eventGoalCounter = counter;
}

void ComThinkOwnerAdapter::SetDebugSelected() {
  if (ChrIns* chr = owner ? owner->GetChrIns() : nullptr) chr->debugFlags |= 0x02;
}

// The record is reset first, so without a top target the caller gets default values and nothing
// left from an earlier call. With one, position is where targeting places the target and
// referencePoint is where the character itself stands: targeting at x = 10 and the character at x
// = 12 give 10 and 12. If no character is found for the handle, both are the targeting position.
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
    tl_float32 at[4] = {p[0], p[1], p[2], 1.0f};
    out->chr->GetPosition(at);
    out->referencePoint = Vec4{at[0], at[1], at[2], 1.0f};
  } else {
    out->referencePoint = out->position;
  }
  out->empty = false;
}

// Leaves the output untouched when it returns false.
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

// Runs after Setup, so a positive think parameter id here replaces the one from the manipulator. A
// handle of -1 means no target was given. The event requests and the move position are copied
// unconditionally, also without a targeting system.
void ChrAiThink::ApplyAiSettings(const ChrAiSettings& settings) {
  if (settings.replanPending) SetReplanRequest(true);
  for (tl_int32 i = 0; i < 4; ++i) eventRequest[i] = settings.eventRequest[i];
  if (settings.thinkParamId > 0) ChangeThinkParam(settings.thinkParamId);
  AiThinkTargeting* t = GetTargeting();
  if (t) {
    if (settings.removeAllRequest) t->removeAllRequest = true;
    if (settings.forcedBattleTargetHandle != -1) t->ResetAndAddBattleTarget(settings.forcedBattleTargetHandle);
    if (settings.battleTargetHandle != -1) t->AddBattleTargetByHandle(settings.battleTargetHandle);
    if (settings.eventTargetHandle != -1) t->SetEventTarget(settings.eventTargetHandle);
  }
  eventMoveTargetPos = AiVec4{settings.eventMoveTargetPos[0], settings.eventMoveTargetPos[1],
                              settings.eventMoveTargetPos[2], settings.eventMoveTargetPos[3]};
}

void ChrAiThink::BindOwner(ComThinkOwner* owner, bool reset) {
  const void* ctrl = owner ? owner->GetCtrl() : nullptr;
  // The control pointer is compared as well as the owner, because the same owner may come back
  // with a different control. Passing reset forces the attachment even when nothing changed.
  if (!reset && owner == adapter_.owner && ctrl == boundCtrl_ && GetThinkOwner()) return;
  adapter_.owner = owner;
  boundCtrl_ = ctrl;
  AttachOwner(owner ? &adapter_ : nullptr);
}

Vec4 ChrAiThink::GetTargetPoint() const { return ToVec(moveTargetPos); }
Vec4 ChrAiThink::GetWantedAngles() const { return ToVec(turnTargetAngles); }

void InstallChrAiThinks() {
  WorldAiManImpl::SetThinkMaker(&MakeChrAiThink);
  InstallChrAiLinks();
}

ComThink* CreateChrAiThink(ComManipulator& m, ChrIns& chr, tl_int32 argument) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  // The check on the maker is what makes the downcast below valid: a think built by another maker
  // would not be a ChrAiThink.
  if (!man || man->GetThinkMaker() != &MakeChrAiThink) return nullptr;
  // The block of the character's navigation position, else of its placement.
  const WorldBlockInfo* block = chr.GetNavBlockInfo();
  const tl_uint32 mapId = block ? block->GetMapId() : chr.partRef.GetMapId();
  AiThink* made = man->CreateAiThink(mapId, &m, false);
  if (!made) return nullptr;
  auto* think = static_cast<ChrAiThink*>(made);
  // The manipulator carries the NpcThinkParam id first and the NpcParam id second.
  think->Setup(m.thinkParamIdA, argument, m.thinkParamIdB);
  think->ApplyAiSettings(chr.aiSettings);
  return think;
}

void ReleaseChrAiThink(ComThink* think) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  // A think of another type, or null, yields null here and is left alone.
  auto* mine = dynamic_cast<ChrAiThink*>(think);
  // Without the manager its blocks have already released their thinks.
  if (mine && man) man->DestroyAiThink(mine);
}

}  // namespace NS_ZARN
