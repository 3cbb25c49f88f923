/*
 * Splits a packed item id into a category in the top four bits and a row id in the low 28, and
 * fills parameter references from the result. The reference makers go through the row id
 * functions, so an id of the wrong category reaches the lookup as -1.
 */
#include "Source/GameRule/ItemIdRules.h"

#include "Source/GameRule/RuleLinks.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kRowBits = 0x0FFFFFFFu;

// The low 28 bits when the id lies in the category and they are not all set; else -1.
tl_int32 RowIdInCategory(tl_int32 packedId, tl_uint32 category) {
  // The unsigned cast keeps the shift free of sign bits. 0x10000064 has category 1 and row 100, so
  // the protector function gives 100 and the others -1.
  const tl_uint32 id = static_cast<tl_uint32>(packedId);
  if ((id >> 28) != category || (id & kRowBits) == kRowBits) return -1;
  return static_cast<tl_int32>(id & kRowBits);
}

}  // namespace

tl_int32 PackedIdToWeaponRowId(tl_int32 packedId) { return RowIdInCategory(packedId, 0); }
tl_int32 PackedIdToProtectorRowId(tl_int32 packedId) { return RowIdInCategory(packedId, 1); }
tl_int32 PackedIdToAccessoryRowId(tl_int32 packedId) { return RowIdInCategory(packedId, 2); }
tl_int32 PackedIdToGoodsRowId(tl_int32 packedId) { return RowIdInCategory(packedId, 4); }

void MakeWeaponRefFromPackedId(WeaponParamRef& ref, tl_int32 packedId) {
  // Resetting first keeps nothing from the reference's earlier use.
  ref = WeaponParamRef();
  ref.Set(PackedIdToWeaponRowId(packedId));
}

void MakeProtectorRefFromPackedId(ProtectorParamRef& ref, tl_int32 packedId) {
  ref = ProtectorParamRef();
  ref.Set(PackedIdToProtectorRowId(packedId));
}

void MakeAccessoryRefFromPackedId(ParamRowRef& ref, tl_int32 packedId) {
  ref = ParamRowRef();
  GetEquipParamAccessoryRow(ref, PackedIdToAccessoryRowId(packedId));
}

void MakeGoodsRefFromPackedId(GoodsParamRef& ref, tl_int32 packedId) {
  ref = GoodsParamRef();
  ref.Set(PackedIdToGoodsRowId(packedId));
}

bool IsMapItemIndexFlagged(tl_uint32 index) {
  static const tl_uint8 kFlags[15] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  // Indexes from 14 up share the last entry, so 20 reads entry 14.
  return kFlags[index < 14u ? index : 14u] != 0;
}

ItemLotSimDbgItem* NewItemLotSimDbgItem(DbgMenuItemNode* parent, ItemLotSimPage* sim,
                                        ItemLotSimDbgItem::UpdateFn decide, ItemLotSimDbgItem::DrawFn label,
                                        tl_int32 value) {
  return AddDbgMenuCallbackItem<ItemLotSimPage>(parent, sim, decide, label, value);
}

}  // namespace NS_ZARN
