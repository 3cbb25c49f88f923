// The classes of the equipment, inventory, storage, shortcut, shop and spell-slot
// screens created by name, in their start-up order: the screen family of the equipment,
// inventory and storage box (kEquipFamilyClassTable) and every class of those menus with
// the shops and the spell-slot screen (kEquipMenusClassTable). A class registers through
// ZARN_REGISTER_MENU_CLASS_FROM with one of these tables in the source that builds it,
// and only there; rows of one class in two tables agree (checked below), so it does not
// matter which table its source names.
#pragma once

#include "Source/MenuInGame/InGameMenuClassTable.h"

namespace NS_ZARN {

#define ZARN_EQUIP_DIALOG(name, base) {name, base, MenuClassKind::kDialog, true, 4},
#define ZARN_EQUIP_OBJECT(name) {name, "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 4},
// The shops' and the spell-slot screen's constructors turn away a context whose
// keep-memory flag is set instead of one that carries arguments.
#define ZARN_EQUIP_FLAGGED_DIALOG(name, base) \
  {name, base, MenuClassKind::kDialog, true, 4, MenuClassRefusal::kFlaggedContext},

// The equipment screen, its lists and panels, the shortcut wheels, the inventory with its
// command menu and the storage box.
#define ZARN_EQUIP_FAMILY_ROWS                                                  \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquip", "ZarnMenuDlgButtonGroup")               \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipment", "ZarnMenuDialog")                   \
  ZARN_EQUIP_OBJECT("ZarnMenuDlgObjEquipIcon")                                  \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipList", "ZarnMenuDlgEquipListCommon")       \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListCommon", "ZarnMenuDlgListbox")         \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListTab", "ZarnMenuDlgTab")                \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimArrow", "ZarnMenuDlgEquipListSimple")     \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimCustomPro", "ZarnMenuDlgEquipListSimple") \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimCustomWep", "ZarnMenuDlgEquipListSimple") \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimItem", "ZarnMenuDlgEquipListSimple")      \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimMagic", "ZarnMenuDlgEquipListSimple")     \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimple", "ZarnMenuDialog")             \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimPro", "ZarnMenuDlgEquipListSimple") \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListSimWep", "ZarnMenuDlgEquipListSimple") \
  ZARN_EQUIP_OBJECT("ZarnMenuDlgObjEquipListItem")                              \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipArrowList", "ZarnMenuDialog")              \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipDataList", "ZarnMenuDialog")               \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipItemList", "ZarnMenuDialog")               \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipMagicList", "ZarnMenuDialog")              \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipProList", "ZarnMenuDialog")                \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipWepList", "ZarnMenuDialog")                \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListIcon", "ZarnMenuDialog")               \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListAddEffect", "ZarnMenuDlgEquipListSimple") \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgEquipListCaption", "ZarnMenuDialog")            \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgArmStyle", "ZarnMenuDialog")                    \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgShortcutItem", "ZarnMenuDlgShortcutSelect")     \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgShortcutMagic", "ZarnMenuDlgShortcutSelect")    \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgShortcutSelect", "ZarnMenuDialog")              \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgInvenCmdMenu", "ZarnMenuDlgButtonGroup")        \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgInventory", "ZarnMenuDlgEquipListCommon")       \
  ZARN_EQUIP_DIALOG("ZarnMenuDlgRepository", "ZarnMenuDlgEquipListCommon")

inline constexpr MenuClassRow kEquipFamilyClassTable[] = {ZARN_EQUIP_FAMILY_ROWS};

inline constexpr MenuClassRow kEquipMenusClassTable[] = {
    ZARN_EQUIP_FAMILY_ROWS
    // The shops.
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgBasicShop", "ZarnMenuDlgEquipListCommon")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgFixShop", "ZarnMenuDlgEquipListCommon")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgCustomParam", "ZarnMenuDialog")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgEquipCustomShop", "ZarnMenuDlgEquipListCommon")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgSellShop", "ZarnMenuDlgEquipListCommon")
    // The spell-slot screen.
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgMagicEquip", "ZarnMenuDlgListbox")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgMagicEquipOwner", "ZarnMenuDialog")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgMagicEquipCell", "ZarnMenuDialog")
    ZARN_EQUIP_FLAGGED_DIALOG("ZarnMenuDlgMagicEquipSlotList", "ZarnMenuDialog")
};

#undef ZARN_EQUIP_FAMILY_ROWS
#undef ZARN_EQUIP_DIALOG
#undef ZARN_EQUIP_OBJECT
#undef ZARN_EQUIP_FLAGGED_DIALOG

static_assert(sizeof(kEquipFamilyClassTable) / sizeof(kEquipFamilyClassTable[0]) == 31);
static_assert(sizeof(kEquipMenusClassTable) / sizeof(kEquipMenusClassTable[0]) == 40);

// Every pair of tables, both ways: a class in two of them has one row.
static_assert(MenuClassTablesAgree(kEquipFamilyClassTable, kEquipMenusClassTable) &&
                  MenuClassTablesAgree(kEquipMenusClassTable, kEquipFamilyClassTable),
              "the equipment family's and the equipment menus' rows of a class differ");
static_assert(MenuClassTablesAgree(kEquipMenusClassTable, kMenuClassTable) &&
                  MenuClassTablesAgree(kMenuClassTable, kEquipMenusClassTable),
              "an equipment menu class differs from its row in the menu class table");
static_assert(MenuClassTablesAgree(kEquipMenusClassTable, kInGameMenuClassTable) &&
                  MenuClassTablesAgree(kInGameMenuClassTable, kEquipMenusClassTable),
              "an equipment menu class differs from its row in the in-game class table");
static_assert(MenuClassTablesAgree(kEquipFamilyClassTable, kMenuClassTable) &&
                  MenuClassTablesAgree(kEquipFamilyClassTable, kInGameMenuClassTable),
              "an equipment family class differs from its row in another table");

}  // namespace NS_ZARN
