/*
 * Keeps the shop's mode and item side in two variables that last until the next request or
 * SetModeAndSide, and turns each request into menu state writes.
 */
#include "Source/Menu/UpgradeShopRequest.h"

#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

namespace {

tl_int32 g_mode = upgradeshop::kModeUpgrade;
tl_int32 g_side = upgradeshop::kSideWeapons;

void Request(tl_int32 mode, tl_int32 side) {
  g_mode = mode;
  g_side = side;
  if (MenuMan* menu = MenuMan::GetInstance()) {
    // DoneState reads both variables, so they must be stored first: an armour request clears 224,
    // a conversion request 225. Without a manager only the variables change.
    menu->SetState(upgradeshop::DoneState(), 0);
    menu->SetState(upgradeshop::kShopState, 1);
  }
}

}  // namespace

namespace upgradeshop {

tl_int32 GetMode() { return g_mode; }
tl_int32 GetItemSide() { return g_side; }

tl_int32 DoneState() {
  if (g_mode != kModeUpgrade) return kCustomizeDoneState;
  // In upgrade mode any side but armour, kSideAny included, gives the weapon state.
  return g_side == kSideArmour ? kArmourDoneState : kWeaponDoneState;
}

void SetModeAndSide(tl_int32 mode, tl_int32 side) {
  g_mode = mode;
  g_side = side;
}

}  // namespace upgradeshop

void RequestWeaponUpgradeShop() { Request(upgradeshop::kModeUpgrade, upgradeshop::kSideWeapons); }
void RequestArmorUpgradeShop() { Request(upgradeshop::kModeUpgrade, upgradeshop::kSideArmour); }
void RequestCustomizeShop() { Request(upgradeshop::kModeCustomize, upgradeshop::kSideAny); }
void RequestConversionShop() { Request(upgradeshop::kModeConversion, upgradeshop::kSideAny); }

}  // namespace NS_ZARN
