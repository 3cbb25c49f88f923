// A character as the attack builders see it: while the damage manager fills the record of
// an attack, the builders ask the attacker for its attack values, numbers, rate and
// factors (positions 53-55, 70, 74, 75 and 78-82 of the character's operations) and walk
// its special-effect list. The view is bound to one character for the time of a build;
// it owns nothing. Main thread only.
#pragma once

#include "Source/Chr/ChrIns.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/AttackInfo.h"

namespace NS_ZARN {

class ChrAttackView : public AttackChrIns {
 public:
  explicit ChrAttackView(const ChrIns* chr = nullptr) : chr_(chr) {}
  void Bind(const ChrIns* chr) { chr_ = chr; }
  const ChrIns* GetChr() const { return chr_; }

  bool IsPlayer() const override { return chr_ && chr_->IsPlayerIns(); }
  void GetAttackValues(const AttackSource& source, float (&values)[4], float& fifth) override {
    if (chr_) chr_->GetAttackValues(source, values, fifth);
  }
  void GetAttackNumber7(const AttackSource& source, float& out) override {
    if (chr_) chr_->GetAttackNumber7(source, out);
  }
  float GetAttackNumber4(const AttackSource& source) override { return chr_ ? chr_->GetAttackNumber4(source) : 0.0f; }
  tl_int32 GetAttackNumber5(const AttackSource& source) override { return chr_ ? chr_->GetAttackNumber5(source) : 0; }
  float GetAttackRate(const AttackSource& source) override { return chr_ ? chr_->GetAttackRate(source) : 1.0f; }
  float GetType64Value(const AttackSource& source) override { return chr_ ? chr_->GetType64Value(source) : 0.0f; }
  float GetAttackFactor1(const AttackSource& source) override { return chr_ ? chr_->GetAttackFactor1(source) : 1.0f; }
  float GetAttackFactor2(const AttackSource& source) override { return chr_ ? chr_->GetAttackFactor2(source) : 1.0f; }
  float GetAttackFactor3(const AttackSource& source) override { return chr_ ? chr_->GetAttackFactor3(source) : 1.0f; }
  float GetAttackFactor4(const AttackSource& source) override { return chr_ ? chr_->GetAttackFactor4(source) : 1.0f; }
  float GetAttackFactor5(const AttackSource& source) override { return chr_ ? chr_->GetAttackFactor5(source) : 1.0f; }

  tl_int32 GetSpEffectCount() const override {
    const SpecialEffect* list = chr_ ? chr_->GetSpecialEffect() : nullptr;
    return list ? list->GetCount() : 0;
  }
  tl_uint32 GetSpEffectState(tl_int32 index) const override {
    const SpecialEffectEntry* entry = Entry(index);
    return entry ? entry->flags : 0u;
  }
  SoloRow GetSpEffectRow(tl_int32 index) const override {
    const SpecialEffectEntry* entry = Entry(index);
    return entry ? entry->row : SoloRow();
  }
  bool SpEffectAppliesToCategory(tl_int32 index, tl_int32 category) const override {
    const SpecialEffectEntry* entry = Entry(index);
    return entry && entry->AppliesToAttackKind(category);
  }

 private:
  const SpecialEffectEntry* Entry(tl_int32 index) const {
    const SpecialEffect* list = chr_ ? chr_->GetSpecialEffect() : nullptr;
    return list ? list->EntryAt(index) : nullptr;
  }
  const ChrIns* chr_;
};

}  // namespace NS_ZARN

namespace NS_ZARN {

struct ChrAttackRequest;

// The damage manager's record fill for a character's attack: the behaviour row of the
// character's table (none, or one naming a bullet: false) gives the attack row id (-1
// while its reference-kind byte 9 is set) and the category (byte 28); the attack table is
// the behaviour table's kind; the request's flags become the tag word, its hand the
// dummy-polygon source and its weapon the weapon id; the special-effect list fills the
// four multipliers and addends for the category and flags; rates and factors 1.0. The
// view becomes the attacker.
bool FillChrAttackSource(const ChrIns& chr, const ChrAttackRequest& request, ChrAttackView& view,
                         AttackSource& source);

}  // namespace NS_ZARN
