/*
 * Steps the title screen once a frame from Update: a key or pointer event picks an item, Decide
 * stores its number in the dialog and asks for a fade, and Commit hands the number on once that
 * fade has run out. The published result and menu state 20 live outside the dialogs, so they
 * outlast the dialog that set them. The demo title shares both, but drives state 20 through its
 * own fade-in, mode choice and fade-out.
 */
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"

#include <initializer_list>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTitle, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgPlayableTitle, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgTitle::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgTitle>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgTitle::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgPlayableTitle::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgPlayableTitle>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgPlayableTitle::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

tl_int32 g_titleResult = 0;

tl_int32 TitleMenuState(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
void SetTitleMenuState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

constexpr tl_uint32 kOpaqueBlack = 0xFF000000u;
constexpr tl_uint32 kTransparentBlack = 0x00000000u;

void ShowTitleObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* object = dialog->FindDlgObj(name)) object->SetVisible(visible);
}

// Without a fade manager the fade counts as done, so a decision is still published instead of
// waiting for ever. The layer must be the one TitleFade uses.
bool TitleFadeLayer0Done() {
  const FadeMan* fades = FadeMan::GetInstance();
  return !fades || fades->GetRemaining(0) <= 0.0f;
}

void TitleFade(tl_uint32 colour, tl_float32 time) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->RequestFade(0, colour, time);
}

}  // namespace

// Set by RequestTitleOnItems, taken by the next title dialog's set-up.
bool g_titleOnItems = false;

tl_int32 GetTitleResult() { return g_titleResult; }
void RequestTitleOnItems() { g_titleOnItems = true; }
void SetTitleResult(tl_int32 result) { g_titleResult = result; }
bool IsTitleResult(tl_int32 result) { return g_titleResult == result; }
void ResetTitleResult() {
  SetTitleMenuState(20, 1);
  g_titleResult = 0;
}
tl_int32 GetTitleState() { return TitleMenuState(20); }
void SetTitleState(tl_int32 value) { SetTitleMenuState(20, value); }

// ---------------------------------------------------------------------------------------
// The title

namespace {
void DrawMovieFinished(ZarnMenuDlgTitle* title, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"ムービー終了したか :%d", title->movieFinished ? 1 : 0);
}
}  // namespace

// The debug items keep the addresses of this object and its fields, so they must not outlive it;
// the destructor removes the page. Without a debug root nothing is added and debugNode_ stays
// null.
ZarnMenuDlgTitle::ZarnMenuDlgTitle() {
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugNode_ = AddDbgMenuStaticLabelNode(root, u"タイトル画面|ZarnMenuDlgTitle");
  AddDbgMenuTweaker<tl_float32>(debugNode_, &idleTime, u"待機時間:%f", 0.0f, 0.0f, 0.0f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode_, &maxIdleTime, u"最大待機時間:%f", 0.0f, 600.0f, 1.0f, 0, 1.0f);
  AddDbgMenuCallbackItem<ZarnMenuDlgTitle>(debugNode_, this, nullptr, &DrawMovieFinished, 0);
}

ZarnMenuDlgTitle::~ZarnMenuDlgTitle() {
  if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) system->ClearLayoutCheckEntries();
  DbgMenuRemoveOwned(debugNode_);
}

void ZarnMenuDlgTitle::OnOpen() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->CreateNestedDialog(GetName(), u"text_press_start_button", u"T00_text", u"INS_text", u"");
  }
}

void ZarnMenuDlgTitle::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 1004) return;
  if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) {
    // Pointer keys count from 0: button2_0 gets key 0, button7_0 key 5, and the press-start line
    // below key 6. OnInput adds the 2 back, so both places must change together.
    for (tl_int32 item = 2; item <= 7; ++item) {
      tl_wchar name[16];
      TLFormatW(name, 16, u"button%d_0", item);
      if (EzMenu::EzMenuDlgObj* button = FindDlgObj(name)) system->AddLayoutCheckEntry(button, this, item - 2, 0.0f, 0.0f);
    }
    AddMenuDialogEntry(this, 99999999);
    if (EzMenu::EzMenuDlgObj* press = FindDlgObj(u"text_press_start_button")) {
      system->AddLayoutCheckEntry(press, this, 6, 20.0f, 20.0f);
    }
  }
  SetActive(true);
  bool saves = false;
  if (GetMenuManLinks().GetProfileHasSaves(&saves) && saves) {
    hasSaves = true;
    cursor = 3;
  }
  // Back from a screen behind the title: its items stand, the press-start line is passed.
  if (g_titleOnItems) {
    // Taken once: a title opened later without a new request starts at the press-start line again.
    g_titleOnItems = false;
    started = true;
  }
}

