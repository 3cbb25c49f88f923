// Three small dialogs beside or inside the item lists: the caption box (name, long
// description, price and icon of a weapon or protector), the additional-effect box (name
// and long description of any item) and the item icon cell (icon, owner mark, count,
// weapon category and the blackout and grayout covers). Registered by name as
// "ZarnMenuDlgEquipListCaption", "ZarnMenuDlgEquipListAddEffect" and
// "ZarnMenuDlgEquipListIcon". Main thread only (menu update).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/Widgets/ZarnMenuDlgEquipListSimple.h"

namespace NS_ZARN {

class ZarnMenuDlgEquipListCaption : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // 1004 makes "icon_item" an item-select object; 5000 shows a new item id (the same id
  // again draws nothing).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  // Weapons (below 0x10000000) and protectors (to 0x1FFFFFFF): name, long description,
  // price and icon; other ids nothing.
  void ShowItem(tl_int32 itemId);
  // The icon the caption gives an item: the weapon row's (186), the protector row's at
  // 162 for a player of the second body type and at 164 otherwise; -1 without a row.
  static tl_int32 IconOfItem(tl_int32 itemId, bool secondBodyType);

  tl_int32 m_itemId = -1;
  tl_int32 m_draws = 0;
  tl_int32 m_shownIcon = -1;
};

class ZarnMenuDlgEquipListAddEffect : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The item's name and long description by its category.
  void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) override;
  bool QueryReady() override { return true; }
};

class ZarnMenuDlgEquipListIcon : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // 1007 redraws; 1009 the list kind (and the objects, found once); 5000, 5011, 5012,
  // 5017 integers; 5013, 5014, 5016 and 5015 flags. Only 1007 redraws.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void Redraw();
  // Whether the cell shows a count for the item in a list kind.
  static bool ShowsCount(tl_int32 itemId, tl_int32 count, tl_int32 listKind);

  bool m_objectsCached = false;
  tl_int32 m_itemId = -1;
  tl_int32 m_value5011 = 0;
  tl_int32 m_count = 0;
  tl_int32 m_value5017 = 0;
  bool m_blackout = false;
  bool m_grayout = false;
  bool m_owner = false;
  bool m_flag5014 = false;
  tl_int32 m_listKind = 0;
  enum Object : tl_int32 {
    kIcon, kGrayout, kOwner0, kOwner1, kIconBg, kNumber, kNumberBg, kNumberReposit, kBlackout, kIconPlate, kWepCate,
    kObjects
  };
  EzMenu::EzMenuDlgObj* m_objects[kObjects] = {};

 private:
  void CacheObjects();
};

}  // namespace NS_ZARN
