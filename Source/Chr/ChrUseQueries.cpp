// The selected goods' and magic's usability as the VaRerez environment and the time-act
// goods event ask it: the game rules' item and spell usability with the character, its
// special-effect list, CHR_TYPE and weapons. The rules see the character through a small
// view of what they ask of it.
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrEffectOwner.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUsability.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/UsabilityRules.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// A character as the usability rules see it; it applies no effects of its own. Its
// equipment assembly (a player's; none for other characters) answers the armour and arm
// style tests.
class ChrUsabilityView : public ChrEffectView {
 public:
  explicit ChrUsabilityView(const ChrIns& chr)
      : ChrEffectView(chr), assembly_(static_cast<const ChrAsm*>(chr.GetChrAsmConst())), rules_(assembly_) {}
  const RuleEquipAssembly* GetEquipAssembly() const override { return assembly_ ? &rules_ : nullptr; }
  bool ApplySpecialEffect(tl_int32, SpecialEffectOwner*, tl_int32, tl_float32, tl_float32, tl_float32,
                          bool) override {
    return false;
  }
  tl_int32 GetAttackTableKind() const override { return view_.GetBehaviorParamKind(); }
  tl_int32 GetWeaponIdInSlot(tl_int32 slot) const override { return view_.GetEquipId(slot); }
  tl_int32 GetHoldingState() const override { return view_.animTable ? view_.animTable->holdMode : 0; }
  tl_int32 GetVariant() const override { return view_.GetVowType(); }

 private:
  const ChrAsm* assembly_;
  ChrAsmRuleView rules_;
};

bool SelectedGoodsUsable(const ChrIns& chr) {
  const ChrUsabilityView view(chr);
  return IsItemUsable(chr.GetSelectedGoodsId(), &view, chr.GetSpecialEffect(), chr.chrType, chr.GetEquipId(-1),
                      GetChrActionLinks().GetOpenMenuCount() > 0);
}

}  // namespace

bool ChrIns::CanUseSelectedGoods() const {
  if (currentItemId < 0 || !SelectedGoodsUsable(*this)) return false;
  const GoodsParamRef goods(GetSelectedGoodsId());
  return goods.row && !(CanUseGoodsFromMenu() && GetChrActionLinks().IsTalkBusy());
}

tl_int32 ChrIns::GetSelectedGoodsUseAnim() const {
  if (!SelectedGoodsUsable(*this)) return 255;
  const GoodsParamRef goods(GetSelectedGoodsId());
  return goods.row.U8(62, 0);
}

tl_int32 ChrIns::GetSelectedMagicUseAnim() const {
  const tl_int32 magicId = GetSelectedMagicId();
  const MagicParamRef magic(magicId);
  if (!magic.row) return -1;
  const ChrUsabilityView view(*this);
  const tl_int32 left = IsBothHandMode() ? -1 : GetEquipId(-2);
  const bool usable = IsMagicUsable(magicId, GetSpecialEffect(), &view, GetEquipId(-1), left,
                                    static_cast<tl_uint8>(GetVowType()));
  return usable ? magic.row.U8(37, 0) : 254;
}

bool IsGoodsUsableByChr(const ChrIns& chr, tl_int32 goodsId, tl_int32 rightWeaponId) {
  const ChrUsabilityView view(chr);
  return IsItemUsable(goodsId, &view, chr.GetSpecialEffect(), chr.chrType, rightWeaponId, false);
}

bool IsMagicUsableByChr(const ChrIns& chr, tl_int32 magicId, tl_int32 rightWeaponId, tl_int32 leftWeaponId) {
  const ChrUsabilityView view(chr);
  return IsMagicUsable(magicId, chr.GetSpecialEffect(), &view, rightWeaponId, leftWeaponId,
                       static_cast<tl_uint8>(chr.GetVowType()));
}

}  // namespace NS_ZARN