bool ZarnMenuDlgTitle::InputBlocked() const {
  return GetMenuManLinks().IsFileReadError() || TitleMenuState(172) != 0;
}

void ZarnMenuDlgTitle::PressStart() {
  started = true;
  MenuSound::Play(999999999, 2);
  idleTime = 0.0f;
}

// From 2 a step of -1 gives 1, which becomes 7 with wrap and 2 without. Without saves, going up
// from 4 lands on 2 and going down from 2 lands on 4. The idle time restarts even when the cursor
// stays put, but the sound plays only on a real move.
void ZarnMenuDlgTitle::MoveCursor(tl_int32 step, bool wrap) {
  tl_int32 next = cursor + step;
  if (next < 2) next = wrap ? 7 : 2;
  if (next > 7) next = wrap ? 2 : 7;
  if (next == 3 && !hasSaves) next = step < 0 ? 2 : 4;
  idleTime = 0.0f;
  if (next != cursor) {
    cursor = next;
    MenuSound::Play(0, 2);
  }
}

// One action a frame, the first match winning. The return after the press-start test keeps the
// press that starts the menu from also deciding an item in the same frame. Bit 25 decides too but
// is tested last, so a movement bit set with it wins.
void ZarnMenuDlgTitle::ReadKeys() {
  if (InputBlocked()) return;
  if (!started) {
    if (TestInputBit(25) || TestInputBit(150)) PressStart();
    return;
  }
  if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(142)) {
    MoveCursor(-1, true);
  } else if (TestInputBit(134)) {
    MoveCursor(-1, false);
  } else if (TestInputBit(143)) {
    MoveCursor(1, true);
  } else if (TestInputBit(135)) {
    MoveCursor(1, false);
  } else if (TestInputBit(25)) {
    Decide();
  }
}

// Stores the choice and leaves publishing to Commit. Results do not always equal the item number:
// 2 and 3 keep theirs, while items 4, 5 and 6 give 5, 6 and 7. A result other than 0 also stops
// Update from reading further keys.
void ZarnMenuDlgTitle::Decide() {
  idleTime = 0.0f;
  requestedFade = 2;
  switch (cursor) {
    case 2:
      result = 2;
      break;
    case 3:
      result = 3;
      break;
    case 4:
      result = 5;
      break;
    case 5:
      result = 6;
      break;
    case 6:
      GetMenuManLinks().PostGameWindowClose();
      result = 7;
      break;
    case 7:
      // The online platform's call; no fade and no result.
      GetMenuManLinks().CallLiveOrdinal(5215, 0);
      // Takes back the 2 set above, so Commit sees no change from an idle fade state. The result
      // is left alone, so a menu that was reading keys goes on doing so.
      requestedFade = 0;
      break;
    default:
      break;
  }
  MenuSound::Play(100, 2);
}

// Works in two steps on separate calls. The first after a decision finds requestedFade 2 against
// fadeState 0, asks for half a second to black and notes it. A later one, once layer 0 has run
// out, clears menu state 20, publishes the result and sets both fade fields back to 0.
void ZarnMenuDlgTitle::Commit() {
  if (requestedFade != fadeState) {
    if (requestedFade == 2) TitleFade(kOpaqueBlack, 0.5f);
    fadeState = requestedFade;
  } else if (fadeState == 2 && TitleFadeLayer0Done()) {
    SetTitleMenuState(20, 0);
    g_titleResult = result;
    fadeState = 0;
    requestedFade = 0;
  }
}

void ZarnMenuDlgTitle::RefreshVisibility() {
  ShowTitleObject(this, u"button0_0", false);
  ShowTitleObject(this, u"button1_0", false);
  for (const tl_wchar* name : {u"button2_0", u"button4_0", u"button5_0", u"button6_0", u"button7_0"}) {
    ShowTitleObject(this, name, started);
  }
  ShowTitleObject(this, u"button3_0", started && hasSaves);
  ShowTitleObject(this, u"cursor", started);
  ShowTitleObject(this, u"text_press_start_button", !started);
}

