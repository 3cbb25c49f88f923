// The classes of the in-game, option and online menus created by name, in their start-up
// order, with the registered base, the kind and the alignment they are made with. A
// class registers through ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ...) in the
// source that builds it, and only there: a class that is also a row of the menu class
// table registers once, and the two rows agree (checked below).
#pragma once

#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {

// Fields per row: class name, registered base name, kind, whether it can be created by name, and
// alignment. No row here gives a refusal, so that field takes its default, and it is compared
// between tables like the others. The kind goes with the base and not with the class name:
// ZarnMenuDlgObjSkillPlate is a kDialog on ZarnMenuDialog, while the two rows on EzMenuDlgObj are
// kDialogObject. A base may stand below the class that names it, as ZarnMenuDlgStatus does for
// ZarnMenuDlgSoulStatusParam. ZarnMenuDlgContentsHelp is the one row aligned to 16.
inline constexpr MenuClassRow kInGameMenuClassTable[] = {
    {"ZarnMenuDlgPadMapper", "EzMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgStartTab", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgBloodMsg", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgBloodMsgAssess", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgBloodMsgCell", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgBloodMsgDisplay", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgBloodMsgList", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgBloodMsgManage", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoulStatus", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoulStatusList", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoulStatusSimple", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgObjSkillPlate", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSkillCheck", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSpellPlate", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSpellTab", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoulStatusParam", "ZarnMenuDlgStatus", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoulStatusRefParam", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoulStatusUp", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgIngameStatus", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgStatus", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgStatusRefParam", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSubMenu", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgObjQWCItemAlpha", "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 4},
    {"ZarnMenuDlgQWC", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgQWCKeyStone", "EzMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgQWCLine", "EzMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgQWCStonepillar", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSOSMsgDisplay", "ZarnMenuDlgBloodMsgDisplay", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgPlayerAssess", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgWarp", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgWarpPlate", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgKick", "ZarnMenuDlgButtonGroup", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgKickList", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSystem", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgRanking", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgRankingList", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgGesture", "ZarnMenuDlgButtonGroup", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgGestureExe", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgDispOption", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgSoundOption", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgEnvOption", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgPcOption", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgKeyOption", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"ZarnMenuDlgContentsHelp", "ZarnMenuDialog", MenuClassKind::kDialog, true, 16},
    {"ZarnMenuDlgObjContentsHelpItem", "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 4},
    {"ZarnMenuDlgRevengeRequest", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
};

// Rows of one class in two tables must agree on everything.
template <tl_size N, tl_size M>
constexpr bool MenuClassTablesAgree(const MenuClassRow (&a)[N], const MenuClassRow (&b)[M]) {
  // Only the rows of a are walked. If b held several rows of one name, just the one the lookup
  // returns would be compared, which is why a check in both directions covers more than a single
  // call.
  for (tl_size i = 0; i < N; ++i) {
    const tl_int32 j = FindMenuClassRowIn(b, a[i].name);
    // A negative index means b has no row of this name. That is no disagreement, so two tables
    // without a common class agree.
    if (j < 0) continue;
    const MenuClassRow& other = b[j];
    // Names are compared by their characters, because each table holds its own string literals and
    // equal text need not share an address. One differing field is enough: the same class with
    // alignment 16 in one table and 4 in the other fails, even if its base and kind match.
    if (!MenuClassNameEquals(a[i].base, other.base) || a[i].kind != other.kind || a[i].creatable != other.creatable ||
        a[i].alignment != other.alignment || a[i].refusal != other.refusal) {
      // The first mismatch decides. The result does not say which class differed, so after a
      // failed assertion the two tables have to be compared by hand.
      return false;
    }
  }
  return true;
}
// Evaluated at compile time in each source that includes this header, so a row changed in only one
// of the two tables stops the build. Edit a shared class in both tables together.
static_assert(MenuClassTablesAgree(kInGameMenuClassTable, kMenuClassTable),
              "a class of the in-game menus differs from its row in the menu class table");

}  // namespace NS_ZARN
