/*
 * Answers questions about an item from its category and id by looking up the matching parameter
 * row and reading a type, part, flag or weight from it. The functions keep no state, so callers
 * may ask in whatever order suits them. A missing row is no error: the answer then falls back to
 * -1, false, 0 or a catch-all tab, depending on the question. The code at the end guards access to
 * the box by index and compares encoded list rows by display index.
 */
#include "Source/MenuInGame/Inventory/InventoryRules.h"

#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {
namespace inventory {

namespace {

constexpr tl_uint32 kWeaponKindByte = 226;
constexpr tl_uint32 kProtectorPartByte = 210;

// Returns -1 without a row. That value matches no case in StorageTabOfItem(), so such a weapon
// lands in its default tab 2; InventoryTabOfItem() tests hasRow as well.
tl_int32 WeaponKind(tl_int32 itemId, bool& hasRow) {
  const WeaponParamRef w = itemrows::WeaponRow(itemId);
  hasRow = static_cast<bool>(w.row);
  return hasRow ? w.row.U8(kWeaponKindByte, 0) : -1;
}

}  // namespace

tl_int32 InventoryTabOfItem(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemGoods: {
      const GoodsParamRef g = itemrows::GoodsRow(itemId);
      if (!g.row) return -1;
      switch (g.row.U8(itemrows::kGoodsType, 0)) {
        case 0: case 3: case 4: return 0;
        case 2: return 1;
        case 1: return 2;
        case 5: return 3;
        default: return -1;
      }
    }
    case kItemWeapon: {
      bool row = false;
      const tl_int32 kind = WeaponKind(itemId, row);
      // The && binds before the ?:, so kinds 13 and 14 give tab 5, while other kinds and a weapon
      // without a row give tab 4.
      return row && (kind == 13 || kind == 14) ? 5 : 4;
    }
    case kItemProtector: return 6;
    case kItemAccessory: return 7;
    default: return -1;
  }
}

tl_int32 StorageTabOfItem(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemGoods: {
      const GoodsParamRef g = itemrows::GoodsRow(itemId);
      // Unlike the inventory tabs, goods find a place here whatever their type: type 2 goes to tab
      // 1, and the rest, a missing row included, to tab 0.
      return g.row && g.row.U8(itemrows::kGoodsType, 0) == 2 ? 1 : 0;
    }
    case kItemWeapon: {
      bool row = false;
      switch (WeaponKind(itemId, row)) {
        case 4: case 5: case 9: return 3;
        case 6: case 7: return 4;
        case 12: return 5;
        case 8: return 6;
        case 10: case 11: return 7;
        case 13: case 14: return 8;
        default: return 2;
      }
    }
    case kItemProtector: {
      const ProtectorParamRef p = itemrows::ProtectorRow(itemId);
      // A protector without a row shares tab 12 with parts outside 0 to 2, so it stays listed.
      if (!p.row) return 12;
      switch (p.row.U8(kProtectorPartByte, 0)) {
        case 0: return 9;
        case 1: return 10;
        case 2: return 11;
        default: return 12;
      }
    }
    case kItemAccessory: return 13;
    default: return -1;
  }
}

bool IsItemStorable(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemWeapon: {
      const WeaponParamRef w = itemrows::WeaponRow(itemId);
      return w.row && w.row.Bit(259, 7, false);
    }
    case kItemProtector: {
      const ProtectorParamRef p = itemrows::ProtectorRow(itemId);
      return p.row && p.row.Bit(216, 0, false);
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      return a.row && a.row.Bit(60, 0, false);
    }
    case kItemGoods: return itemrows::GoodsBit(itemrows::GoodsRow(itemId), itemrows::kGoodsFlags69, 4);
    default: return false;
  }
}

// The parameters come in the reverse order of the other functions here. Both are integers, so the
// compiler does not catch a swapped call.
bool IsDefaultEquipItem(tl_int32 itemId, tl_int32 category) {
  if (category == kItemWeapon) return itemId == 900000;
  if (category != kItemProtector) return false;
  const ProtectorParamRef p = itemrows::ProtectorRow(itemId);
  const tl_int32 part = p.row ? p.row.U8(kProtectorPartByte, 0) : -1;
  static const tl_int32 kNaked[4] = {900000, 901000, 902000, 903000};
  // The id must fit the part its row names: 901000 matches with part 1 but not with part 2.
  // Without a row, or with another part, the id is compared with -1.
  return itemId == (part >= 0 && part <= 3 ? kNaked[part] : -1);
}