void ZarnMenuDlgTitle::Update(float dt) {
  MenuManLinks& links = GetMenuManLinks();
  // A latch: once state 41 is 0 or the movie has ended, nothing here sets it back. It stands
  // before the visibility test, so the movie is followed even while the dialog is hidden.
  if (!movieFinished && (TitleMenuState(41) == 0 || !links.IsMoviePlayingOrPreparing())) movieFinished = true;
  if (FindDlgObj(u"Title00") && FindDlgObj(u"Title01")) {
    ShowTitleObject(this, u"Title00", false);
    ShowTitleObject(this, u"Title01", false);
  }
  ShowTitleObject(this, u"Title02", false);
  ShowTitleObject(this, u"Title03", movieFinished);
  if (!IsVisible()) return;
  if (result == 0) ReadKeys();
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    tl_wchar place[20];
    TLFormatW(place, 20, u"cursor%d_%d", cursor, 0);
    system->CopyDlgObjRect(GetName(), u"cursor", place);
  }
  Commit();
  // Starts from the present value and is taken over only when the query succeeds, so a failed one
  // leaves item 3 as it was.
  bool saves = hasSaves;
  if (links.GetProfileHasSaves(&saves)) hasSaves = saves;
  RefreshVisibility();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgTitle::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  if (InputBlocked()) return;
  if (event == kLeftClick) {
    if (!started) {
      if (key == 6) PressStart();
    } else if (key >= 0 && key <= 5) {
      cursor = key + 2;
      Decide();
    }
  } else if (event == kEntered) {
    if (key == 0 || (key >= 2 && key <= 5)) {
      cursor = key + 2;
      MenuSound::Play(0, 2);
    } else if (key == 1) {
      if (hasSaves) {
        cursor = 3;
        MenuSound::Play(0, 2);
      }
    } else if (key == 6) {
      MenuSound::Play(0, 2);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The demo build's title

void ZarnMenuDlgPlayableTitle::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  FadeMan* fades = FadeMan::GetInstance();
  const bool fadeRuns = fades && fades->GetRemaining(0) > 0.0f;
  if (TitleMenuState(20) == 0 && !fadingIn) {
    if (fades) {
      // The order matters: black at once, then one second to transparent.
      fades->RequestFade(0, kOpaqueBlack, 0.0f);
      fades->RequestFade(0, kTransparentBlack, 1.0f);
    }
    fadingIn = true;
  }
  // Asked again instead of using fadeRuns, which was read before the requests above and can be out
  // of date by now.
  if (fadingIn && fades && fades->GetRemaining(0) > 0.0f) {
    SetTitleMenuState(20, 1);
    g_titleResult = 0;
    fadingIn = false;
  }
  if (leaving && fadeRuns) {
    SetTitleMenuState(20, 0);
    leaving = false;
  }
  if (IsVisible() && TitleMenuState(20) != 0) {
    idleTime += dt;
    if (idleTime >= 30.0f) idleTime = 0.0f;
  }
  if (fadingIn || leaving) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (TestInputBit(154)) {
    const bool open = system && system->QueryDialogOpen(u"DIALOG_プレイモード選択").AsInt() != 0;
    SetTitleMenuState(20, open ? 4 : 0);
  } else if (TitleMenuState(20) == 4) {
    if (TestInputBit(150)) {
      // Choice 0 leaves through a one-second fade to black. Choice 1 sets state 20 to 0 at once,
      // which the next update takes as the cue to fade in again.
      if (modeCursor == 0) {
        if (fades) fades->RequestFade(0, kOpaqueBlack, 1.0f);
        leaving = true;
      } else {
        SetTitleMenuState(20, 0);
      }
    } else if (TestInputBit(134) || TestInputBit(135)) {
      modeCursor = TestInputBit(134) ? 0 : 1;
      if (system) {
        tl_wchar place[20];
        TLFormatW(place, 20, u"cursor%d_%d", modeCursor, 0);
        system->CopyDlgObjRect(u"DIALOG_プレイモード選択", u"cursor", place);
      }
    }
  }
}

}  // namespace NS_ZARN
