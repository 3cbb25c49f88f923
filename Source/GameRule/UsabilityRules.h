// Whether a character may use a goods item or cast a spell right now, whether a catalyst
// suits a spell, and which mode the special effects put the attacks in. Every answer is
// worked out afresh from the rows, the character, its effects and the world's switches
// (RuleWorldLink); a goods or magic id without a row is refused.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class SpecialEffect;
class SpecialEffectOwner;
struct MagicParamRef;
struct WeaponParamRef;

// The pieces that stand for wearing no armour.
bool IsEmptyArmourId(tl_int32 id);

// The character may be null (its conditions are then not asked, except that armour
// restrictions refuse), and so may the list.
bool IsItemUsable(tl_int32 goodsId, const SpecialEffectOwner* chr, const SpecialEffect* list, tl_int32 useKind,
                  tl_int32 weaponId, bool ignoreWeaponCheck);
// Refused without a character or its game data.
bool IsMagicUsable(tl_int32 magicId, const SpecialEffect* list, const SpecialEffectOwner* chr, tl_int32 rightWeaponId,
                   tl_int32 leftWeaponId, tl_int32 variant);
bool CheckMagicRequirements(const MagicParamRef& magic, tl_int32 magicStat, tl_int32 faith, tl_int32 variant);
bool CatalystMatchesMagic(const MagicParamRef& magic, const WeaponParamRef& weapon);
// The casting hand's test for a spell of catalyst kind 4 (the Magic row's byte 36): the
// weapon's first catalyst test (byte 257 bit 1) passes or its second (byte 257 bit 2)
// does. A decision: kind 3 takes the catalysts of byte 256 bit 7 and byte 257 bit 0, and
// the two tests of kind 4 are left unnamed, so kind 4 takes the other two catalyst flags,
// and every catalyst casts the spells whose row names its kind. No row: false.
bool PassesCatalystKind4(const WeaponParamRef& weapon);
// 2 with state 194 alone, 6 with state 203 alone, otherwise (and without a list) 3.
tl_int32 GetEffectStateMode(const SpecialEffect* list);

}  // namespace NS_ZARN
