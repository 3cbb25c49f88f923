/*
 * Runs two frames that live on requests renewed through the menu manager and that close themselves
 * by writing a menu state when the requests stop. Each visible update reads the request, runs the
 * base update and then clears the request, so an old request cannot keep a frame open. The tab
 * also keeps a shown set and a pending set of icon, message and category. A difference between the
 * sets starts a close and open animation, and the pending set becomes the shown one between the
 * two.
 */
#include "Source/Menu/Frames/ZarnMenuDlgCommonFrames.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCommonBackPlate, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCommonTab, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgCommonBackPlate::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCommonBackPlate>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCommonBackPlate::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgCommonTab::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCommonTab>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCommonTab::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// ---------------------------------------------------------------------------------------
// The back plate

ZarnMenuDlgCommonBackPlate::ZarnMenuDlgCommonBackPlate() {
  if (MenuMan* menu = MenuMan::GetInstance()) {
    if (menu->GetDebugNode()) debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgCommonBackPlate");
  }
}

ZarnMenuDlgCommonBackPlate::~ZarnMenuDlgCommonBackPlate() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgCommonBackPlate::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!IsVisible() || !menu) {
    ZarnMenuDialog::Update(dt);
    return;
  }
  // A plate that is already closing also holds its count at 0, so state 62 is written once and not
  // again after every further seven idle frames.
  if (menu->GetBackPlateKeepAlive() || menu->GetState(kClosingState) == 2) {
    idleFrames = 0;
  } else if (++idleFrames > kIdleLimit) {
    menu->SetState(kClosingState, 2);
    idleFrames = 0;
  }
  ZarnMenuDialog::Update(dt);
  // Cleared after the check above, so a menu has to ask again for the next update. The hidden path
  // returns earlier and leaves the flag as it is.
  menu->SetBackPlateKeepAlive(false);
}

// ---------------------------------------------------------------------------------------
// The title tab

ZarnMenuDlgCommonTab::ZarnMenuDlgCommonTab() {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu || !menu->GetDebugNode()) return;
  debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgCommonTab");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_iconId : %d", &m_iconId));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_msgId : %d", &m_msgId));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_delayCnt : %d", &m_delayCnt));
  DbgMenuAddOwned(debugNode, new DbgMenuCbLabel<ZarnMenuDlgCommonTab>(u"Start Common Tab[push enter]", this,
                                                                      &ZarnMenuDlgCommonTab::StartFromDebugPage, 0));
}

// The debug items were given pointers to this tab and its fields, so the node has to go when the
// tab does.
ZarnMenuDlgCommonTab::~ZarnMenuDlgCommonTab() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgCommonTab::StartFromDebugPage(ZarnMenuDlgCommonTab*, tl_int32) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  menu->SetState(kShownState, 1);
  // This is a single request, so the idle count closes the tab again unless a menu keeps asking.
  menu->RequestCommonTab(11);
}

void ZarnMenuDlgCommonTab::OnOpen() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjClass(GetName(), u"icon_select", u"ZarnMenuDlgObjItemSelect");
  }
}

void ZarnMenuDlgCommonTab::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!IsVisible() || !menu) {
    ZarnMenuDialog::Update(dt);
    return;
  }
  // 1. Frames without a request; state 147 cuts the wait short.
  if (menu->GetCommonTabMsg() == -1 && menu->GetState(kShownState) != 2) {
    // An override of 0 means none. With the default of 6 the seventh idle frame closes the tab;
    // with an override of 15 it is the sixteenth.
    const tl_int32 limit = GetTabDelayOverride() != 0 ? GetTabDelayOverride() : kDefaultIdleLimit;
    ++m_delayCnt;
    if (menu->GetState(kForceCloseState) != 0) {
      // Puts the count past the limit so that the test below succeeds in this same frame. The
      // state is set back to 0 so that it acts once.
      m_delayCnt = limit + 1;
      menu->SetState(kForceCloseState, 0);
    }
    if (m_delayCnt > limit) {
      if (menu->GetState(kLoweredState) > 1) menu->SetState(kLoweredState, 1);
      // A tab whose state is 0 is not shown and stays at 0; any other value becomes 2, which also
      // stops the counting above.
      if (menu->GetState(kShownState) != 0) menu->SetState(kShownState, 2);
      m_delayCnt = 0;
    }
  } else {
    m_delayCnt = 0;
  }
  // 2. This frame's request.
  pendingIconId = menu->GetCommonTabIcon();
  // Without a request this is -1, which differs from a shown message and so starts an exchange
  // too.
  pendingMsgId = menu->GetCommonTabMsg();
  pendingCategory = menu->GetCommonTabCategory();
  ZarnMenuDialog::Update(dt);
  // Draws before the exchange step, so values taken over in StepExchange reach the screen in the
  // next update.
  ShowCurrent();
  StepExchange();
  menu->ClearCommonTabRequest();
}

void ZarnMenuDlgCommonTab::ShowCurrent() {
  if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon_select")) icon->SetProperty(5000, VaRerez::VaRerezValue(m_iconId));
  EzMenu::EzMenuDlgObj* title = FindDlgObj(u"text_title");
  if (!title) return;
  MsgText text;
  if (MsgMan* msg = MsgMan::GetInstance()) {
    if (msgCategory == 77) text = msg->GetKindText(kMsgMenuOther, m_msgId);
    if (msgCategory == 18) text = msg->GetNpcName(m_msgId);
  }
  // With another category or no message manager the text stays empty, and writing it removes the
  // previous caption.
  tl_wchar caption[256] = {};
  text.CopyTo(caption, 256);
  title->SetText(caption);
}

// Moves through kShown, kClosed and kOpening, at most one state per call. From icon -1 to 5006,
// the first call starts the closing animation, a later one that finds it finished takes 5006 and
// starts the opening, and another returns to kShown. Without a menu system nothing counts as
// playing, so the states still advance.
void ZarnMenuDlgCommonTab::StepExchange() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool playing = system && system->QueryDialogAnimationPlaying(GetName(), kExchangeSlot).AsInt() != 0;
  const bool changed = pendingIconId != m_iconId || pendingMsgId != m_msgId || pendingCategory != msgCategory;
  switch (exchangeState) {
    case kShown:
      if (changed) {
        if (system) system->PlayDialogAnimation(GetName(), u"R10_exchange_close", 1.0f, kExchangeSlot);
        exchangeState = kClosed;
      }
      break;
    case kClosed:
      if (!playing) {
        if (system) system->PlayDialogAnimation(GetName(), u"R10_exchange_open", 1.0f, kExchangeSlot);
        // Taken when the closing animation has ended, so a request that changed meanwhile counts
        // with its latest values. A change during the opening waits for kShown.
        m_iconId = pendingIconId;
        m_msgId = pendingMsgId;
        msgCategory = pendingCategory;
        exchangeState = kOpening;
      }
      break;
    case kOpening:
      if (!playing) exchangeState = kShown;
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
