/*
 * Answers the shops' questions about an item or a lineup row by reading the parameter tables anew
 * on each call, so no result is cached here. A lineup id goes through ReadLineupRow, whose flag id
 * leads GetRemainingStock to the purchase count kept in event flags behind GetShopLinks. Missing
 * rows become fallback values such as -1, 0 or false instead of errors, and callers have to tell
 * these from real prices. SetPurchaseCount is the one function that changes game state; the soul
 * and repair functions only compute.
 */
#include "Source/MenuInGame/Shop/ShopRules.h"

#include <algorithm>
#include <cmath>

#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"

namespace NS_ZARN {
namespace shop {

namespace {

using itemrows::ProtectorRow;
using itemrows::WeaponRow;

}  // namespace

bool IsItemSellable(tl_int32 itemId, tl_int32 category) {
  switch (category) {
    case kItemWeapon: {
      const WeaponParamRef w = WeaponRow(itemId);
      return w.row && w.row.Bit(259, 7, false);
    }
    case kItemProtector: {
      const ProtectorParamRef p = ProtectorRow(itemId);
      return p.row && p.row.Bit(216, 0, false);
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      return a.row && a.row.Bit(60, 0, false);
    }
    case kItemGoods: {
      const GoodsParamRef g(itemId);
      return g.row && g.row.Bit(69, 4, false);
    }
    default:
      return false;
  }
}

// A result of -1 is no price and must be caught before the pay is worked out: SoulAfter with unit
// -1, count 3 and pay false would lower the soul by 3.
tl_int32 GetItemSellValue(tl_int32 itemId, tl_int32 category) {
  switch (category) {
    case kItemWeapon: {
      const WeaponParamRef w = WeaponRow(itemId);
      return w.row ? w.row.S32(28, -1) : -1;
    }
    case kItemProtector: {
      const ProtectorParamRef p = ProtectorRow(itemId);
      return p.row ? p.row.S32(28, -1) : -1;
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      return a.row ? a.row.S32(20, -1) : -1;
    }
    case kItemGoods: {
      const GoodsParamRef g(itemId);
      return g.row ? g.row.S32(16, -1) : -1;
    }
    default:
      return -1;
  }
}

tl_int32 GetLevelBracketPrice(const PlayerGameData* player) {
  const tl_int32 level = player ? player->param.SoulLv : 0;
  static const struct {
    tl_int32 upTo, price;
  } kBrackets[] = {{10, 1000}, {20, 3000}, {30, 5000}, {40, 10000}, {50, 15000}, {60, 20000}, {70, 30000}};
  // The bounds ascend and include their own level, so the first match is the right bracket: level
  // 20 fails 10 and stops at 20 for 3000, level 21 goes on to 5000. Reordering the table would
  // break this.
  for (const auto& b : kBrackets) {
    if (level <= b.upTo) return b.price;
  }
  return 50000;
}

bool IsArrowOrBoltWeapon(tl_int32 itemId, tl_int32 category) {
  // The category is tested first, so an id of another category is never looked up among the weapon
  // rows.
  return category == kItemWeapon && itemrows::IsArrowOrBolt(itemId);
}

// Category comes first here but second in IsArrowOrBoltWeapon. Both are plain integers, so the
// compiler does not notice a swapped call.
bool Stacks(tl_int32 category, tl_int32 itemId) {
  return category == kItemGoods || IsArrowOrBoltWeapon(itemId, category);
}

tl_int32 CategoryOfItemType(tl_int32 itemType) {
  switch (itemType) {
    case 0:
      return kItemWeapon;
    case 1:
      return kItemProtector;
    case 2:
      return kItemAccessory;
    case 3:
      return kItemGoods;
    default:
      return -1;
  }
}

tl_int32 GetTendencyChangeId(tl_int32 itemId, tl_int32 category) {
  switch (category) {
    case kItemProtector: {
      const ProtectorParamRef p = ProtectorRow(itemId);
      return p.row ? p.row.S32(156, -1) : -1;
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      return a.row ? a.row.S32(28, -1) : -1;
    }
    case kItemGoods: {
      const GoodsParamRef g(itemId);
      return g.row ? g.row.S32(32, -1) : -1;
    }
    default:
      return -1;
  }
}

// ---- lineup rows

bool ReadLineupRow(tl_int32 id, LineupRow& out) {
  ParamRowRef ref;
  GetShopLineupParamRow(ref, id);
  // On failure `out` keeps what it held before, so a caller that reuses one LineupRow must look at
  // the result.
  if (id < 0 || !ref.row) return false;
  out.id = id;
  out.itemId = ref.row.S32(0, -1);
  out.price = ref.row.S32(4, 0);
  out.materialSetId = ref.row.S32(8, -1);
  out.flagId = ref.row.S32(12, -1);
  out.stock = ref.row.S16(20, 0);
  out.shopType = ref.row.U8(22, 0);
  out.itemType = ref.row.U8(23, 0);
  return true;
}

std::vector<tl_int32> LineupRowsInRange(tl_int32 first, tl_int32 last) {
  std::vector<tl_int32> ids;
  if (first > last) return ids;
  const tl_int32 rows = SoloGetRowCount(kSoloShopLineupParam);
  for (tl_int32 i = 0; i < rows; ++i) {
    const SoloRowEntry e = SoloGetRowEntry(kSoloShopLineupParam, i);
    // Negative ids are dropped even when `first` is negative, in line with ReadLineupRow, which
    // refuses them.
    if (e.row && e.id >= 0 && e.id >= first && e.id <= last) ids.push_back(e.id);
  }
  std::sort(ids.begin(), ids.end());
  // std::unique only removes equal neighbours, so the sort has to come before it.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

tl_int32 GetRowPrice(tl_int32 rowId, const PlayerGameData* player) {
  LineupRow row;
  if (!ReadLineupRow(rowId, row)) return 0;
  // The type is checked along with the id, since 1021 under another item type is a different item.
  // The price stored in the row is ignored for these goods.
  if (row.itemType == 3 && row.itemId == 1021) return GetLevelBracketPrice(player);
  return row.price;
}

tl_int32 GetPurchaseCount(tl_int32 flagId) {
  tl_int32 count = 0;
  for (tl_int32 i = 0; i < 8; ++i) {
    // The sum is made in 64 bits because a flag id near the 32-bit maximum would overflow in
    // signed arithmetic. With flags 700 and 702 set and the rest clear, flag id 700 gives 1 + 4 =
    // 5.
    const tl_int32 bit = GetShopLinks().GetEventFlag(static_cast<tl_int32>(static_cast<tl_int64>(flagId) + i));
    // One unready flag discards the bits gathered so far, so a partial count is never returned.
    if (bit < 0) return -1;
    if (bit != 0) count |= 1 << i;
  }
  return count;
}

void SetPurchaseCount(tl_int32 flagId, tl_int32 count) {
  if (GetShopLinks().GetEventFlag(flagId) < 0) return;
  for (tl_int32 i = 0; i < 8; ++i) {
    // All eight flags are written, the clear ones too: going from 3 to 4 must switch bits 0 and 1
    // off, or the count would read back as 7. Counts above 255 lose their high bits, so 256 is
    // stored as 0.
    GetShopLinks().SetEventFlag(static_cast<tl_int32>(static_cast<tl_int64>(flagId) + i), ((count >> i) & 1) != 0);
  }
}

tl_int32 GetRemainingStock(tl_int32 rowId, tl_int32 fallback) {
  LineupRow row;
  if (!ReadLineupRow(rowId, row) || row.flagId == -1) return fallback;
  // Flags not ready: nothing counts as bought, as the flags read no count.
  const tl_int32 bought = GetPurchaseCount(row.flagId);
  return row.stock - (bought < 0 ? 0 : bought);
}

// ---- sell tabs

tl_int32 GetSellTab(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemWeapon:
      return IsArrowOrBoltWeapon(itemId, category) ? 5 : 4;
    case kItemProtector:
      return 6;
    case kItemAccessory:
      return 7;
    case kItemGoods: {
      const GoodsParamRef g(itemId);
      if (!g.row) return -1;
      switch (g.row.U8(58, 0)) {
        case 0:
        case 3:
        case 4:
          return 0;
        case 2:
          return 1;
        case 1:
          return 2;
        case 5:
          return 3;
        default:
          return -1;
      }
    }
    default:
      return -1;
  }
}

// ---- repair

tl_int32 GetRepairBasePrice(tl_int32 itemId, tl_int32 category) {
  if (category == kItemWeapon) {
    const WeaponParamRef w = WeaponRow(itemId);
    return w.row ? w.row.S32(20, -1) : -1;
  }
  if (category == kItemProtector) {
    const ProtectorParamRef p = ProtectorRow(itemId);
    return p.row ? p.row.S32(20, -1) : -1;
  }
  return 0;
}

tl_int32 GetMaxDurability(tl_int32 category, tl_int32 itemId) {
  if (category == kItemWeapon) {
    const WeaponParamRef w = WeaponRow(itemId);
    return w.row ? w.row.U16(190, 0) : -1;
  }
  if (category == kItemProtector) {
    const ProtectorParamRef p = ProtectorRow(itemId);
    return p.row ? p.row.U16(172, 0) : -1;
  }
  return -1;
}

bool IsRepairable(tl_int32 itemId, tl_int32 category) {
  if (category == kItemWeapon) {
    const WeaponParamRef w = WeaponRow(itemId);
    // A weapon without a row passes here, but its repair costs 0, since GetRepairCost finds no
    // base price or maximum for it.
    return !w.row || !w.row.Bit(258, 3, false);
  }
  return category == kItemProtector;
}

tl_int32 GetRepairCost(tl_int32 itemId, tl_int32 category, tl_int32 durability) {
  const tl_int32 base = GetRepairBasePrice(itemId, category);
  const tl_int32 maximum = GetMaxDurability(category, itemId);
  // This also catches the -1 of a missing row and keeps the division below away from a zero
  // maximum.
  if (base <= 0 || maximum <= 0) return 0;
  double factor = 1.0 - static_cast<double>(static_cast<float>(durability)) / static_cast<double>(static_cast<float>(maximum));
  // Durability above the maximum would give a negative cost and durability below 0 more than the
  // base price.
  factor = std::clamp(factor, 0.0, 1.0);
  // Narrowing to float before rounding up drops the tiny excess of the double result. Base 1000 at
  // durability 199 of 200 gives slightly more than 5 in double; as a float it is 5 and costs 5,
  // where rounding the double up would charge 6.
  const float product = static_cast<float>(static_cast<double>(base) * factor);
  return static_cast<tl_int32>(std::ceil(product));
}

tl_int32 SoulAfter(tl_int64 soul, tl_int64 unit, tl_int64 count, bool pay) {
  // Both factors are 32-bit values: their product fits in 64 bits.
  const tl_int64 amount = unit * count;
  // Paying more than is held ends at 0 and reports nothing, so the caller must check the price
  // first: 500 soul paying 300 x 2 gives -100, kept at 0. The upper bound also makes the cast to
  // 32 bits lossless.
  const tl_int64 result = pay ? soul - amount : soul + amount;
  return static_cast<tl_int32>(std::clamp<tl_int64>(result, 0, kMaxSoul));
}

}  // namespace shop
}  // namespace NS_ZARN
