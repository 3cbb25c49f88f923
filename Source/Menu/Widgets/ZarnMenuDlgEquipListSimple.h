// The equipment comparison panels: ZarnMenuDlgEquipListSimple keeps the five numbers its
// owner sends (the inventory entry, or a category and item id with its durability, and
// an extra value) and hands them to three hooks its panels fill in; the equipment lists'
// panels and the upgrade shop's protector panel stand on it. ZarnMenuDlgEquipListSimCustomPro
// is that panel: the name and caption of the upgraded protector and thirteen rows of
// values before and after the upgrade. ShowCustomParamRow gives one such row its values.
// Registered by name as "ZarnMenuDlgEquipListSimple" and
// "ZarnMenuDlgEquipListSimCustomPro".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgEquipListSimple : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 {
    kInventoryIndexProperty = 5003,
    kCategoryProperty = 5001,
    kItemIdProperty = 5000,
    kDurabilityProperty = 2455,
    kExtraProperty = 5005,
  };

  ZarnMenuDlgEquipListSimple() {}
  ~ZarnMenuDlgEquipListSimple() override {}

  // The base properties first; then 1004 asks QueryReady, 2455, 5000 and 5001 store
  // their value and show the item when it changed, 5003 stores and always shows, 5005
  // stores the extra value and shows the item with it. Values as integers (floats
  // truncated, anything else 0).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The base update, only while the panel is visible.
  void Update(float dt) override;

  // The item with a fourth value (nothing here).
  virtual void ShowItemWithExtra(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId, tl_int32 extra) {
    (void)inventoryIndex, (void)category, (void)itemId, (void)extra;
  }
  // The panel's texts for a new entry, category, item or durability (nothing here).
  virtual void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) {
    (void)inventoryIndex, (void)category, (void)itemId;
  }
  // Whether the panel is ready once its layout is there (true here).
  virtual bool QueryReady() { return true; }

  // The candidate the panel shows: the given category's item id with the given
  // durability when both are given; else the id, durability and category of the
  // inventory entry at the index (inside the inventory); else -1, -1 and -1.
  struct Candidate {
    tl_int32 itemId = -1;
    tl_int32 durability = -1;
    tl_int32 category = -1;
  };
  Candidate ResolveCandidate() const;

  tl_int32 m_reserved1 = -1;
  tl_int32 m_reserved2 = -1;
  tl_int32 m_inventoryIndex = -1;
  tl_int32 m_category = -1;
  tl_int32 m_itemId = -1;
  tl_int32 m_durability = -1;
  tl_int32 m_extra = -1;
};

class ZarnMenuDlgEquipListSimCustomPro : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgEquipListSimCustomPro() {}
  ~ZarnMenuDlgEquipListSimCustomPro() override {}

  // The compare id's protector name into "text_param_name" and its caption into
  // "text_param_caption"; with player data, the thirteen rows: the seven defences, the
  // SA toughness and three resistance gains of the current id (scaled by its
  // durability factor) against the compare id's, then both maximum durabilities and
  // both weights. A selection or id of -1 compares nothing with nothing.
  void ShowItemWithExtra(tl_int32 listIndex, tl_int32 selection, tl_int32 currentId,
                             tl_int32 compareId) override;
  // The thirteen row dialogs ("ZarnMenuDlgCustomParam" from the layout part
  // "S02_param0") in the objects "S02_param_0_0".."S02_param_3_0", named
  // "Ins_proParam_0_0".."Ins_proParam_3_0"; a row that cannot be made stays missing.
  bool QueryReady() override;
};

// The row dialog of that instance name on the dialog's menu system: shown with the two
// values (2506, 2507 as floats), the format code (2508), the compare flag (2330) and a
// redraw (2509 = 0), or hidden; nothing when there is no such dialog.
void ShowCustomParamRow(const tl_wchar* instanceName, EzMenu::EzMenuDialog* dialog, bool show, float before,
                        float after, tl_int32 format, bool compare);

}  // namespace NS_ZARN
