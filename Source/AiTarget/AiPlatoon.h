// The platoon as its members' targeting systems see it: the platoon of the AI
// (Source/Ai/AiPlatoon.h) with two shared targets, 0 the enemy one member sees and 1 the
// sound one member heard. A member publishes what it perceives there and adopts what the
// others did while it perceives nothing of its own; sharing is off while the block's
// platoon manager has "Disable Platoon" set or the block is out of the manager's range.
#pragma once

#include "Source/Ai/AiPlatoon.h"
#include "Source/AiTarget/TargetInfo.h"

namespace NS_ZARN {

class AiPlatoon : public AiPlatoonBase {
 public:
  enum : tl_int32 { kSharedEnemy = 0, kSharedSound = 1, kSharedTargets = 2 };
  AiPlatoon(tl_int32 worldBlockIndex, tl_int32 id) : AiPlatoonBase(worldBlockIndex, id) {}
  ~AiPlatoon() override;

  bool IsSharedTargetValid(tl_int32 index) const;
  void SetSharedTarget(tl_int32 index, const TargetInfo& info);
  // The empty record for an index out of range.
  const TargetInfo& GetSharedTarget(tl_int32 index) const;
  void ClearSharedTargets() override;

  // The platoon of a targeting owner (its GetPlatoon), null when it has none.
  static AiPlatoon* Of(void* platoon);

 private:
  TargetInfo shared_[kSharedTargets];
};

// Makes the blocks' platoon managers make AiPlatoons (null: plain platoons again).
void InstallAiPlatoons();
void ReleaseAiPlatoons();

}  // namespace NS_ZARN
