// A character as the owner of its tendency effect controller: the controller applies and
// removes the effects of its behaviours on the character's own special-effect list, and
// asks it which effects a controller still claims.
#pragma once

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Rule/RuleLinks.h"
#include "Source/Game/Rule/SpecialEffectEquipCtrl.h"

namespace NS_ZARN {

class ChrEffectOwner : public SpecialEffectOwner {
 public:
  explicit ChrEffectOwner(ChrIns& chr) : chr_(chr) {}
  tl_int32 GetHandle() const override { return chr_.GetHandle(); }
  tl_int32 GetEffectTargetIndex() const override { return chr_.GetVowType(); }
  tl_int32 GetChrType() const override { return chr_.chrType; }
  tl_int32 GetRawTeamType() const override { return chr_.teamType; }
  bool IsPlayer() const override { return chr_.IsPlayerIns(); }
  bool IsPlayerIdInReservedRange() const override { return false; }
  SpecialEffect* GetSpecialEffect() const override { return chr_.GetSpecialEffect(); }
  // The character's own full application, with itself as the source.
  bool ApplySpecialEffect(tl_int32 effectId, SpecialEffectOwner*, tl_int32 option, tl_float32 valueA,
                          tl_float32 valueB, tl_float32 scale, bool) override {
    return chr_.ApplySpecialEffect(effectId, &chr_, option, valueA, valueB, scale);
  }
  tl_int32 GetBehaviorKind() const override { return chr_.GetBehaviorParamKind(); }
  PlayerGameData* GetPlayerGameData() const override { return chr_.GetPlayerGameData(); }
  bool IsEffectUnclaimed(tl_int32 effectId) const override {
    return !chr_.equipEffectCtrl || chr_.equipEffectCtrl->IsEffectUnclaimed(effectId);
  }

 private:
  ChrIns& chr_;
};

}  // namespace NS_ZARN
