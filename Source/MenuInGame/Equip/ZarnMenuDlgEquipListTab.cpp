/*
 * Moves a menu's tab selection from properties and events, and reports the result to the item list
 * by its instance name. A move request passes through SetProperty to Move, which picks the tab
 * with FindTarget and either steps at once or leaves m_moveState set for Update to finish. Step is
 * where both paths meet: it searches again, has SelectTab write the menu state and place the
 * cursor, and tells the list. The first tab (3017) and tab count (3018) must arrive before 5000,
 * which sizes the blackout array from them, and blackout events (2024) must come after it.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListTab.h"

#include <cstdint>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListTab, ZarnMenuDlgTab);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListTab::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListTab>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListTab::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::Menu;

// Up to 0 and 1 at the ends.
tl_float32 Clamp01(tl_float32 t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

}  // namespace

// The debug lines hold addresses of this object's fields, so they must go before the object does.
ZarnMenuDlgEquipListTab::~ZarnMenuDlgEquipListTab() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgEquipListTab::BuildDebugPage() {
  DbgMenuRemoveOwned(debugNode);
  MenuMan* menu = Menu();
  if (!menu || !menu->GetDebugNode()) return;
  debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgEquipListTab");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_startTabId : %d", &m_startTabId));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_tabSize : %d", &m_tabSize));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_moveState : %d", &m_moveState));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"m_isAllEnableBlackout : %s", &m_isAllEnableBlackout, 1));
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_selectedTabIdx, u"m_selectedTabIdx : %d", -1, 1000000, 1, 0, 1.0f);
  for (tl_int32& b : blackout) AddDbgMenuTweaker<tl_int32>(debugNode, &b, u"BlackOutVisible : %d", 0, 1, 1, 0, 1.0f);
}

// Without a usable state index the first tab is returned, so every move then starts from there.
tl_int32 ZarnMenuDlgEquipListTab::GetSelectedTab() const {
  return Menu() && m_selectedTabIdx >= 0 && m_selectedTabIdx < MenuMan::kStates ? Menu()->GetState(m_selectedTabIdx)
                                                                                : m_startTabId;
}

// Blackout is indexed by position: with m_startTabId 10, tab 12 reads blackout[2]. A tab outside
// the array counts as selectable, as all do before 5000 has sized it.
bool ZarnMenuDlgEquipListTab::IsSelectable(tl_int32 tab) const {
  const tl_int64 i = static_cast<tl_int64>(tab) - m_startTabId;
  return i < 0 || i >= static_cast<tl_int64>(blackout.size()) || blackout[static_cast<tl_size>(i)] == 0;
}

// The anchor's name carries the tab id itself, not its position. When it is missing, rect keeps
// its old value.
bool ZarnMenuDlgEquipListTab::AnchorRect(tl_int32 tab, EzMenu::EzMenuRect& rect) const {
  tl_wchar name[32];
  TLFormatW(name, 32, u"tab_cursor0_%d", tab);
  const EzMenu::EzMenuDlgObj* anchor = FindDlgObj(name);
  if (!anchor) return false;
  rect = anchor->GetRect();
  return true;
}

void ZarnMenuDlgEquipListTab::SendToList(tl_int32 id, tl_int32 value) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system && !listName.empty()) system->SendDialogEvent(listName.c_str(), id, VaRerez::VaRerezValue(value));
}

void ZarnMenuDlgEquipListTab::SelectTab(tl_int32 tab) {
  // The sum is made in 64 bits because a script's first tab plus the count could overflow 32. With
  // first tab 10 and 4 tabs, 13 passes and 14 is ignored.
  if (static_cast<tl_int64>(tab) >= static_cast<tl_int64>(m_startTabId) + m_tabSize) return;
  // A state index from a script outside the blackboard keeps no tab.
  if (Menu() && m_selectedTabIdx >= 0 && m_selectedTabIdx < MenuMan::kStates) Menu()->SetState(m_selectedTabIdx, tab);
  EzMenu::EzMenuRect rect;
  if (AnchorRect(tab, rect)) {
    if (EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"tab_cursor")) cursor->SetRect(rect);
    // Both ends get the same rectangle, so Update's interpolation holds the cursor here whatever
    // the elapsed time.
    cursorFrom = rect;
    cursorTo = rect;
    holdsCursorRect = true;
  }
}

tl_int32 ZarnMenuDlgEquipListTab::FindTarget(tl_int32 from, tl_int32 direction, bool wrap) const {
  if (m_tabSize <= 0) return from;
  // In 64 bits: the first tab and the tab under the state are a script's values.
  const tl_int64 first = m_startTabId;
  const tl_int64 last = first + m_tabSize - 1;
  tl_int64 t = from;
  // At most one step per tab: a start outside the strip is never met again, so the count has to
  // end the search. With tabs 10 to 13, going forward from 13 with wrapping tries 10, 11 and 12,
  // then meets 13 and returns it.
  for (tl_int32 n = 0; n < m_tabSize; ++n) {
    t += direction;
    if (t > last) {
      if (!wrap) return from;
      t = first;
    } else if (t < first) {
      if (!wrap) return from;
      t = last;
    }
    if (t == from) return from;
    if (t >= INT32_MIN && t <= INT32_MAX && IsSelectable(static_cast<tl_int32>(t))) return static_cast<tl_int32>(t);
  }
  return from;
}

// m_moveState and moveWrap must be set beforehand, as the target is searched again from them. A
// tab blacked out while the animation ran is therefore skipped here, and the 2515 target can
// differ from the one sent with 2316.
void ZarnMenuDlgEquipListTab::Step() {
  const tl_int32 direction = m_moveState < 0 ? -1 : 1;
  const tl_int32 target = FindTarget(GetSelectedTab(), direction, moveWrap);
  SelectTab(target);
  SendToList(2515, target);
}

void ZarnMenuDlgEquipListTab::Move(tl_int32 direction, bool wrap) {
  const tl_int32 from = GetSelectedTab();
  const tl_int32 target = FindTarget(from, direction, wrap);
  moveWrap = wrap;
  if (!animate) {
    m_moveState = direction;
    Step();
    return;
  }
  if (target == from) {
    SendToList(2317, 0);
    // Nothing moves; the list still learns the tab.
    m_moveState = direction;
    Step();
    m_moveState = 0;
    return;
  }
  // A step against the direction asked for means the search passed an end, as from 13 forward to
  // 10. The cursor then jumps instead of sliding across the strip, and 2515 reaches the list
  // before 2316.
  const bool wrapped = (direction < 0 && target > from) || (direction > 0 && target < from);
  if (wrapped) {
    AnchorRect(target, cursorTo);
    m_moveState = direction;
    Step();
    m_moveState = 0;
  } else {
    if (const EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"tab_cursor")) cursorFrom = cursor->GetRect();
    // Without an anchor for the target, Update leaves the cursor alone, but the selection still
    // changes.
    holdsCursorRect = AnchorRect(target, cursorTo);
    moveDuration = kMoveDuration;
    moveElapsed = 0.0f;
    m_moveState = direction;
  }
  SendToList(2316, target);
}

void ZarnMenuDlgEquipListTab::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgTab::Update(dt);
  if (animate && m_moveState != 0) {
    moveElapsed += dt;
    // With 0.2 seconds the step comes on the first update past 0.1. Setting the elapsed time to
    // the full duration puts the cursor on its goal in the same update.
    if (moveElapsed > moveDuration * 0.5f) {
      moveElapsed = moveDuration;
      Step();
      m_moveState = 0;
    }
  } else if (!animate) {
    // Without animation Move leaves the state set, so further 3019 requests are dropped until this
    // update clears it.
    m_moveState = 0;
  }
  if (holdsCursorRect) {
    if (EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"tab_cursor")) {
      // The duration is -1 until the first animated move; the test avoids dividing by it and gives
      // the end rectangle.
      const tl_float32 t = moveDuration > 0.0f ? Clamp01(moveElapsed / moveDuration) : 1.0f;
      EzMenu::EzMenuRect r;
      r.left = cursorFrom.left + (cursorTo.left - cursorFrom.left) * t;
      r.top = cursorFrom.top + (cursorTo.top - cursorFrom.top) * t;
      r.right = cursorFrom.right + (cursorTo.right - cursorFrom.right) * t;
      r.bottom = cursorFrom.bottom + (cursorTo.bottom - cursorFrom.bottom) * t;
      cursor->SetRect(r);
    }
  }
  if (keepBlackout) return;
  for (tl_int32 i = 0; i < static_cast<tl_int32>(blackout.size()) && i < 100; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"blackout%d", i);
    // m_isAllEnableBlackout changes only what is shown; IsSelectable does not read it.
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(m_isAllEnableBlackout || blackout[i] != 0);
  }
}

void ZarnMenuDlgEquipListTab::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgTab::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1009:
      listCode = v;
      break;
    case 2022:
      SelectTab(v);
      break;
    case 2023:
      m_isAllEnableBlackout = v != 0;
      break;
    case 2025:
      keepBlackout = v != 0;
      break;
    case 3017:
      m_startTabId = v;
      break;
    case 3018:
      // A tab count outside what a strip shows is taken as none.
      m_tabSize = v >= 0 && v <= 100 ? v : 0;
      break;
    case 3019:
      // Bit 0 gives the direction and bit 1 allows wrapping: 3 is forward with wrap, 2 backward
      // with wrap, 1 forward without. A request during a pending move is dropped.
      if (m_moveState == 0) Move((v & 1) ? 1 : -1, (v & 2) != 0);
      break;
    case 5000:
      m_selectedTabIdx = v;
      if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) AttachCursorDialog(u"tab_cursor", system, this);
      DbgMenuRemoveOwned(debugNode);  // its lines point into the blackout array
      blackout.assign(static_cast<tl_size>(m_tabSize), 0);
      BuildDebugPage();
      // Selecting the tab already in the state puts the cursor on it without telling the list.
      SelectTab(GetSelectedTab());
      break;
    case 5004:
      listName.clear();
      if (value.IsString() && value.GetString() && value.GetString()->GetText()) listName = value.GetString()->GetText();
      break;
    default:
      break;
  }
}

void ZarnMenuDlgEquipListTab::SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) {
  // Unlike the plain tab, which swallows every event, the strip takes its events as
  // properties; 2024 carries two values.
  if (id != 2024) {
    EzMenu::EzMenuDialog::SendEvent(id, value1, value2);
    return;
  }
  const tl_int32 tab = MenuPropertyInt(value1);
  // The first value is a position counted from 0, not a tab id as in 2022.
  if (tab >= 0 && tab < static_cast<tl_int32>(blackout.size())) blackout[tab] = MenuPropertyInt(value2);
}

}  // namespace NS_ZARN
