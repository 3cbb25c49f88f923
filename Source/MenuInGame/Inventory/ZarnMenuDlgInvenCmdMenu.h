// The inventory's command menu ("Ins_I01-01"): one row of four commands for the item
// under the inventory cursor: use (0), discard (1), reorder (2) and deposit (3). A
// decided command goes to the inventory through its pending-command word; a command the
// item does not allow is refused and its button greyed out ("grayout_drop00" use,
// "grayout_drop01" discard). One decide or cancel per opening: the menu is re-armed by
// property 1006. Registered by name as "ZarnMenuDlgInvenCmdMenu".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"

namespace NS_ZARN {

class ZarnMenuDlgInvenCmdMenu : public ZarnMenuDlgButtonGroup {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kWholeMenuKey = 99999998;
  static const tl_int32 kHelpTexts[4];

  ZarnMenuDlgInvenCmdMenu();
  ~ZarnMenuDlgInvenCmdMenu() override {}

  void Update(float dt) override;
  // 1004 set-up, 1005 teardown, 1006 re-arm, 1010 discardable, 2006 depositable,
  // 5000 usable.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnDecide() override;
  void OnCancel() override;
  void OnMoved(bool changed) override;
  bool HandleInput() override;

  void SetUp();
  void RefreshGreyOuts();

  bool notDiscardable = false;
  bool notUsable = false;
  // Computed and kept; no command reads it.
  bool notDepositable = false;
  bool commandLatched = false;
  bool cancelRequested = false;
};

}  // namespace NS_ZARN
