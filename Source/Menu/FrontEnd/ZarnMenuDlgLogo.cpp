/*
 * Steps three logos through one small state machine, advanced at most once per update while the
 * dialog is visible. OnOpen rewinds it; Update first lets the start delay run out, then starts the
 * opening animation (0), waits for its end (1), holds the logo and starts the closing one (2), and
 * waits again (3) before moving to the next logo. The menu system is asked by dialog name whether
 * an animation still plays.
 */
#include "Source/Menu/FrontEnd/ZarnMenuDlgLogo.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgLogo, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgLogo::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgLogo>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgLogo::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

float g_logoPreDelay = 1.0f;
float g_logoShowTime = 2.0f;

const tl_wchar* const kLogoObjects[3] = {u"logo_ORL", u"logo_quorv", u"logo_havok"};

}  // namespace

void ZarnMenuDlgLogo::SetDefaultTimes(float preDelay, float showTime) {
  g_logoPreDelay = preDelay;
  g_logoShowTime = showTime;
}

// The tweakers are given the addresses of this dialog's own members, so the destructor has to
// remove the node.
ZarnMenuDlgLogo::ZarnMenuDlgLogo() : showTime(g_logoShowTime), m_preDelayTime(g_logoPreDelay) {
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugNode_ = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgLogo");
  AddDbgMenuTweaker<tl_float32>(debugNode_, &shownTime, u"表示時間|disp time : %.2f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode_, &showTime, u"必要表示時間|disp time max : %.2f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &logoIndex, u"今のロゴタイプ : %d", 0, 3, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &m_animState, u"m_animState : %d", 0, 3, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode_, &m_preDelayTime, u"m_preDelayTime : %.2f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
}

ZarnMenuDlgLogo::~ZarnMenuDlgLogo() { DbgMenuRemoveOwned(debugNode_); }

void ZarnMenuDlgLogo::OnOpen() {
  shownTime = 0.0f;
  m_animState = 0;
  preDelayDone = false;
  preDelayElapsed = 0.0f;
  logoIndex = 0;
}

void ZarnMenuDlgLogo::Update(float dt) {
  // The base update first: its watched state shows the dialog.
  ZarnMenuDialog::Update(dt);
  // No time is counted while hidden, neither for the start delay nor for the hold.
  if (!IsVisible()) return;
  preDelayElapsed += dt;
  if (preDelayElapsed >= m_preDelayTime) {
    preDelayElapsed = m_preDelayTime;
    preDelayDone = true;
  }
  for (tl_int32 i = 0; i < 3; ++i) {
    if (EzMenu::EzMenuDlgObj* logo = FindDlgObj(kLogoObjects[i])) logo->SetVisible(i == logoIndex && preDelayDone);
  }
  if (!preDelayDone) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Read before the switch, so an animation started below is first waited for on the next update.
  // Without a menu system this is false and the states run on without animations.
  const bool playing = system && system->QueryDialogAnimationPlaying(GetName(), 0).AsInt() != 0;
  switch (m_animState) {
    case 0:
      if (system) system->PlayDialogAnimation(GetName(), u"T08_open", 1.0f, 0);
      m_animState = 1;
      break;
    case 1:
      if (!playing) m_animState = 2;
      break;
    case 2:
      shownTime += dt;
      // With showTime 2.0 and updates of 0.5 s, the fourth update in this state reaches 2.0 and
      // starts the closing.
      if (shownTime >= showTime) {
        if (system) system->PlayDialogAnimation(GetName(), u"T08_close", 1.0f, 0);
        shownTime = 0.0f;
        m_animState = 3;
      }
      break;
    case 3:
      if (playing) break;
      // Index 2 is the last logo. The state stays 3 here, so only OnOpen starts the sequence
      // again.
      if (logoIndex >= 2) {
        if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(60, 0);
      } else {
        m_animState = 0;
        ++logoIndex;
      }
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
