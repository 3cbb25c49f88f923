/*
 * Holds the single links pointer without owning it and falls back to a no-character instance while
 * it is null.
 */
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"

namespace NS_ZARN {

namespace {
EquipScreenLinks g_noCharacter;
EquipScreenLinks* g_links = nullptr;
}  // namespace

EquipScreenLinks& GetEquipScreenLinks() { return g_links ? *g_links : g_noCharacter; }
void SetEquipScreenLinks(EquipScreenLinks* links) { g_links = links; }

}  // namespace NS_ZARN
