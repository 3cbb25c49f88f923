#include "Source/GameRule/UsabilityRules.h"

#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace usability {

bool Bit(tl_uint8 value, tl_uint32 bit) { return (value >> bit) & 1u; }

bool HasListState(const SpecialEffect* list, tl_int32 kind) { return list && list->HasActiveState(kind); }

tl_int32 ArmourId(const SpecialEffectOwner* chr, tl_int32 index) {
  const RuleEquipAssembly* equipment = chr ? chr->GetEquipAssembly() : nullptr;
  return equipment ? equipment->GetArmourId(index) : -1;
}

bool WearsNoArmour(const SpecialEffectOwner* chr) {
  for (tl_int32 i = 0; i < 4; ++i) {
    if (!IsEmptyArmourId(ArmourId(chr, i))) return false;
  }
  return true;
}

bool TalkAllows(tl_uint8 talkBlocked) {
  RuleWorldLink& world = GetRuleWorldLink();
  if (talkBlocked && world.IsTalkRunning()) return false;
  return !world.IsTalkMenuTimerRunning();
}

tl_uint8 WeaponByte(tl_int32 weaponId, tl_uint32 at) {
  WeaponParamRef weapon;
  weapon.Set(weaponId);
  return weapon.row.U8(at, 0);
}

// Use-flag bit 4..7 of a spell for character kinds 0, 8, 1 and 2; -1 for other kinds.
tl_int32 MagicKindBit(tl_int32 kind) {
  switch (kind) {
    case 0:
      return 4;
    case 8:
      return 5;
    case 1:
      return 6;
    case 2:
      return 7;
    default:
      return -1;
  }
}

}  // namespace usability


bool IsEmptyArmourId(tl_int32 id) { return id == 900000 || id == 901000 || id == 902000 || id == 903000; }

bool IsItemUsable(tl_int32 goodsId, const SpecialEffectOwner* chr, const SpecialEffect* list, tl_int32 useKind,
                  tl_int32 weaponId, bool ignoreWeaponCheck) {
  GoodsParamRef goods(goodsId);
  if (!goods.row) return false;
  RuleWorldLink& world = GetRuleWorldLink();
  const SoloRow& row = goods.row;
  const tl_uint8 useFlags = row.U8(68, 0);
  const tl_uint8 flags69 = row.U8(69, 0);
  const tl_uint8 flags70 = row.U8(70, 0);

  if (usability::Bit(flags70, 1)) {
    WeaponParamRef weapon;
    weapon.Set(weaponId);
    if (!weapon.row || !usability::Bit(weapon.row.U8(257, 0), 7)) return false;
    const RuleEquipAssembly* equipment = chr ? chr->GetEquipAssembly() : nullptr;
    if (equipment && equipment->GetArmStyle() != 1 && equipment->GetArmStyle() != 3) return false;
  }
  if (usability::Bit(flags69, 5) && weaponId == 900000) return false;
  if (!usability::Bit(useFlags, 4) && world.IsMultiplayState()) return false;
  if (usability::Bit(useFlags, 5) && !world.IsOnlineItemSwitchOn()) return false;
  if (list && !list->IsGoodsUsable(goodsId)) return false;
  if (goodsId == 9998 || goodsId == 9999) {
    if (!world.IsWorldOnlineSwitchOn()) return false;
    const tl_int32 type = chr ? chr->GetChrType() : -1;
    if (type != 1 && type != 2 && !world.IsWorldSecondSwitchOn()) return false;
  }
  const tl_uint8 goodsType = row.U8(58, 0);
  if (goodsType == 1 || goodsType == 2 || goodsType == 5) return false;
  if (chr && chr->IsPlayer()) {
    if (goods.NeedsExtraUseCheck()) {
      if (!world.IsOnlineItemPermitted() || !chr->HasOnlineFlag()) return false;
      if (goodsId == 103 && !(world.IsHostSwitchOn() ? world.IsMultiplayHost() : world.IsMultiplayClient())) {
        return false;
      }
    }
    if ((goodsId == 115 || goodsId == 116) && !world.IsInGoodsUseArea(goodsId)) return false;
  }
  const tl_uint32 useBit = useKind == 1 ? 2 : useKind == 2 ? 3 : useKind == 8 ? 1 : 0;
  if (!usability::Bit(useFlags, useBit)) return false;
  if (chr && chr->IsInNoItemState()) return false;
  if (!usability::TalkAllows(row.U8(63, 0))) return false;
  if (chr && chr->GetHumanity() < row.U8(56, 0)) return false;
  if (usability::Bit(flags70, 2) && !ignoreWeaponCheck && usability::Bit(usability::WeaponByte(weaponId, 258), 3)) return false;
  const tl_uint8 restriction = row.U8(62, 0);
  if (restriction == 12 && !usability::WearsNoArmour(chr)) return false;
  if (restriction == 11 && !IsEmptyArmourId(usability::ArmourId(chr, 0))) return false;
  if (chr) {
    const tl_uint32 kind = static_cast<tl_uint32>(chr->GetChrKind());
    if (kind >= 8 || !usability::Bit(row.U8(66, 0), kind)) return false;
  }
  const bool state232 = usability::HasListState(list, 232);
  if (usability::Bit(flags70, 4) && state232) return false;
  if (usability::Bit(flags70, 5) && !state232) return false;
  return true;
}