bool IsStackable(tl_int32 category, tl_int32 itemId) { return itemrules::Stacks(category, itemId); }

tl_int32 MaxCount(tl_int32 category, tl_int32 itemId) {
  if (category == kItemGoods) return itemrows::GoodsMax(itemrows::GoodsRow(itemId));
  if (category == kItemWeapon) return itemrows::IsArrowOrBolt(itemId) ? 999 : 1;
  return 1;
}

tl_float32 UnitWeight(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemWeapon: {
      const WeaponParamRef w = itemrows::WeaponRow(itemId);
      return w.row ? w.row.F32(itemrows::kWeaponWeight, 0.0f) : 0.0f;
    }
    case kItemProtector: {
      const ProtectorParamRef p = itemrows::ProtectorRow(itemId);
      return p.row ? p.row.F32(itemrows::kProtectorWeight, 0.0f) : 0.0f;
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      return a.row ? a.row.F32(itemrows::kAccessoryWeight, 0.0f) : 0.0f;
    }
    case kItemGoods: {
      const GoodsParamRef g = itemrows::GoodsRow(itemId);
      return g.row ? g.row.F32(itemrows::kGoodsWeight, 0.0f) : 0.0f;
    }
    default: return -1.0f;
  }
}

bool HasItemRow(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemWeapon: return static_cast<bool>(itemrows::WeaponRow(itemId).row);
    case kItemProtector: return static_cast<bool>(itemrows::ProtectorRow(itemId).row);
    case kItemAccessory: return static_cast<bool>(EquipParamAccessoryRef(itemId).row);
    case kItemGoods: return static_cast<bool>(itemrows::GoodsRow(itemId).row);
    default: return false;
  }
}

tl_float32 EffectiveFreeWeight(tl_float32 free) {
  if (free < 0.00005f) return 0.0f;
  // With 0.03 free, the result 0.1 still lets CountWithinWeight() fit one unit that weighs 0.1.
  if (free < 0.1f) return 0.1f;
  return free;
}

tl_int32 CountWithinWeight(tl_int32 wanted, tl_float32 freeWeight, tl_float32 unitWeight) {
  if (wanted < 0) wanted = 0;
  if (unitWeight <= 0.0f) return wanted;
  const double fit = static_cast<double>(freeWeight) / static_cast<double>(unitWeight);
  if (fit < 0.0) return 0;
  // The comparison is made in double before the cast, so a quotient too large for an integer is
  // not converted. The cast drops the fraction: 2.5 free at weight 1.0 gives 2 of 10 wanted.
  return fit < static_cast<double>(wanted) ? static_cast<tl_int32>(fit) : wanted;
}

}  // namespace inventory

RepositoryEntry* GetIndexedEntry32(tl_int32 index, RepositoryData* box) {
  // The cast turns a negative index into a large unsigned value (-1 becomes 4294967295), so one
  // comparison rejects both ends of the range.
  if (!box || static_cast<tl_uint32>(index) > 2047u) return nullptr;
  return box->GetEntry(index);
}

tl_int32 StorageSortContext::KeyOf(tl_int32 code) const {
  // The lowest bit picks the container and the rest is the index: code 7 is inventory entry 3,
  // code 6 is box entry 3.
  const tl_int32 index = code >> 1;
  if (code & 1) {
    const InventoryEntry* e = inventory ? inventory->GetEntry(index) : nullptr;
    return e && e->enabled ? e->displayIndex : 0;
  }
  // The callers name box entries 0..2047 only; any other index counts as key 0.
  const RepositoryEntry* e = box && static_cast<tl_uint32>(index) <= 2047u ? box->GetEntry(index) : nullptr;
  return e ? e->displayIndex : 0;
}

bool StorageSortContext::IsBefore(tl_int32 a, tl_int32 b) const {
  if (!codes) return false;
  // a and b are positions in codes, not codes, and the caller must keep them inside the array.
  // Equal keys give false both ways, as a strict ordering for a sort requires.
  return KeyOf(codes[a]) < KeyOf(codes[b]);
}

}  // namespace NS_ZARN
