#include "Source/Menu/FrontEnd/ZarnMenuDlgFrontEnd.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgMovieDisplay, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgProgress, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgMovieDisplay::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgMovieDisplay>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgMovieDisplay::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgProgress::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgProgress>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgProgress::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

tl_int32 FrontEndState(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Movie display

void ZarnMenuDlgMovieDisplay::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  if (IsVisible() && TestInputBit(154)) SkipMovie();
}

void ZarnMenuDlgMovieDisplay::PlayMovieByIndex(tl_int32 index, bool flagA, bool flagB) {
  static const tl_int32 kMovieIds[7] = {0, 1, 2, 3, 4, 5, 3};
  if (index < 0 || index > 6) return;
  GetMenuManLinks().PlayMovie(kMovieIds[index], 1280, 720, flagA, flagB);
}

void ZarnMenuDlgMovieDisplay::SkipMovie() {
  MenuManLinks& links = GetMenuManLinks();
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu || !links.IsMoviePlayingOrPreparing() || menu->GetState(217) != 0) return;
  const tl_int32 movie = menu->GetState(218);
  if (movie == 4 || movie == 5) {
    if (FadeMan* fades = FadeMan::GetInstance()) fades->RequestFade(0, 0xFF000000u, 0.0f);
  }
  menu->SetState(41, 0);
  links.StopMovie();
  menu->SetActionPromptHideTime(1.5f);
}

// ---------------------------------------------------------------------------------------
// Progress

ZarnMenuDlgProgress::ZarnMenuDlgProgress() {
  MenuMan* menu = MenuMan::GetInstance();
  if (DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr) {
    debugNode_ = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgProgress");
  }
}

ZarnMenuDlgProgress::~ZarnMenuDlgProgress() { DbgMenuRemoveOwned(debugNode_); }

void ZarnMenuDlgProgress::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 1004) return;
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjClass(GetName(), u"progressbar", u"ZarnMenuDlgObjGauge");
    system->SetDlgObjProperty(GetName(), u"progressbar", 2000, VaRerez::VaRerezValue(1.0f));
  }
}

void ZarnMenuDlgProgress::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  if (!IsVisible()) return;
  TLString text;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText found = messages ? messages->GetDialog(FrontEndState(145)) : MsgText();
  if (found) {
    for (tl_size i = 0, n = found.Length(); i < n; ++i) text.push_back(found.At(i));
  } else {
    text = u"?Dialog?";
  }
  SetDlgObjTextFormat(u"text_message", u"%s", text.c_str());
  // A total of 0 or less shows an empty gauge rather than a division by it.
  const tl_int32 total = FrontEndState(143);
  const float fill = total > 0 ? static_cast<float>(FrontEndState(144)) / static_cast<float>(total) : 0.0f;
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjProperty(GetName(), u"progressbar", 2000, VaRerez::VaRerezValue(fill));
    system->SetDlgObjProperty(GetName(), u"progressbar", 2005, VaRerez::VaRerezValue(1));
  }
}

}  // namespace NS_ZARN
