// The data rows of the item lists' list page: the switcher "Ins_list_set%d" of each
// visible row holds one row dialog per item kind (weapons, protectors, rings and goods,
// arrows and bolts, spell goods) and shows the one that fits its entry with the entry's
// name, price and main values, the others hidden and emptied. Registered by name as
// "ZarnMenuDlgEquipDataList", "ZarnMenuDlgEquipWepList", "ZarnMenuDlgEquipProList",
// "ZarnMenuDlgEquipItemList", "ZarnMenuDlgEquipArrowList" and
// "ZarnMenuDlgEquipMagicList". Main thread only (menu update).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

// What the kind rows share: the entry by inventory index (5003) or by category (5001)
// and item id (5000), its price (2451) and durability (2455); 1007 redraws.
class ZarnMenuDlgEquipKindRow : public ZarnMenuDialog {
 public:
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The base update, only while visible.
  void Update(float dt) override;
  // The row's texts for its entry.
  virtual void Redraw() {}

  // The entry shown: by category and id when both are given (with the sent
  // durability), else the inventory entry at the index (its id and durability); -1s
  // for none.
  struct Entry {
    tl_int32 category = -1;
    tl_int32 itemId = -1;
    tl_int32 durability = -1;
  };
  Entry ResolveEntry() const;
  // "text_param_name", "text_param_price" with "icon_price" (shown for a price of 0 or
  // more) of the entry.
  void ShowNameAndPrice(const Entry& entry);

  tl_int32 m_inventoryIndex = -1;
  tl_int32 m_category = -1;
  tl_int32 m_itemId = -1;
  tl_int32 m_price = -1;
  tl_int32 m_durability = -1;
  tl_int32 m_redraws = 0;
};

class ZarnMenuDlgEquipWepList : public ZarnMenuDlgEquipKindRow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Name and price; the four reinforced attack values and the physical guard value; the
  // attack-type text; the durability and the weight.
  void Redraw() override;
};

class ZarnMenuDlgEquipProList : public ZarnMenuDlgEquipKindRow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Name and price; the four defences ("%0.0f"); the durability and the weight.
  void Redraw() override;
};

class ZarnMenuDlgEquipItemList : public ZarnMenuDlgEquipKindRow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The ring's or the goods' details; anything else empties the row.
  void Redraw() override;
  // A ring's name and caption (empty without its row), and the row's price ("%d"; the
  // price and "icon_price" shown for a price of 0 or more).
  void ShowAccessoryDetails(tl_int32 accessoryId);
  // The same for a goods item.
  void ShowGoodsDetails(tl_int32 goodsId);

 private:
  void ShowDetails(bool hasRow, const MsgText& name, const MsgText& caption);
};

class ZarnMenuDlgEquipArrowList : public ZarnMenuDlgEquipKindRow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Name and price, the weight, the attack-type text and the arrow's four attack values.
  void Redraw() override;
};

class ZarnMenuDlgEquipMagicList : public ZarnMenuDlgEquipKindRow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The spell the goods row names, through the spell detail.
  void Redraw() override;
};

class ZarnMenuDlgEquipDataList : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The kinds, in the order of the kind dialogs.
  enum Kind : tl_int32 { kWeapon = 0, kProtector = 1, kItem = 2, kArrow = 3, kMagic = 4, kKinds = 5 };

  // 1009 the list code, 5002 the row number (the kind dialogs are found and set up),
  // 5003, 5001, 5000, 2451, 2455 the entry, 5013 and 5015 the blackout and grayout
  // (redrawing when they changed), 1007 redraws.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  // The kind of an item: weapons 0 (arrows and bolts 3), protectors 1, rings 2, goods 2
  // (spell goods 4); -1 for none.
  static tl_int32 KindOfItem(tl_int32 category, tl_int32 itemId);
  // The matching kind dialog shown with the entry (none while blacked out), the others
  // hidden and sent -1; every one redrawn; the covers shown by their flags.
  void Redraw();

  tl_int32 m_listCode = -1;
  tl_int32 m_rowNumber = -1;
  tl_int32 m_inventoryIndex = -1;
  tl_int32 m_category = -1;
  tl_int32 m_itemId = -1;
  tl_int32 m_price = -1;
  tl_int32 m_durability = -1;
  bool m_blackout = false;
  bool m_grayout = false;
  // The names of the kind dialogs found for the row (looked up again at each redraw, so a
  // dialog closed meanwhile is simply skipped); empty for none.
  tl_wchar m_kindNames[kKinds][32] = {};
  // The kind shown by the last redraw (-1 none).
  tl_int32 m_shownKind = -1;
};

}  // namespace NS_ZARN
