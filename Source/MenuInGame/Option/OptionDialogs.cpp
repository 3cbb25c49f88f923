/*
 * Gives the option dialogs one set of free functions for the steps they share, and keeps no state
 * of its own. What must outlast a call lives in the menu states, in the wait flags a dialog passes
 * by reference, or in the GenDlgCtrl request. A question runs in two halves: AskQuestion files it,
 * and on later frames the dialog polls IsGeneralDialogOver before it reads GeneralAnswer. Managers
 * that may be absent are tested for null, and a helper then does nothing or reports a neutral
 * result.
 */
#include "Source/MenuInGame/Option/OptionDialogs.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

namespace option {

using namespace ingame;

OptionData* GameOptions() { return GetMenuManLinks().HasGameData() ? FindOptionData() : nullptr; }

PcOptionData* GamePcOptions() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetPcOptionData() : nullptr;
}

void AppendPlatformText(TLString& out, tl_int32 id) {
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = messages ? messages->GetPlatMsg(id) : MsgText();
  // A missing message counts as length 0, so the loop is skipped and out keeps what it already
  // held.
  for (tl_size i = 0, n = text ? text.Length() : 0; i < n; ++i) out.push_back(text.At(i));
}

void SetTag(tl_int32 tag, const tl_wchar* text) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(tag, text);
}

void SetTagToPlatformText(tl_int32 tag, tl_int32 id) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = messages ? messages->GetPlatMsg(id) : MsgText();
  if (text) {
    tags->SetTagText(tag, text);
  } else {
    tags->SetTagText(tag, u"");
  }
}

tl_int32 TabRequestCode(tl_int32 tab, bool next) {
  // Both tables are indexed by the tab being left, and a given code leads to the same tab in
  // either: 2 to tab 0, 3 to tab 1, 21 to tab 2 and 42 to tab 3, wrapping at the ends. From tab 3,
  // next gives 2 and previous gives 21.
  static constexpr tl_int32 kPrevious[4] = {42, 2, 3, 21};
  static constexpr tl_int32 kNext[4] = {3, 21, 42, 2};
  if (tab < 0 || tab > 3) return -1;
  return next ? kNext[tab] : kPrevious[tab];
}

bool SwitchTab(bool inGame, bool next) {
  if (!inGame) return false;
  const tl_int32 code = TabRequestCode(State(kMenuStateSelectedTab), next);
  if (code < 0 || !SwitchStartMenuTab(code)) return false;
  Sound(0);
  return true;
}

bool IsGeneralDialogOver() {
  const MenuMan* menu = Menu();
  // Without a menu manager the result is false, so a waiting dialog goes on waiting.
  return menu && menu->GetState(kMenuStateGeneralDialog) == 0 && !GetMenuManLinks().IsGeneralOwnerOpen() &&
         menu->IsGeneralDialogAnswered();
}

tl_int32 GeneralAnswer() { return GenDlgCtrl::Get().Result_ButtonID; }

void TearDown(ZarnMenuDialog* dialog, bool inGame, bool leftByTab) {
  // The cast gives null for a menu system of another class, and the regions are then left alone.
  if (auto* zarn = dialog ? dynamic_cast<ZarnMenuSys*>(dialog->GetMenuSystem()) : nullptr) zarn->ClearLayoutCheckEntries();
  if (inGame && !leftByTab && State(kMenuStateStartPhase) == 2) SetState(kMenuStateStartPhase, 1);
}

void FadeLayer0(bool toBlack) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->RequestFade(0, toBlack ? 0xFF000000u : 0x00000000u, 0.5f);
}

// A missing fade manager counts as no fade, which lets a wait at the title end instead of hanging.
bool IsFading() {
  const FadeMan* fades = FadeMan::GetInstance();
  return fades && fades->GetRemaining(0) > 0.0f;
}

bool IsOwnAnimationPlaying(const EzMenu::EzMenuDialog* dialog) {
  EzMenu::detail::EzMenuSystemImpl* system = dialog ? dialog->GetMenuSystem() : nullptr;
  return system && system->QueryDialogAnimationPlaying(dialog->GetName(), 0).AsInt() != 0;
}

void WaitPresentation(const EzMenu::EzMenuDialog* dialog, bool inGame, tl_uint8& openingWait, tl_uint8& closingWait,
                      tl_int32 state, tl_int32 active) {
  if (inGame ? IsOwnAnimationPlaying(dialog) : IsFading()) return;
  // One wait is resolved per call; with both set, the closing needs a further call.
  if (openingWait) {
    openingWait = 0;
    SetState(state, active);
  } else if (closingWait) {
    closingWait = 0;
    SetState(state, 0);
  }
}

void ShowObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

EzMenu::EzMenuDialog* OwnerDialog(const EzMenu::EzMenuDialog* dialog) {
  const EzMenu::EzMenuDlgObj* owner = dialog ? dialog->GetOwnerDlgObj() : nullptr;
  return owner ? owner->GetParentDialog() : nullptr;
}

void AddRegion(ZarnMenuDialog* dialog, EzMenu::EzMenuDialog* from, const tl_wchar* object, tl_int32 key, bool repeat) {
  auto* zarn = dialog ? dynamic_cast<ZarnMenuSys*>(dialog->GetMenuSystem()) : nullptr;
  EzMenu::EzMenuDlgObj* o = from ? from->FindDlgObj(object) : nullptr;
  if (!zarn || !o) return;
  if (repeat) {
    const LayoutCheckSettings settings = InitLayoutCheckSettings('B');
    zarn->AddLayoutCheckEntryFrom(dialog, key, &settings, o);
  } else {
    zarn->AddLayoutCheckEntry(o, dialog, key, 0.0f, 0.0f);
  }
}

void AskQuestion(tl_int32 body, tl_int32 button0, tl_int32 button1, tl_int32 owned, tl_int32 type) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(body, button0, button1);
  SetState(84, 1);
  // kKeepOwner is -1 and has to be ruled out first, since the nonzero test would turn it into 1.
  if (owned != kKeepOwner) SetState(137, owned != 0 ? 1 : 0);
  request.RequestDialog(type);
}

}  // namespace option
}  // namespace NS_ZARN
