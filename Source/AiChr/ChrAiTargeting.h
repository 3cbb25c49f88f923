// The targeting system of a character's think: the think's view of it (AiThinkTargeting)
// over the targeting module's TargetingSystem, whose owner is the think's character
// (AiThinkTargetingSystemOwner). InstallChrAiThinks makes every think take one.
//
// One thread: the character pass.
#pragma once

#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TargetingSystemOwner.h"

namespace NS_ZARN {

class ChrIns;

// The think's character as the targeting system's owner; the neutral answers without one.
class AiThinkTargetingSystemOwner : public TargetingSystemOwner {
 public:
  explicit AiThinkTargetingSystemOwner(AiThink* think) : think_(think) {}
  ChrIns* GetChr() const;

  tl_int32 GetTeamType() const override;
  Vec4 GetPosition() const override;
  Vec4 GetRotation() const override;
  Vec4 GetForward() const override;
  tl_float32 GetEyeHeight() const override;
  tl_float32 GetBodyRadius() const override;
  const NpcThinkParamRef* GetThinkParam() const override;
  bool UsesFullConcealment() const override;
  // The physics body's ground contact; a character without a physics body may search.
  bool CanSearch() const override;
  bool HasSpEffectPredicate2() const override;
  bool HasSpEffectPredicate1() const override;
  bool HasHearingBlock(tl_int32 kind) const override;
  void GetHearingBlocks(bool out[3]) const override;
  tl_int32 GetHandle() const override;
  // The think's team (TeamAi), and the battle-target notice: a rescue record about the
  // target (3 s) on the team's blackboard while the think has a team and a character.
  void* GetTeamAi() const override;
  void* GetPlatoon() const override;
  void OnBattleTarget(const ITargetCharaAccessor* target) override;
  // The think's own on-ladder test: its character holds an action request.
  bool IsOnLadder() const override;

 private:
  AiThink* think_;
};

class ChrAiThinkTargeting : public AiThinkTargeting {
 public:
  explicit ChrAiThinkTargeting(AiThink* think) : AiThinkTargeting(think), owner_(think), system_(&owner_) {}

  void Update(tl_float32 dt) override;
  void CollectEvents(tl_uint32 out[2]) override;
  void ClearEvents() override;
  void RemoveAllTargets() override;
  bool AddBattleTargetByHandle(tl_int32 handle) override { return system_.AddBattleTargetByHandle(handle); }
  void ResetAndAddBattleTarget(tl_int32 handle) override { system_.ResetAndAddBattleTarget(handle); }
  bool SetEventTarget(tl_int32 handle) override { return system_.SetEventTarget(handle); }
  bool HasTopTarget() const override { return system_.GetTopTarget() != nullptr; }
  bool IsNormalSoundTarget(const ITargetCharaAccessor* accessor) const override {
    return system_.GetList().IsNormalSoundTarget(accessor);
  }
  void GetTopTargetPosition(tl_float32 out[4]) const override;
  tl_int32 GetTopTargetHandle() const override;
  tl_int32 GetTopTargetEventEntityId() const override;
  bool IsVisibleCurrTarget() const override { return system_.IsVisibleCurrTarget(); }
  bool ChkNearLowHpFriend(tl_float32 maxHpRate, tl_float32 maxDistance) override {
    return system_.ChkNearLowHpFriend(maxHpRate, maxDistance);
  }
  bool ChkNearCorpsePos(tl_float32 maxDistance) override { return system_.ChkNearCorpsePos(maxDistance); }
  void ShiftCurrTargetBattleState() override { system_.ShiftCurrTargetBattleState(); }
  bool HasFriendEntry() const override { return system_.GetList().FirstOfKind(kTargetFriend) != nullptr; }
  bool IsInsideBattleArea() const override { return system_.scriptFlagAtRebuild; }
  void SetFacingCheckEnabled(bool on) override { system_.facingCheckEnabled = on; }
  void StartReaction(tl_int32 notifierHandle) override { system_.StartReaction(notifierHandle); }
  bool MarkHelpCaller(tl_int32 callerHandle, const tl_float32 position[4], const tl_float32 angles[4]) override;
  bool SetFixedMoveTarget(const tl_float32 position[4]) override;
  bool CheckParryTiming(tl_int32 notifierHandle) override;
  bool AddLastTarget(tl_int32 handle) override;
  // The damage reaction's bits ORed into out.
  void OnDamaged(tl_uint32 out[2], const ChrIns* attacker, bool hitFlagByte);

  // The first total states the system changed to (for the program's report).
  enum : tl_int32 { kHistory = 8 };
  tl_int32 GetStateHistoryCount() const { return historyCount_; }
  tl_int32 GetStateHistory(tl_int32 i) const { return i >= 0 && i < historyCount_ ? history_[i] : -1; }

  TargetingSystem& System() { return system_; }
  const TargetingSystem& System() const { return system_; }
  AiThinkTargetingSystemOwner& Owner() { return owner_; }

 private:
  AiThinkTargetingSystemOwner owner_;
  TargetingSystem system_;
  tl_int32 history_[kHistory] = {};
  tl_int32 historyCount_ = 0;
};

// The maker the AI think asks for its targeting system.
AiThinkTargeting* MakeChrAiThinkTargeting(AiThink& think);
// The targeting system of a think made by it; null otherwise.
TargetingSystem* GetTargetingSystemOf(AiThink* think);

}  // namespace NS_ZARN
