// A character as the owner of its tendency effect controller: the controller applies and
// removes the effects of its behaviours on the character's own special-effect list, and
// asks it which effects a controller still claims.
#pragma once

#include "Source/Chr/ChrIns.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"

namespace NS_ZARN {

// A character as the effect rules read it: its handle, types, special-effect list,
// behaviour kind and game data. The owner below and the usability rules' view build on it.
class ChrEffectView : public SpecialEffectOwner {
 public:
  explicit ChrEffectView(const ChrIns& chr) : view_(chr) {}
  tl_int32 GetHandle() const override { return view_.GetHandle(); }
  tl_int32 GetEffectTargetIndex() const override { return view_.GetVowType(); }
  tl_int32 GetChrType() const override { return view_.chrType; }
  tl_int32 GetRawTeamType() const override { return view_.teamType; }
  bool IsPlayer() const override { return view_.IsPlayerIns(); }
  bool IsPlayerIdInReservedRange() const override { return false; }
  SpecialEffect* GetSpecialEffect() const override { return view_.GetSpecialEffect(); }
  tl_int32 GetBehaviorKind() const override { return view_.GetBehaviorParamKind(); }
  PlayerGameData* GetPlayerGameData() const override { return view_.GetPlayerGameData(); }

 protected:
  const ChrIns& view_;
};

class ChrEffectOwner : public ChrEffectView {
 public:
  explicit ChrEffectOwner(ChrIns& chr) : ChrEffectView(chr), chr_(chr) {}
  // The character's own full application, with itself as the source.
  bool ApplySpecialEffect(tl_int32 effectId, SpecialEffectOwner*, tl_int32 option, tl_float32 valueA,
                          tl_float32 valueB, tl_float32 scale, bool) override {
    return chr_.ApplySpecialEffect(effectId, &chr_, option, valueA, valueB, scale);
  }
  bool IsEffectUnclaimed(tl_int32 effectId) const override {
    return !chr_.equipEffectCtrl || chr_.equipEffectCtrl->IsEffectUnclaimed(effectId);
  }

 private:
  ChrIns& chr_;
};

}  // namespace NS_ZARN
