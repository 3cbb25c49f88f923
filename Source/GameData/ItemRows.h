// The parameter-row fields the item blocks read, and their row look-ups.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {
namespace itemrows {

// These numbers are handed to the row readers as the position of a field, as GoodsMax does with
// kGoodsMaxCount, so each has to match the layout of its own parameter table; the same number can
// mean different fields in two tables, such as 24 for accessories and for goods.
constexpr tl_uint32 kWeaponSortId = 4;
constexpr tl_uint32 kWeaponWeight = 12;
constexpr tl_uint32 kWeaponNewDurability = 188;
constexpr tl_uint32 kWeaponMaxDurability = 190;
constexpr tl_uint32 kWeaponOldSortId = 262;
constexpr tl_uint32 kProtectorSortId = 0;
constexpr tl_uint32 kProtectorWeight = 32;
constexpr tl_uint32 kProtectorNewDurability = 170;
constexpr tl_uint32 kProtectorMaxDurability = 172;
constexpr tl_uint32 kProtectorOldSortId = 224;
constexpr tl_uint32 kAccessoryWeight = 8;
constexpr tl_uint32 kAccessorySortId = 24;
constexpr tl_uint32 kAccessoryAchievement = 40;
constexpr tl_uint32 kGoodsWeight = 8;
constexpr tl_uint32 kGoodsLinked = 24;
constexpr tl_uint32 kGoodsSortId = 28;
constexpr tl_uint32 kGoodsAchievement = 52;
constexpr tl_uint32 kGoodsMaxCount = 54;
constexpr tl_uint32 kGoodsType = 58;
constexpr tl_uint32 kGoodsFlags68 = 68;
constexpr tl_uint32 kGoodsFlags69 = 69;
constexpr tl_uint32 kGoodsFlags70 = 70;

inline GoodsParamRef GoodsRow(tl_int32 id) {
  GoodsParamRef ref;
  ref.Set(id);
  return ref;
}
inline WeaponParamRef WeaponRow(tl_int32 id) {
  WeaponParamRef ref;
  ref.Set(id);
  return ref;
}
inline ProtectorParamRef ProtectorRow(tl_int32 id) {
  ProtectorParamRef ref;
  ref.Set(id);
  return ref;
}
// The goods row's maximum count, 99 when not positive or without a row.
inline tl_int32 GoodsMax(const GoodsParamRef& g) {
  // A missing row is turned into 0 first, so it shares the fallback with a stored 0 or negative
  // count: 20 stays 20, while 0 and -1 both give 99.
  const tl_int32 m = g.row ? g.row.S16(kGoodsMaxCount, 0) : 0;
  return m > 0 ? m : 99;
}
// The row is tested before the bit is read, so goods without a row answer false.
inline bool GoodsBit(const GoodsParamRef& g, tl_uint32 at, tl_uint32 bit) { return g.row && g.row.Bit(at, bit, false); }
inline bool IsArrowOrBolt(tl_int32 weaponId) {
  const WeaponParamRef w = WeaponRow(weaponId);
  return w.IsKind13() || w.IsKind14();
}

}  // namespace itemrows
}  // namespace NS_ZARN
