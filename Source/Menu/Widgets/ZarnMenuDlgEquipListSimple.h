// The equipment comparison panels: ZarnMenuDlgEquipListSimple keeps the five numbers its
// owner sends (the listed entry, the selection, the item before and after a change and
// that item's durability) and hands them to three hooks its panels fill in; this is the
// part the upgrade shop's protector panel stands on. ZarnMenuDlgEquipListSimCustomPro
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
    kListIndexProperty = 5003,
    kSelectionProperty = 5001,
    kCurrentIdProperty = 5000,
    kDurabilityProperty = 2455,
    kCompareIdProperty = 5005,
  };

  ZarnMenuDlgEquipListSimple() {}
  ~ZarnMenuDlgEquipListSimple() override {}

  // The base properties first; then 1004 sets the panel up, 2455, 5000 and 5001 store
  // their value and refresh when it changed, 5003 stores and always refreshes, 5005
  // stores the compare id and shows the comparison. Values as integers (floats
  // truncated, anything else 0).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // The comparison of the current item with the compare id (nothing here).
  virtual void ShowUpgradeComparison(tl_int32 listIndex, tl_int32 selection, tl_int32 currentId,
                                     tl_int32 compareId) {
    (void)listIndex, (void)selection, (void)currentId, (void)compareId;
  }
  // The panel's refresh for a new entry, selection, item or durability (nothing here).
  virtual void RefreshPanel(tl_int32 listIndex, tl_int32 selection, tl_int32 currentId) {
    (void)listIndex, (void)selection, (void)currentId;
  }
  // The panel's set-up when it opens (true here).
  virtual bool CreateParamRows() { return true; }

  tl_int32 m_listIndex = -1;
  tl_int32 m_selection = -1;
  tl_int32 m_currentId = -1;
  tl_int32 m_durability = -1;
  tl_int32 m_compareId = -1;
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
  void ShowUpgradeComparison(tl_int32 listIndex, tl_int32 selection, tl_int32 currentId,
                             tl_int32 compareId) override;
  // The thirteen row dialogs ("ZarnMenuDlgCustomParam" from the layout part
  // "S02_param0") in the objects "S02_param_0_0".."S02_param_3_0", named
  // "Ins_proParam_0_0".."Ins_proParam_3_0"; a row that cannot be made stays missing.
  bool CreateParamRows() override;
};

// The row dialog of that instance name on the dialog's menu system: shown with the two
// values (2506, 2507 as floats), the format code (2508), the compare flag (2330) and a
// redraw (2509 = 0), or hidden; nothing when there is no such dialog.
void ShowCustomParamRow(const tl_wchar* instanceName, EzMenu::EzMenuDialog* dialog, bool show, float before,
                        float after, tl_int32 format, bool compare);

}  // namespace NS_ZARN
