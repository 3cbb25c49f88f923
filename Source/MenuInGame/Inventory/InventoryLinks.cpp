/*
 * Holds one borrowed pointer to the active links, starting at a built-in base; whatever is
 * installed must outlive its use.
 */
#include "Source/MenuInGame/Inventory/InventoryLinks.h"

#include "Source/GameData/ItemRows.h"

namespace NS_ZARN {

namespace {
InventoryLinks g_base;
InventoryLinks* g_links = &g_base;
}  // namespace

bool InventoryLinks::IsGoodsUsableNow(tl_int32 goodsId) { return static_cast<bool>(itemrows::GoodsRow(goodsId).row); }

InventoryLinks& GetInventoryLinks() { return *g_links; }
void SetInventoryLinks(InventoryLinks* links) { g_links = links ? links : &g_base; }

}  // namespace NS_ZARN
