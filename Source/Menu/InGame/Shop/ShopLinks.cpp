/*
 * Holds the links the shop menus use, with a default object standing in while none are set, and
 * the sell shop's merchant.
 */
#include "Source/Menu/InGame/Shop/ShopLinks.h"

namespace NS_ZARN {

namespace {
ShopLinks g_absentLinks;
ShopLinks* g_links = nullptr;
tl_int32 g_merchant = -1;
}  // namespace

ShopLinks& GetShopLinks() { return g_links ? *g_links : g_absentLinks; }
void SetShopLinks(ShopLinks* links) { g_links = links; }
void SetSellShopMerchant(tl_int32 entityId) { g_merchant = entityId; }
tl_int32 GetSellShopMerchant() { return g_merchant; }

}  // namespace NS_ZARN
