// The open requests of the upgrade shop: what the next opened upgrade shop does (its mode
// and the side of the items it lists). A request sets both, clears the upgrade-done state
// of its mode and asks for the shop (menu state 13 at 1); the talk scripts and the debug
// commands make them, the shop reads them while it is open. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

namespace upgradeshop {
// Modes: 0 level steps, 1 conversions, 2 group steps and conversions (customise).
inline constexpr tl_int32 kModeUpgrade = 0;
inline constexpr tl_int32 kModeConversion = 1;
inline constexpr tl_int32 kModeCustomize = 2;
// Item sides: 0 the tabs decide, 1 weapons, 2 armour.
inline constexpr tl_int32 kSideAny = 0;
inline constexpr tl_int32 kSideWeapons = 1;
inline constexpr tl_int32 kSideArmour = 2;
// The menu state of the shop and the upgrade-done states of the modes.
inline constexpr tl_int32 kShopState = 13;
inline constexpr tl_int32 kWeaponDoneState = 223;
inline constexpr tl_int32 kArmourDoneState = 224;
inline constexpr tl_int32 kCustomizeDoneState = 225;

tl_int32 GetMode();
tl_int32 GetItemSide();
// The done state of the current mode and side (223 weapon upgrade, 224 armour upgrade,
// 225 customise or conversion).
tl_int32 DoneState();
// Sets mode and side only (tests, the debug commands' own paths).
void SetModeAndSide(tl_int32 mode, tl_int32 side);
}  // namespace upgradeshop

void RequestWeaponUpgradeShop();
void RequestArmorUpgradeShop();
void RequestCustomizeShop();
void RequestConversionShop();

}  // namespace NS_ZARN
