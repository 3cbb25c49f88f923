// The two frames every in-game menu screen stands in: the back plate drawn behind the
// screen and the title tab with its icon and caption. Nobody tells them to close: the
// menus that want them ask again in every frame (the back plate's keep-alive and the tab
// request of the menu manager), and each closes itself through its menu state once
// nobody asked for a few frames (state 62 = 2 the plate, state 58 = 2 the tab). Hiding
// them then is the layout's business. Registered by name as "ZarnMenuDlgCommonBackPlate"
// and "ZarnMenuDlgCommonTab".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgCommonBackPlate : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kClosingState = 62;
  // Frames without a keep-alive the plate stays; the next one closes it.
  static constexpr tl_int32 kIdleLimit = 6;

  // Its debug node ("ZarnMenuDlgCommonBackPlate", no items) goes under the menu
  // manager's debug node, when there is one.
  ZarnMenuDlgCommonBackPlate();
  ~ZarnMenuDlgCommonBackPlate() override;

  // While visible: the idle count (reset by a keep-alive or once closing), the base
  // update, then the keep-alive is taken. Hidden: the base update alone.
  void Update(float dt) override;
  void OnOpen() override {}

  tl_int32 idleFrames = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

class ZarnMenuDlgCommonTab : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kShownState = 58;
  static constexpr tl_int32 kLoweredState = 98;
  static constexpr tl_int32 kForceCloseState = 147;
  static constexpr tl_int32 kDefaultIdleLimit = 6;
  // The animation slot of the exchange.
  static constexpr tl_int32 kExchangeSlot = 1;
  enum : tl_int32 { kClosed, kOpening, kShown };

  // Its debug page goes under the menu manager's debug node, when there is one.
  ZarnMenuDlgCommonTab();
  ~ZarnMenuDlgCommonTab() override;

  // "icon_select" becomes an item-select object.
  void OnOpen() override;
  // While visible: the idle count, the request taken, the base update, icon and caption
  // shown, the exchange step, the request cleared. Hidden: the base update alone.
  void Update(float dt) override;

  tl_int32 m_iconId = -1;
  tl_int32 m_msgId = -1;
  // 77 other-menu texts, 18 NPC names, anything else no caption.
  tl_int32 msgCategory = 0;
  tl_int32 pendingIconId = -1;
  tl_int32 pendingMsgId = -1;
  tl_int32 pendingCategory = 0;
  tl_int32 m_delayCnt = 0;
  tl_int32 exchangeState = kShown;
  // "ZarnMenuDlgCommonTab": the icon, the caption and the idle count, and a push item
  // that shows the tab (state 58 at 1) with the tab request of key 11.
  DbgMenuStaticLabelNode* debugNode = nullptr;
  static void StartFromDebugPage(ZarnMenuDlgCommonTab* tab, tl_int32 unused);

 private:
  void ShowCurrent();
  void StepExchange();
};

}  // namespace NS_ZARN
