// The spell screens' small dialogs. A plate (spell or skill) is one row of a list or of
// the equipped set: it shows one of its three slot dialogs and hands the slot its values.
// The spell tab places its tab cursor on the current tab (menu state 110). The skill
// check is a details pop-up that shows one entry (menu state 86) and closes on cancel.
// Registered by name as "ZarnMenuDlgSpellPlate", "ZarnMenuDlgObjSkillPlate",
// "ZarnMenuDlgSpellTab" and "ZarnMenuDlgSkillCheck".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

// What the two plates share; they differ only in the names they answer to.
class MenuPlateDialog : public ZarnMenuDialog {
 public:
  static constexpr tl_int32 kShowProperty = 8030;
  static constexpr tl_int32 kNumberProperty = 8031;
  static constexpr tl_int32 kValueBProperty = 8032;
  static constexpr tl_int32 kValueAProperty = 8033;
  static constexpr tl_int32 kEquippedProperty = 8034;

  // The plate's name prefixes: its own name as a list and as an equipped plate
  // ("<prefix><n>_set"), and the slot dialogs of each ("<prefix><n>_1" .. "_3").
  struct Names {
    const tl_wchar* listPlate;
    const tl_wchar* equipPlate;
    const tl_wchar* listSlot;
    const tl_wchar* equipSlot;
  };

  explicit MenuPlateDialog(const Names& names) : names_(names) {}
  // The base update while visible.
  void Update(float dt) override;
  // 8030 Show, 8031 the plate number, 8032 value B, 8033 value A; the base gets none.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // -1: slot 1 alone, told -1 and value B; 0: all hidden; 1..3: that slot alone, told the
  // equipped flag, value A and value B. Nothing when the plate's name is neither of its
  // patterns or a slot dialog is missing.
  void Show(tl_int32 k);

  tl_int32 valueA = 0;
  tl_int32 valueB = 0;
  tl_int32 number = 0;

 private:
  Names names_;
};

class ZarnMenuDlgSpellPlate : public MenuPlateDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSpellPlate();
};

class ZarnMenuDlgObjSkillPlate : public MenuPlateDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjSkillPlate();
};

class ZarnMenuDlgSpellTab : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPlaceCursorProperty = 1007;
  static constexpr tl_int32 kTabState = 110;

  ZarnMenuDlgSpellTab() {}
  void Update(float dt) override;
  // The base's properties, then 1007: "tab_cursor" onto "tab_cursor0_%d" of the tab.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
};

class ZarnMenuDlgSkillCheck : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr const tl_wchar* kDetailsDialog = u"skill_check_details";
  static constexpr tl_int32 kEntryState = 86;
  static constexpr tl_int32 kReturnState = 24;
  static constexpr tl_int32 kReturnValueState = 112;

  ZarnMenuDlgSkillCheck() {}
  // The first visible frame after an opening hands the entry to the details dialog;
  // after that cancel (151) or 160 closes it.
  void Update(float dt) override;

  tl_uint8 open = 0;
};

}  // namespace NS_ZARN
