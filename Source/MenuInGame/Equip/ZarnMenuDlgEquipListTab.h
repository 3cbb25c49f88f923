// The tab strip above an item list ("Ins_tab_select"): the selected tab in a menu state,
// blacked-out tabs skipped, the "tab_cursor" object moved to the selected tab with a
// short animation, and the list told which tab became selected (2515), that an animated
// move started (2316) or that a move changed nothing (2317). Lists drive it only through
// events. Registered by name as "ZarnMenuDlgEquipListTab".
#pragma once

#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuDrawContext.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgEquipListTab : public ZarnMenuDlgTab {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_float32 kMoveDuration = 0.2f;

  ZarnMenuDlgEquipListTab() {}
  // The debug page goes.
  ~ZarnMenuDlgEquipListTab() override;

  // Only while visible: the base update, the pending move's step halfway through its
  // animation, the cursor between its rectangles, the blackout objects.
  void Update(float dt) override;
  // 1009 list code, 2022 select, 2023 all tabs shown blacked out, 2025 keep the blackout
  // objects, 3017 first tab, 3018 tab count, 3019 move request, 5000 the state of the
  // selected tab (the strip set up), 5004 the list's instance name.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // 2024 (tab, value): the tab's blackout value (0 selectable); any other event is
  // taken as the property of its first value.
  void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) override;

  // A tab at or beyond the end is ignored.
  void SelectTab(tl_int32 tab);
  void Move(tl_int32 direction, bool wrap);
  tl_int32 GetSelectedTab() const;
  // The first selectable tab from `from` in the direction (wrapping as allowed); `from`
  // when there is none.
  tl_int32 FindTarget(tl_int32 from, tl_int32 direction, bool wrap) const;

  tl_int32 m_startTabId = 0;
  tl_int32 m_tabSize = 0;
  tl_int32 listCode = 0;
  std::u16string listName;
  tl_int32 m_moveState = 0;
  bool moveWrap = false;
  bool holdsCursorRect = false;
  EzMenu::EzMenuRect cursorFrom;
  EzMenu::EzMenuRect cursorTo;
  tl_float32 moveDuration = -1.0f;
  tl_float32 moveElapsed = 0.0f;
  bool animate = true;
  bool keepBlackout = false;
  bool m_isAllEnableBlackout = false;
  std::vector<tl_int32> blackout;
  tl_int32 m_selectedTabIdx = -1;
  DbgMenuStaticLabelNode* debugNode = nullptr;

  // "ZarnMenuDlgEquipListTab" under the menu manager's debug node (when there is one):
  // the strip's values and one line per tab's blackout. Built again with every set-up.
  void BuildDebugPage();

 private:
  void Step();
  void SendToList(tl_int32 id, tl_int32 value);
  bool AnchorRect(tl_int32 tab, EzMenu::EzMenuRect& rect) const;
  bool IsSelectable(tl_int32 tab) const;
};

}  // namespace NS_ZARN
