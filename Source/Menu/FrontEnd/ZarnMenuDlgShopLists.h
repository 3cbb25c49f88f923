// The simple shop views: the upgrade shop's simple view, which only waits for the keys
// that close the shop or switch to the detailed view, and the extended shop list, a list
// box whose rows show a price and an owned count for selling, buying or repairing, with
// what the player cannot afford in colour 66. Registered by name as
// "ZarnMenuDlgCustomShopSimple" and "ZarnMenuDlgShopExtList".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class ZarnMenuDlgCustomShopSimple : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgCustomShopSimple() {}
  ~ZarnMenuDlgCustomShopSimple() override {}

  // While visible: the input delay runs out first; then 154 or 151 closes the shop (menu
  // state 13 = 6), 162 switches the view.
  void Update(float dt) override;
  // 2505 the input delay of 0.3 s; nothing reaches the base.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  float inputDelay = 0.0f;
};

class ZarnMenuDlgShopExtList : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgShopExtList() {}
  ~ZarnMenuDlgShopExtList() override {}

  // The list box update; the scroll bar stays hidden.
  void Update(float dt) override;
  // The list box properties; 1004 no cursor, 1009 the mode.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The base handling, then 1007 refreshes the row of the first value; 2450, 2451, 2456
  // and 5001 take the second.
  void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) override;
  void OnInput() override {}
  void OnScrolled(bool) override {}
  void OnCursorMoved(bool, bool) override {}

  // The row's labels and values as the mode shows them.
  void RefreshRow(tl_int32 row);

  tl_int32 mode = 0;
  tl_int32 price = -1;
  tl_int32 owned = -1;
  tl_int32 limit = -1;
  bool limitCheck = false;
};

}  // namespace NS_ZARN
