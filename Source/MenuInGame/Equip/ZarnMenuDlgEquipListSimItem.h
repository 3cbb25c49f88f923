// The ring, goods and spell panels beside the equipment lists, and the detail routines
// they share with the list rows: a ring's or a goods item's name and caption
// (ZarnMenuDlgEquipListSimItem::ShowAccessoryTexts, ShowGoodsTexts) and a spell's name,
// type, slot length, requirements, uses and caption (SpellDetailDisplay). Registered by
// name as "ZarnMenuDlgEquipListSimItem" and "ZarnMenuDlgEquipListSimMagic". Main thread
// only (menu update).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/Widgets/ZarnMenuDlgEquipListSimple.h"

namespace NS_ZARN {

struct MagicParamRef;
class PlayerGameData;

// The uses a spell shows: 3 x the row's use count / divisor, truncated toward zero; -1
// stays -1 (no limit). 0 for a divisor of 0.
tl_int32 ShownSpellUses(tl_int32 useCount, tl_int32 divisor);
// The common menu text id of a spell's type: 0 103010, 1 103012, 2 103011; -1 for the
// others (a type-3 spell's text names its sub-kind, which its row does not carry here).
tl_int32 SpellTypeTextId(tl_int32 type);
// The spell's fields of a detail layout: "text_param_name", "text_param_magic_attribute"
// (nothing without a row), "text_param_slot", "text_param_proper_magic",
// "text_param_proper_faith", "text_param_magic_times" (the common text 1000 for unlimited
// uses, -1 without a row) and "text_param_caption". Missing objects are skipped.
void SpellDetailDisplay(const MagicParamRef& spell, EzMenu::EzMenuDialog* dialog, tl_int32 divisor);

class ZarnMenuDlgEquipListSimItem : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The ring's or the goods' name and caption; nothing for other categories or an
  // entry that does not resolve.
  void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) override;
  bool QueryReady() override { return true; }

  // A ring's name (patch bank, then the ring names, "?AccessoryName?") into
  // "text_param_name" and its caption into "text_param_caption" of the dialog.
  static void ShowAccessoryTexts(tl_int32 accessoryId, EzMenu::EzMenuDialog* dialog);
  // The same for a goods item ("?GoodsName?", "?GoodsCaption?").
  static void ShowGoodsTexts(tl_int32 goodsId, EzMenu::EzMenuDialog* dialog);

  // What the last ShowItem showed (-1 none), for the screens' reports and tests.
  tl_int32 m_shownCategory = -1;
  tl_int32 m_shownItemId = -1;
};

class ZarnMenuDlgEquipListSimMagic : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The spell the goods item names (its row's reference at 40), shown through the spell
  // detail with the player's use divisor; nothing for an entry that does not resolve.
  void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) override;
  bool QueryReady() override { return true; }

  tl_int32 m_shownSpell = -1;
};

}  // namespace NS_ZARN
