// Whether a character may use a goods item or cast a spell right now, asked for a given
// item or spell and given weapons (the HUD's shortcut boxes ask so for the local
// player): the game rules' usability with the character, its special-effect list, its
// CHR_TYPE and its vow type. An id without a row is refused (ChrUseQueries.cpp).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;

bool IsGoodsUsableByChr(const ChrIns& chr, tl_int32 goodsId, tl_int32 rightWeaponId);
// -1 for a hand that does not count.
bool IsMagicUsableByChr(const ChrIns& chr, tl_int32 magicId, tl_int32 rightWeaponId, tl_int32 leftWeaponId);

}  // namespace NS_ZARN
