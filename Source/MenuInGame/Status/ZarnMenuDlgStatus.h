// The status panels. `ZarnMenuDlgStatus` keeps the menus' player record (its Prev values)
// filled while it is visible and, when an item is given (property 5000, category in the top
// four bits; with the slot 2513 and the inventory entry 5003), computes the gauges the
// player would have with that item equipped (the record's After floats). Its subclass
// `ZarnMenuDlgSoulStatusParam` is the level-up screen's panel: it never refreshes the
// record itself and colours its six value texts. `ZarnMenuDlgStatusRefParam` is the
// equipment and inventory screens' reference panel: attack, defence and tolerance values
// with a previewed item (the record's After integers) and the icons of the twelve attuned
// spells. The numbers reach the layout through the status text tags, filled from the
// record. Registered by name as "ZarnMenuDlgStatus", "ZarnMenuDlgSoulStatusParam" and
// "ZarnMenuDlgStatusRefParam".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class MenuRefSpecialEffect;
class PlayerGameData;

namespace statuspanel {
inline constexpr tl_int32 kSlotProperty = 2513;
inline constexpr tl_int32 kItemProperty = 5000;
inline constexpr tl_int32 kInventoryIndexProperty = 5003;
inline constexpr tl_int32 kDurabilityProperty = 2455;
inline constexpr tl_int32 kRefreshProperty = 1007;
inline constexpr tl_int32 kClearProperty = 1001;
inline constexpr tl_uint32 kCategoryMask = 0xF0000000u;
// The player's special effects copied into a what-if list, judged at the player's HP
// ratio now (HP / maximum HP; 1 without a maximum). Empty without the player's effects.
void CopyPlayerEffects(const PlayerGameData& player, MenuRefSpecialEffect& effects);
}  // namespace statuspanel

class ZarnMenuDlgStatus : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgStatus() {}
  // While visible: RefreshPlayer, RefreshPreview, AfterRefresh, then the base update.
  void Update(float dt) override;
  // The base's properties, then 1007 RefreshPlayer and RefreshPreview; 2513, 5000 and
  // 5003 the slot, the item and the inventory entry.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // The record's Prev values and this panel's statistics and level from the player's
  // game data (nothing without it).
  virtual void RefreshPlayer();
  // With an item set: the record's After gauges with the item in the slot.
  virtual void RefreshPreview();
  virtual void AfterRefresh() {}

  // Vitality, Will, Endur, Strength, Dexter, Intellect, Force, Luck as last read.
  tl_int32 stats[8] = {};
  tl_int32 durability = 0;
  tl_int32 heroic = 0;
  tl_int64 level = 0;
  tl_int32 slot = -1;
  tl_int32 item = -1;
  tl_int32 inventoryIndex = -1;
};

class ZarnMenuDlgSoulStatusParam : public ZarnMenuDlgStatus {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSoulStatusParam() {}
  // While visible: RefreshPreview (nothing here), then the dialog base's update; the
  // record is left to the level-up screen.
  void Update(float dt) override;
  // Each "text_param0".."text_param5" becomes a colourable text.
  void OnOpen() override;
  void RefreshPreview() override {}
};

class ZarnMenuDlgStatusRefParam : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgStatusRefParam() {}
  // While visible: the base update, then refreshResult = RefreshAll.
  void Update(float dt) override;
  // The base's properties, then 1001 slot, durability and item cleared (-1), 1007
  // RefreshAll; 2455, 2513, 5000, 5003 durability, slot, item, inventory entry.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // The record's Prev values; with an item set, its After attacks, defences and
  // tolerances with the item in the slot.
  virtual void Refresh();
  // Refresh, then the attuned spells' icons "icon0_<n>" and their frames
  // "icon_frame0_<n>" (shown only for a spell whose icon the icon atlas holds). True.
  virtual bool RefreshAll();
  virtual void FillPrev();
  // The help request (input 156).
  virtual bool TestHelpInput();

  tl_uint8 refreshResult = 1;
  tl_int32 slot = -1;
  tl_int32 durability = -1;
  tl_int32 inventoryIndex = -1;
  tl_int32 item = -1;
};

}  // namespace NS_ZARN
