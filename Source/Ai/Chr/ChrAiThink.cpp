#include "Source/Ai/Chr/ChrAiThink.h"

#include <new>

#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Field/WorldInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

AiVec4 ToAi(const Vec4& v) { return AiVec4{v.x, v.y, v.z, v.w}; }
Vec4 ToVec(const AiVec4& v) { return Vec4{v.x, v.y, v.z, v.w}; }

AiThink* MakeChrAiThink(void* owner, tl_int32 worldBlockIndex) {
  return new (std::nothrow) ChrAiThink(owner, worldBlockIndex);
}

}  // namespace

bool ComThinkOwnerAdapter::HasCharacter() const { return owner && owner->GetChrIns(); }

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

void ChrAiThink::BindOwner(ComThinkOwner* owner, bool reset) {
  const void* ctrl = owner ? owner->GetCtrl() : nullptr;
  if (!reset && owner == adapter_.owner && ctrl == boundCtrl_ && GetThinkOwner()) return;
  adapter_.owner = owner;
  boundCtrl_ = ctrl;
  AttachOwner(owner ? &adapter_ : nullptr);
}

Vec4 ChrAiThink::GetTargetPoint() const { return ToVec(moveTargetPos); }
Vec4 ChrAiThink::GetWantedAngles() const { return ToVec(turnTargetAngles); }

void InstallChrAiThinks() { WorldAiManImpl::SetThinkMaker(&MakeChrAiThink); }

ComThink* CreateChrAiThink(ComManipulator& m, ChrIns& chr, tl_int32 argument) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man || man->GetThinkMaker() != &MakeChrAiThink) return nullptr;
  // The block of the character's navigation position, else of its placement.
  const WorldBlockInfo* block = chr.GetNavBlockInfo();
  const tl_uint32 mapId = block ? block->GetMapId() : chr.partRef.GetMapId();
  AiThink* made = man->CreateAiThink(mapId, &m, false);
  if (!made) return nullptr;
  auto* think = static_cast<ChrAiThink*>(made);
  // The manipulator carries the NpcThinkParam id first and the NpcParam id second.
  think->Setup(m.thinkParamIdA, argument, m.thinkParamIdB);
  return think;
}

void ReleaseChrAiThink(ComThink* think) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  auto* mine = dynamic_cast<ChrAiThink*>(think);
  // Without the manager its blocks have already released their thinks.
  if (mine && man) man->DestroyAiThink(mine);
}

}  // namespace NS_ZARN
