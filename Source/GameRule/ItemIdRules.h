// Packed item ids: one 32-bit id whose top four bits name the category (0 weapon, 1
// protector, 2 accessory, 4 goods, 15 any other) and whose low 28 bits the parameter
// row id; a row id of all ones, and -1, mean no item. The conversions to rows, the map
// items' flag table and the debug item through which the drop-table simulator joins the
// GameRule page. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class ItemLotSimPage;

// The row id of a packed id in the category's range, or -1.
tl_int32 PackedIdToWeaponRowId(tl_int32 packedId);
tl_int32 PackedIdToProtectorRowId(tl_int32 packedId);
tl_int32 PackedIdToAccessoryRowId(tl_int32 packedId);
tl_int32 PackedIdToGoodsRowId(tl_int32 packedId);

// The reference starts empty and is filled by the table lookup of the row id (so an id
// outside the category finds no row).
void MakeWeaponRefFromPackedId(WeaponParamRef& ref, tl_int32 packedId);
void MakeProtectorRefFromPackedId(ProtectorParamRef& ref, tl_int32 packedId);
void MakeAccessoryRefFromPackedId(ParamRowRef& ref, tl_int32 packedId);
void MakeGoodsRefFromPackedId(GoodsParamRef& ref, tl_int32 packedId);

// The map items' flag table (set at 0 and 8) at min(index, 14).
bool IsMapItemIndexFlagged(tl_uint32 index);

// The simulator's callback item under the parent; null (nothing kept) when the parent
// is null or refuses it.
typedef DbgMenuEzCbItem<ItemLotSimPage, tl_int32> ItemLotSimDbgItem;
ItemLotSimDbgItem* NewItemLotSimDbgItem(DbgMenuItemNode* parent, ItemLotSimPage* sim,
                                        ItemLotSimDbgItem::UpdateFn decide, ItemLotSimDbgItem::DrawFn label,
                                        tl_int32 value);

}  // namespace NS_ZARN
