// The platoon's shared targets (AiPlatoon.h).
#include "Source/AiTarget/AiPlatoon.h"

#include <new>

#include "Source/Ai/WorldAiManImpl.h"

namespace NS_ZARN {

namespace {
// Uses the nothrow form of new, so running out of memory gives the caller null instead of an
// exception.
AiPlatoonBase* MakePlatoon(tl_int32 worldBlockIndex, tl_int32 id) {
  return new (std::nothrow) AiPlatoon(worldBlockIndex, id);
}
}  // namespace

AiPlatoon::~AiPlatoon() { ClearSharedTargets(); }

AiPlatoon* AiPlatoon::Of(void* platoon) {
  // The static_cast recovers the base pointer, so the void pointer must have been made from an
  // AiPlatoonBase pointer. The dynamic_cast then gives null for a platoon that is not an
  // AiPlatoon.
  return platoon ? dynamic_cast<AiPlatoon*>(static_cast<AiPlatoonBase*>(platoon)) : nullptr;
}

bool AiPlatoon::IsSharedTargetValid(tl_int32 index) const {
  if (index < 0 || index >= kSharedTargets) return false;
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  // The block index is checked before it is used to fetch the manager, so a platoon of an unknown
  // block shares nothing.
  if (!man || worldBlockIndex_ < 0 || worldBlockIndex_ >= man->GetBlockCount()) return false;
  const AiPlatoonMan* platoons = man->GetPlatoonMan(worldBlockIndex_);
  if (!platoons || platoons->disablePlatoon) return false;
  return shared_[index].GetAccessor() != nullptr && shared_[index].IsValid();
}

void AiPlatoon::SetSharedTarget(tl_int32 index, const TargetInfo& info) {
  // An index out of range is dropped silently, matching the empty record the getter returns for
  // it.
  if (index >= 0 && index < kSharedTargets) shared_[index].Assign(info);
}

const TargetInfo& AiPlatoon::GetSharedTarget(tl_int32 index) const {
  static const TargetInfo kEmpty;
  return index >= 0 && index < kSharedTargets ? shared_[index] : kEmpty;
}

void AiPlatoon::ClearSharedTargets() {
  for (TargetInfo& info : shared_) info.Reset();
}

void InstallAiPlatoons() { SetAiPlatoonMaker(&MakePlatoon); }
void ReleaseAiPlatoons() { SetAiPlatoonMaker(nullptr); }

}  // namespace NS_ZARN
