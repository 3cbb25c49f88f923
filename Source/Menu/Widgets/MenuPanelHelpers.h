// Pieces the equipment, status and shop panels share: the item-select object (the icon of
// one item copied out of the icon atlas dialog), the balance of four values shown
// truncated, the durability factor of the upgrade comparison, the calls of the contents
// help, and the pointer targets of a dialog and of its objects. The object is registered by name as
// "ZarnMenuDlgObjItemSelect".
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN {

class ZarnMenuDialog;

class ZarnMenuDlgObjItemSelect : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjItemSelect() {}
  ~ZarnMenuDlgObjItemSelect() override {}

  // 5000: a new icon id refreshes the image; the same id again changes nothing.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Shown with the icon's sprite source copied from the icon atlas dialog; hidden without
  // the dialog, for an id of 0 or less, without the icon or when the copy fails.
  void ShowIconImage(tl_int32 iconId);

  // -2 at first, so that the first id (callers send -1 for none) always refreshes.
  tl_int32 m_iconId = -2;
};

// The name of the icon atlas dialog.
extern const tl_wchar* const kIconAtlasDialogName;

// The fractions lost when the four values are shown truncated, summed with their signs
// and floored, are added to the first value of the matching sign (at most one value
// changes).
void BalanceTruncatedValues(float values[4]);

// The durability factor of the upgrade comparison: 1.0 for a maximum of 0 or less;
// otherwise r = durability (the maximum when below 0) / maximum, 1.0 above 0.3, 0.7 above
// 0, else 0.5.
float UpgradeDurabilityFactor(tl_int32 maximum, tl_int32 durability);

// The contents-help item of the group at a point (the contents help manager's items): an
// id below 128 becomes the contents help's pending item. Answers the id, 255 when no
// item of the group holds the point or there is no manager.
tl_uint8 SelectContentsHelpLayoutAt(tl_uint8 group, float x, float y);
// Asks for the contents help of the group from its first layout: the request's group and
// layout 0, menu state 67 = 1, and the menu's front-end sound 0.
void SetPendingMenuRequest(tl_uint8 group);

// One pointer target for the dialog: the object of the outermost dialog holding it
// (through the owner objects of nested dialogs), or its first object when it is not
// nested; nothing without a target or a menu system.
void AddMenuDialogEntry(ZarnMenuDialog* dialog, tl_int32 key);
// A pointer target on the host dialog's menu system for each object of the source
// dialog, key first + its index.
void AddMenuObjectEntries(ZarnMenuDialog* host, EzMenu::EzMenuDialog* source, tl_int32 firstKey);

}  // namespace NS_ZARN
