/*
 * Works out which upgrades an item can take, what they cost, and uses up their materials.
 * BuildUpgradeTabs lists rows of the group table for a mode, TabRow turns a tab position back into
 * such a row, and the row then filters the reinforcement routes in the weapon functions. The
 * chosen result id is priced by UpgradePriceOf, and CanAffordUpgrade weighs price and materials
 * against the player. TakeMaterials has to come after that check, as it takes what it finds
 * without reporting a shortage. No function here deducts the soul.
 */
#include "Source/MenuInGame/Shop/UpgradeShopRules.h"

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"

namespace NS_ZARN::upgradeshop {

namespace {

// Each row holds code, icon, permission state and flags; flag bit 0 marks armour, bit 1
// conversion. Tabs store indices into this table, and the row constants such as kWeaponUpgradeRow
// are indices too, so moving a row changes what they mean.
const GroupRow kGroupTable[kGroupRows] = {
    {1, 8004, 331, 0},   {2, 8005, 332, 0},   {5, 8006, 333, 0},   {10, 8007, 334, 0},  {15, 8008, 335, 0},
    {20, 8009, 336, 0},  {21, 8010, 337, 0},  {22, 8011, 338, 0},  {25, 8012, 339, 0},  {26, 8013, 340, 0},
    {30, 8014, 341, 0},  {35, 8015, 342, 0},  {36, 8016, 343, 0},  {40, 8017, 344, 0},  {45, 8018, 345, 0},
    {-1, 8002, 346, 2},  {-1, 8003, 347, 3},  {-1, 8000, -2, 0},   {-1, 8001, -2, 1},
};

// Weapon and protector rows: the price; weapon rows: the material set, the link ids and
// the conversion refusal; weapon reinforcement rows: the material-set offset.
constexpr tl_uint32 kPriceAt = 24;
constexpr tl_uint32 kMaterialSetAt = 88;
constexpr tl_uint32 kLinksAt = 92;
constexpr tl_uint32 kFlags258At = 258;
constexpr tl_uint32 kMaterialOffsetAt = 86;
// Material-set rows.
constexpr tl_uint32 kMaterialIdsAt = 0;
constexpr tl_uint32 kCountsAt = 20;
constexpr tl_uint32 kHideCountsAt = 25;
constexpr tl_int32 kMaterials = 5;

void FromRoutes(const SoloRouteList& routes, std::vector<UpgradeOption>& out) {
  out.clear();
  for (tl_size i = 0; i < routes.size(); ++i) {
    const SoloRouteRecord& r = routes[i];
    // The two route words share one 32-bit value: display 5 with kindWord 2 becomes 0x00020005.
    // Casting before the shift keeps a large kindWord out of signed overflow.
    out.push_back({r.target, static_cast<tl_uint32>(r.display) | (static_cast<tl_uint32>(r.kindWord) << 16)});
  }
}

// `groupSteps` matters in customize mode alone; the other modes ignore it.
bool FitsMode(tl_int32 mode, const UpgradeOption& o, bool groupSteps) {
  switch (mode) {
    case kModeUpgrade:
      return o.IsLevelStep();
    case kModeConversion:
      return o.IsConversion();
    case kModeCustomize:
      return o.IsConversion() || (groupSteps && o.IsGroupStep());
    default:
      return false;
  }
}

// The weapon filter of a mode-2 tab: a conversion row keeps conversions, any other row
// the group steps of its code.
bool FitsTab(tl_int32 mode, tl_int32 tabRow, const UpgradeOption& o) {
  const GroupRow* row = mode == kModeCustomize ? GroupRowAt(tabRow) : nullptr;
  if (!row) return true;
  // Conversion rows carry code -1, so they must be settled before the code comparison. On row 3,
  // with code 10, only group steps of code 10 pass.
  if (row->flags & 2) return o.IsConversion();
  return o.IsGroupStep() && o.GroupCode() == row->code;
}

}  // namespace

const GroupRow* GroupRowAt(tl_int32 row) { return row >= 0 && row < kGroupRows ? &kGroupTable[row] : nullptr; }

tl_int32 TabIconId(tl_int32 row, bool current) {
  const GroupRow* g = GroupRowAt(row);
  // Tabs other than the current one use the icon 100 higher: row 0 shows 8004 when current and
  // 8104 otherwise.
  return g ? g->iconId + (current ? 0 : 100) : -1;
}

void BuildUpgradeTabs(tl_int32 mode, tl_int32 itemSide, std::vector<tl_int32>& tabs) {
  tabs.clear();
  if (mode == kModeCustomize) {
    for (tl_int32 r = 0; r < kGroupRows; ++r) {
      const tl_int32 state = kGroupTable[r].permissionState;
      // State -2 keeps a row out of the customize tabs, which applies to the two plain upgrade
      // rows at the table's end. The other rows appear once their menu state is set.
      if (state == -1 || (state != -2 && ingame::State(state) != 0)) tabs.push_back(r);
    }
  } else if (mode == kModeUpgrade) {
    // Conversion mode enters neither branch and leaves the list empty; GetTabCategory goes by the
    // tab position there.
    if (itemSide == kSideWeapons) tabs.push_back(kWeaponUpgradeRow);
    if (itemSide == kSideArmour) tabs.push_back(kArmourUpgradeRow);
  }
}

tl_int32 TabRow(const std::vector<tl_int32>& tabs, tl_int32 tab) {
  if (tab < 0 || tab >= static_cast<tl_int32>(tabs.size())) return -1;
  const tl_int32 row = tabs[static_cast<tl_size>(tab)];
  // The stored value is checked as well as the position, because the list comes from the caller.
  return GroupRowAt(row) ? row : -1;
}

tl_int32 GetTabCategory(tl_int32 mode, tl_int32 itemSide, const std::vector<tl_int32>& tabs, tl_int32 tab) {
  if (mode == kModeUpgrade) return itemSide == kSideArmour ? kItemProtector : kItemWeapon;
  tl_int32 kind = -1;
  if (mode == kModeCustomize) {
    const GroupRow* row = GroupRowAt(TabRow(tabs, tab));
    // Kinds 0 to 7 stand for weapons and 8 to 12 for protectors in the ranges below, so row 16
    // with flags 3 gives 8, a protector tab.
    if (row) kind = (row->flags & 1) ? 8 : 0;
  } else if (mode == kModeConversion) {
    kind = tab == 0 ? 4 : (tab == 1 ? 8 : -1);
  }
  if (kind >= 0 && kind <= 7) return kItemWeapon;
  if (kind >= 8 && kind <= 12) return kItemProtector;
  if (kind >= 13 && kind <= 14) return kItemAccessory;
  // An invalid tab keeps kind -1 and lands here too, so goods is also the answer for no tab.
  return kItemGoods;
}

void ListWeaponUpgradeOptions(std::vector<UpgradeOption>& out, tl_int32 weaponId) {
  SoloRouteList routes;
  GetWeaponReinforceRoutes(weaponId, routes);
  FromRoutes(routes, out);
}

void ListProtectorUpgradeOptions(std::vector<UpgradeOption>& out, tl_int32 protectorId) {
  SoloRouteList routes;
  GetProtectorReinforceRoutes(protectorId, routes);
  FromRoutes(routes, out);
}

bool IsUpgradeCandidate(tl_int32 category, tl_int32 itemId) {
  if (category == kItemProtector) return true;
  if (category != kItemWeapon) return false;
  WeaponParamRef ref;
  ref.Set(itemId);
  if (!ref.row) return false;
  const tl_int32 materialSet = ref.row.S32(kMaterialSetAt, -1) + ref.reinforce.row.U8(kMaterialOffsetAt, 0);
  if (materialSet != -1) return true;
  // The distance from the base id picks the link of the following step: base 20000 and item 20003
  // give 4, read at byte 92 + 16 = 108. The bound of 15 keeps the read inside the link ids.
  const tl_int32 next = itemId - ref.baseId + 1;
  return ref.row.S32(kLinksAt, 0) == -1 && next >= 1 && next <= 15 &&
         ref.row.S32(kLinksAt + 4 * static_cast<tl_uint32>(next), -1) >= 0;
}

bool CollectWeaponOptions(tl_int32 mode, tl_int32 tabRow, tl_int32 itemId, std::vector<UpgradeOption>& out) {
  std::vector<UpgradeOption> all;
  ListWeaponUpgradeOptions(all, itemId);
  // `out` is emptied even when nothing fits, unlike in FindWeaponOption, which leaves it untouched
  // on failure. Kept options stay in route order.
  out.clear();
  for (const UpgradeOption& o : all) {
    if (FitsMode(mode, o, true) && FitsTab(mode, tabRow, o)) out.push_back(o);
  }
  return !out.empty();
}

bool CollectArmorOptions(tl_int32 mode, tl_int32 itemId, std::vector<UpgradeOption>& out) {
  std::vector<UpgradeOption> all;
  ListProtectorUpgradeOptions(all, itemId);
  out.clear();
  for (const UpgradeOption& o : all) {
    if (FitsMode(mode, o, true)) out.push_back(o);
  }
  return !out.empty();
}

bool FindWeaponOption(tl_int32 mode, tl_int32 tabRow, tl_int32 itemId, UpgradeOption& out) {
  std::vector<UpgradeOption> kept;
  if (!CollectWeaponOptions(mode, tabRow, itemId, kept)) return false;
  // The first route in order wins when several fit.
  out = kept.front();
  return true;
}

bool FindArmorOption(tl_int32 mode, tl_int32 itemId, UpgradeOption& out) {
  std::vector<UpgradeOption> all;
  ListProtectorUpgradeOptions(all, itemId);
  for (const UpgradeOption& o : all) {
    // Group steps are refused here but accepted by CollectArmorOptions, so in customize mode the
    // option found need not be the first one listed there.
    if (FitsMode(mode, o, false)) {
      out = o;
      return true;
    }
  }
  return false;
}

tl_int32 GetUpgradePrice(tl_int32 code) {
  // The top four bits are the category and the low 28 the id: 0x10000064 is protector 100.
  // Shifting as unsigned prevents sign extension when the top bit is set.
  const tl_uint32 category = static_cast<tl_uint32>(code) >> 28;
  const tl_int32 low = code & 0x0FFFFFFF;
  // An id of -1 cut to 28 bits is all ones, so it is turned back into -1 before the lookup.
  const tl_int32 id = low == 0x0FFFFFFF ? -1 : low;
  if (category == 0) {
    WeaponParamRef ref;
    ref.Set(id);
    return ref.row.S32(kPriceAt, 0);
  }
  if (category == 1) {
    ProtectorParamRef ref;
    ref.Set(id);
    return ref.row.S32(kPriceAt, 0);
  }
  return 0;
}

tl_int32 UpgradePriceOf(tl_int32 category, tl_int32 resultId) {
  return GetUpgradePrice(static_cast<tl_int32>((static_cast<tl_uint32>(category) & 0xF0000000u) |
                                               (static_cast<tl_uint32>(resultId) & 0x0FFFFFFFu)));
}

bool DecodeMaterial(tl_int32 materialId, tl_int32& category, tl_int32& itemId) {
  static const tl_int32 kCategories[4] = {kItemGoods, kItemWeapon, kItemProtector, kItemAccessory};
  // The millions digit selects the category and the remainder is the item id: 2000150 is protector
  // 150. From 4000000 on there is no category, and both outputs stay unchanged.
  if (materialId < 0 || materialId / 1000000 > 3) return false;
  category = kCategories[materialId / 1000000];
  itemId = materialId % 1000000;
  return true;
}

namespace {

tl_int32 InventoryIndexOf(PlayerGameData* player, tl_int32 category, tl_int32 itemId) {
  return player ? player->equipGameData.FindInventoryIndex(itemId, category) : -1;
}

tl_int32 InventoryCount(PlayerGameData* player, tl_int32 index) {
  // `player` is only touched with an index of 0 or more, so the index must come from
  // InventoryIndexOf, which gives -1 without a player.
  const InventoryEntry* e = index >= 0 ? player->equipGameData.GetInventory().GetEntry(index) : nullptr;
  return e && e->enabled && e->quantity > 0 ? e->quantity : 0;
}

tl_int32 BoxIndexOf(PlayerGameData* player, tl_int32 category, tl_int32 itemId) {
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  const tl_int32 index = box ? box->FindItemIndex(category, itemId) : -1;
  return index >= 0 && index < RepositoryData::kEntries ? index : -1;
}

tl_int32 BoxCount(PlayerGameData* player, tl_int32 index) {
  // The same pairing holds for the box: an index from BoxIndexOf proves that both player and box
  // exist.
  const RepositoryEntry* e = index >= 0 ? player->GetItemBox()->GetEntry(index) : nullptr;
  return e && e->InUse() ? e->quantity : 0;
}

}  // namespace

tl_int32 OwnedMaterialCount(PlayerGameData* player, tl_int32 materialId) {
  tl_int32 category = 0, itemId = -1;
  if (!player || !DecodeMaterial(materialId, category, itemId)) return 0;
  // Carried and boxed items count together, 5 and 3 as 8. The sum is 64-bit and is capped, as two
  // large quantities could wrap to a negative count.
  const tl_int64 owned = static_cast<tl_int64>(InventoryCount(player, InventoryIndexOf(player, category, itemId))) +
                         BoxCount(player, BoxIndexOf(player, category, itemId));
  return owned > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<tl_int32>(owned);
}

bool FirstMaterial(tl_int32 materialSetId, tl_int32& materialId, tl_int32& count, bool& hidden) {
  const SoloRow row = materialSetId < 0 ? SoloRow() : SoloFindRow(kSoloEquipMtrlSetParam, materialSetId);
  materialId = row.S32(kMaterialIdsAt, -1);
  // Without a row the count is -1, which sets a missing set apart from a row that asks for 0. All
  // three outputs are written even when the result is false.
  count = row ? row.S8(kCountsAt, 0) : -1;
  hidden = row.Bit(kHideCountsAt, 0, false);
  return static_cast<bool>(row);
}

bool HasUpgradeMaterials(PlayerGameData* player, tl_int32 materialSetId) {
  if (materialSetId == -1) return true;
  const SoloRow row = materialSetId < 0 ? SoloRow() : SoloFindRow(kSoloEquipMtrlSetParam, materialSetId);
  // A set id without a row asks for nothing, just like -1.
  if (!row) return true;
  for (tl_int32 k = 0; k < kMaterials; ++k) {
    const tl_int32 id = row.S32(kMaterialIdsAt + 4 * static_cast<tl_uint32>(k), -1);
    const tl_int32 count = row.S8(kCountsAt + static_cast<tl_uint32>(k), 0);
    if (id == -1 || count <= 0) continue;
    // An id that DecodeMaterial rejects counts as 0 owned, so a set naming one cannot be met.
    if (OwnedMaterialCount(player, id) < count) return false;
  }
  return true;
}

bool RefusesGroup15Conversion(tl_int32 weaponId) {
  WeaponParamRef ref;
  ref.Set(weaponId);
  return ref.row.Bit(kFlags258At, 2, false);
}

bool CanAffordUpgrade(PlayerGameData* player, tl_int32 tabRow, tl_int32 category, tl_int32 resultId,
                      tl_int32 sourceId, tl_int32 materialSetId) {
  if (category < 0 || sourceId < 0) return false;
  const tl_int64 soul = player ? player->GetSoul() : 0;
  // Soul equal to the price is enough. A null player holds 0 soul and passes only a price of 0.
  if (soul < UpgradePriceOf(category, resultId)) return false;
  if (!HasUpgradeMaterials(player, materialSetId)) return false;
  // The source weapon's refusal bit blocks this one tab row and no other.
  return !(tabRow == kNoConversionRow && RefusesGroup15Conversion(sourceId));
}

void TakeMaterials(PlayerGameData* player, tl_int32 materialSetId) {
  if (!player || materialSetId == -1) return;
  const SoloRow row = materialSetId < 0 ? SoloRow() : SoloFindRow(kSoloEquipMtrlSetParam, materialSetId);
  if (!row) return;
  for (tl_int32 k = 0; k < kMaterials; ++k) {
    const tl_int32 id = row.S32(kMaterialIdsAt + 4 * static_cast<tl_uint32>(k), -1);
    const tl_int32 count = row.S8(kCountsAt + static_cast<tl_uint32>(k), 0);
    tl_int32 category = 0, itemId = -1;
    if (id == -1 || count < 1 || !DecodeMaterial(id, category, itemId)) continue;
    // The inventory pays first and the box covers the rest: for 5 needed with 3 carried and 10
    // boxed, 3 leave the inventory and 2 the box.
    tl_int32 rest = count;
    const tl_int32 index = InventoryIndexOf(player, category, itemId);
    const tl_int32 carried = InventoryCount(player, index);
    if (carried > 0) {
      const tl_int32 taken = carried < rest ? carried : rest;
      // Taken whatever the goods' own use-up flag says: the materials are the price.
      player->equipGameData.ConsumeItem(index, -taken, true, false, false);
      rest -= taken;
    }
    // With nothing left to pay the index stays -1, BoxCount then gives 0, and the box is not
    // touched.
    const tl_int32 boxIndex = rest > 0 ? BoxIndexOf(player, category, itemId) : -1;
    const tl_int32 boxed = BoxCount(player, boxIndex);
    if (boxed > 0) player->GetItemBox()->AddQuantity(-(boxed < rest ? boxed : rest), boxIndex);
  }
}

}  // namespace NS_ZARN::upgradeshop