bool IsMagicUsable(tl_int32 magicId, const SpecialEffect* list, const SpecialEffectOwner* chr, tl_int32 rightWeaponId,
                   tl_int32 leftWeaponId, tl_int32 variant) {
  MagicParamRef magic(magicId);
  if (!magic.row || !chr) return false;
  const PlayerGameData* data = chr->GetPlayerGameData();
  if (!data) return false;
  RuleWorldLink& world = GetRuleWorldLink();
  const SoloRow& row = magic.row;
  const tl_uint8 useFlags = row.U8(43, 0);

  if (usability::Bit(useFlags, 1) && !world.IsWorldOnlineSwitchOn()) return false;
  if (!usability::Bit(useFlags, 0) && world.IsMultiplayState()) return false;
  if (usability::Bit(row.U8(44, 0), 0) && !world.IsOnlineItemSwitchOn()) return false;
  const tl_int32 kindBit = usability::MagicKindBit(chr->GetChrKind());
  if (kindBit < 0 || !usability::Bit(useFlags, static_cast<tl_uint32>(kindBit))) return false;

  if (!usability::TalkAllows(row.U8(38, 0))) return false;
  if (list && (!list->IsMagicUsable(magicId) || list->IsState24Unflagged())) return false;

  if (!CheckMagicRequirements(magic, data->param.magic, data->param.faith, variant)) return false;
  if (chr->GetSpellSelectionIndex() < 0 || chr->GetHumanity() < row.U8(26, 0)) return false;
  if (!GetRuleGameDataLink().EquippedMagicHasUses(data, magicId, GetEffectStateMode(list))) return false;

  const tl_uint32 chrVariant = static_cast<tl_uint32>(chr->GetVariant());
  if (chrVariant >= 8 || !usability::Bit(row.U8(42, 0), chrVariant)) return false;

  if (list && (magicId == 6100 || magicId == 6110 || magicId == 6120)) {
    const bool a = list->HasActiveState(192) || list->HasActiveState(114);
    const bool b = list->HasActiveState(96);
    const bool g = list->HasActiveState(167);
    if (magicId == 6100 && (a || b || g)) return false;
    if (magicId == 6110 && (a || !(b || g))) return false;
    if (magicId == 6120 && (a || g)) return false;
  }

  if (usability::Bit(useFlags, 2) && !usability::Bit(usability::WeaponByte(rightWeaponId, 257), 7)) return false;
  if (usability::Bit(useFlags, 3) && !usability::Bit(usability::WeaponByte(leftWeaponId, 256), 5)) return false;
  if (magicId == 6120 && !usability::WearsNoArmour(chr)) return false;
  if (row.U8(37, 0) == 14 && !IsEmptyArmourId(usability::ArmourId(chr, 0))) return false;
  return true;
}

bool CheckMagicRequirements(const MagicParamRef& magic, tl_int32 magicStat, tl_int32 faith, tl_int32 variant) {
  if (GameRule::ForceMagicRequirementFail) return false;
  if (magicStat < magic.row.U8(30, 0) || faith < magic.row.U8(31, 0)) return false;
  if (magic.row.U8(34, 0) == 3) {
    const tl_uint32 v = static_cast<tl_uint32>(variant);
    if (v >= 8 || !usability::Bit(magic.row.U8(42, 0), v)) return false;
  }
  return true;
}

bool PassesCatalystKind4(const WeaponParamRef& weapon) {
  if (!weapon.row) return false;
  const tl_uint8 flags = weapon.row.U8(257, 0);
  return usability::Bit(flags, 1) || usability::Bit(flags, 2);
}

bool CatalystMatchesMagic(const MagicParamRef& magic, const WeaponParamRef& weapon) {
  if (!magic.row || !weapon.row) return false;
  switch (magic.row.U8(34, 0)) {
    case 0:
      return usability::Bit(weapon.row.U8(256, 0), 7);
    case 1:
      return usability::Bit(weapon.row.U8(257, 0), 1);
    case 2:
      return usability::Bit(weapon.row.U8(257, 0), 0);
    case 3:
      return usability::Bit(weapon.row.U8(257, 0), 2);
    default:
      return false;
  }
}

tl_int32 GetEffectStateMode(const SpecialEffect* list) {
  if (!list) return 3;
  const bool a = list->HasActiveState(194);
  const bool b = list->HasActiveState(203);
  if (a != b) return a ? 2 : 6;
  return 3;
}

}  // namespace NS_ZARN
