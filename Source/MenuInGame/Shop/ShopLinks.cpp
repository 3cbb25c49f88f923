#include "Source/MenuInGame/Shop/ShopLinks.h"

#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
ShopLinks g_absentLinks;
ShopLinks* g_links = nullptr;
}  // namespace

ShopLinks& GetShopLinks() { return g_links ? *g_links : g_absentLinks; }
void SetShopLinks(ShopLinks* links) { g_links = links; }
// The talk that opens the sell shop writes the game-wide owner; the shop reads the same word.
void SetSellShopMerchant(tl_int32 entityId) { sellShopOwnerId = entityId; }
tl_int32 GetSellShopMerchant() { return sellShopOwnerId; }

}  // namespace NS_ZARN
