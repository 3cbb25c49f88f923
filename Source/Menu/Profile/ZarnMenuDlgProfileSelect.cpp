/*
 * Runs the profile scene as a polled state machine over the menu manager's numbered states.
 * Properties 1016 and 1017 start an animation, a question or a wait for a job and raise a flag;
 * Update then watches these and writes the next step to state 29. A deletion takes three rounds,
 * question, entry save and slot clear, and property 1017 has to be sent anew for each. Saves and
 * loads go through a replaceable links object, and a finished load step tells the character sheet
 * through two one-shot flags. The four-slot selection at the end keeps its own cursor and presence
 * bytes but shares the state and dialog helpers.
 */
#include "Source/Menu/Profile/ZarnMenuDlgProfileSelect.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileList.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgProfileSelect, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgPlayableSelectProfile, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgProfileSelect::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgProfileSelect>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgProfileSelect::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgPlayableSelectProfile::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgPlayableSelectProfile>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgPlayableSelectProfile::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

ProfileSelectLinks g_baseLinks;
// Starts at the base links and is never set to null, so callers use it without a check.
ProfileSelectLinks* g_links = &g_baseLinks;
bool g_sheetTurnReset = false;
bool g_sheetFaceRebuild = false;

constexpr tl_int32 kScene = 29;
constexpr tl_int32 kSelected = 89;
constexpr tl_int32 kBootMode = 262;
constexpr tl_int32 kLeaveReason = 267;

// Without a menu manager a state reads 0, which for state 29 is the same as a closed scene.
tl_int32 State(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
void SetState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

// The top byte is the alpha: 0xFF000000 is opaque black, 0x00000000 fully clear.
void Fade(tl_uint32 colour, tl_float32 time) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->RequestFade(0, colour, time);
}

// Property values as the scene reads them: integers as they are, floats truncated, any
// other kind 0.
tl_int32 SceneValue(const VaRerez::VaRerezValue& value) { return MenuPropertyInt(value); }

void Ask(tl_int32 text, tl_int32 button0, tl_int32 button1, tl_int32 type) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(text, button0, button1);
  request.RequestDialog(type);
}

bool GeneralDialogBusy() { return State(17) != 0 || IsGeneralDialogOwnerPresent(); }

void ShowNamedDialog(EzMenu::detail::EzMenuSystemImpl* system, const tl_wchar* name, bool visible) {
  if (!system) return;
  if (EzMenu::EzMenuDialog* dialog = system->FindDialog(name)) dialog->SetVisible(visible);
}

}  // namespace

ProfileSelectLinks& GetProfileSelectLinks() { return *g_links; }
// The pointer is kept, not owned: the object must live until another one or null is set, and past
// the scene's destructor, which may still call it.
void SetProfileSelectLinks(ProfileSelectLinks* links) { g_links = links ? links : &g_baseLinks; }

// Reading lowers the flag, so a second reader gets false and two raises before a read count as
// one. The face rebuild flag is lowered separately.
bool TakeSheetTurnResetRequest() {
  const bool raised = g_sheetTurnReset;
  g_sheetTurnReset = false;
  return raised;
}
bool TakeSheetFaceRebuildRequest() {
  const bool raised = g_sheetFaceRebuild;
  g_sheetFaceRebuild = false;
  return raised;
}

// ---------------------------------------------------------------------------------------
// The scene

namespace {
// The line number is the index the constructor gave the item; 4, the remaining wait, lands in
// default.
void DrawSceneLine(ZarnMenuDlgProfileSelect* scene, DbgMenuDraw& draw, tl_int32 line) {
  switch (line) {
    case 0: draw.PrintLineF(u"Scene_Profile_Select:%d", State(kScene)); break;
    case 1: draw.PrintLineF(u"Selected_ProfileId:%d", State(kSelected)); break;
    case 2: draw.PrintLineF(u"ProfileSelect_BootMode:%d", State(kBootMode)); break;
    case 3: draw.PrintLineF(u"キャラシートから呼ばれた|called by chrseat:%d", GetProfileCalledFromSheet()); break;
    default: draw.PrintLineF(u"残り待ち時間[sec] : %.1f", static_cast<double>(scene->waitTime)); break;
  }
}
}  // namespace

ZarnMenuDlgProfileSelect::ZarnMenuDlgProfileSelect() {
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgProfileSelect");
  // The items hold this scene's pointer, so the page must not outlive it; the destructor takes it
  // away first.
  for (tl_int32 line = 0; line < 5; ++line)
    AddDbgMenuCallbackItem<ZarnMenuDlgProfileSelect>(debugPage_, this, nullptr, &DrawSceneLine, line);
}

ZarnMenuDlgProfileSelect::~ZarnMenuDlgProfileSelect() {
  DbgMenuRemoveOwned(debugPage_);
  // Only a profile this scene loaded is dropped: what the game flow loads after the
  // list was left (its own load step) stays.
  if (previewLoaded) GetProfileSelectLinks().DropPreviewedProfile();
}

void ZarnMenuDlgProfileSelect::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  using SceneMode = EzMenu::detail::EzMenuSystemImpl::SceneMode;
  const tl_int32 v = SceneValue(value);
  if (id == 1004) {
    SetState(kLeaveReason, 0);
    SetProfileCalledFromSheet(0);
    // The guide starts at 41001 only when state 29 is already set and the boot mode is 0; every
    // other combination gives 41000.
    keyGuideId = State(kScene) == 0 || State(kBootMode) != 0 ? 41000 : 41001;
  } else if (id == 1016) {
    // The list's own animations are played with 0 as fourth argument and the sheet's with 1;
    // PollAnimations asks about the same two numbers.
    if (v == 1) {
      if (system) system->PlayDialogAnimation(GetName(), u"T01_close", 1.0f, 0, SceneMode::kPlain);
      Fade(0xFF000000u, 0.5f);
      closeRequested = true;
    } else if (v == 2) {
      if (system) system->PlayDialogAnimation(GetName(), u"T01_00_close", 1.0f, 1, SceneMode::kPlain);
      sheetOpenRequested = true;
    } else if (v == 3) {
      if (system) system->PlayDialogAnimation(GetName(), u"T01_00_open", 1.0f, 1, SceneMode::kPlain);
      sheetCloseRequested = true;
    } else if (v == 0) {
      if (system) system->PlayDialogAnimation(GetName(), u"T01_open", 1.0f, 0, SceneMode::kPlain);
      // Black at once, then clear over 1.0, so that the fade-in starts from black and not from the
      // fade in force before.
      Fade(0xFF000000u, 0.0f);
      Fade(0x00000000u, 1.0f);
      openRequested = true;
    }
  } else if (id == 1017) {
    // Value 1 waits for the slot clear, value 0 for the entry save. Neither starts its job here:
    // PollRequests asked for it one step earlier, and this shows the message and begins the
    // polling.
    if (v == 1) {
      Ask(47111, 0, 0, 6);
      slotClearPending = true;
      waitTime = minimumWait;
    } else if (v == 2) {
      Ask(41000, 1, 2, 2);
      SetState(84, 1);
      deleteQuestionPending = true;
    } else if (v == 3) {
      // The load, unlike the saves, is requested here; its outcome is taken from PollLoadJob.
      GetProfileSelectLinks().RequestProfileLoad(State(kSelected));
      Ask(47102, 1, 0, 6);
      loadPending = true;
      waitTime = minimumWait;
    } else if (v == 0) {
      Ask(47113, 0, 0, 6);
      summarySavePending = true;
      waitTime = minimumWait;
    }
  }
}

void ZarnMenuDlgProfileSelect::Update(float dt) {
  // While hidden, pending jobs and the wait stand still.
  if (!IsVisible()) return;
  const tl_int32 scene = State(kScene);
  bool sheet = false;
  // Scenes 7, 8 and 9 show the sheet. Scenes 1, 2, 5 and 6 show it only while the
  // called-from-sheet flag is set, and the rest, 4 among them, hide it with its plate.
  if (scene == 7 || scene == 8 || scene == 9) {
    sheet = true;
  } else if (scene == 1 || scene == 2 || scene == 5 || scene == 6) {
    sheet = GetProfileCalledFromSheet() != 0;
  }
  ShowNamedDialog(GetMenuSystem(), u"DIALOG_キャラクターシート", sheet);
  ShowNamedDialog(GetMenuSystem(), u"DIALOG_キャラ情報プレート", sheet);
  ZarnMenuDialog::Update(dt);
  if (openRequested || closeRequested || sheetOpenRequested || sheetCloseRequested) PollAnimations();
  if (summarySavePending || slotClearPending || deleteQuestionPending || loadPending) PollRequests();
  // Taken off after the polls: with a minimumWait of 0.5 and a dt of 0.25 two updates return early
  // and the third reads the job.
  if (waitTime > 0.0f) waitTime -= dt;
  SetState(263, State(kSelected));
  UpdateKeyGuide();
}

// The scene value changes only once the animation has stopped. With both flags of a pair raised,
// the open one is served first and the close one at a later update.
void ZarnMenuDlgProfileSelect::PollAnimations() {
  if (!IsAnimationPlaying(0)) {
    if (openRequested) {
      SetState(kScene, 4);
      openRequested = false;
    } else if (closeRequested) {
      closeRequested = false;
      SetState(kScene, 0);
    }
  }
  if (!IsAnimationPlaying(1)) {
    if (sheetOpenRequested) {
      sheetOpenRequested = false;
      SetState(kScene, 9);
    } else if (sheetCloseRequested) {
      sheetCloseRequested = false;
      SetState(kScene, 4);
    }
  }
}

// The pending argument is the caller's own flag, lowered here to stop the polling. Other codes, 1
// busy and 4 idle among them, change nothing, so the step is polled again at the next update.
bool ZarnMenuDlgProfileSelect::EndOnSaveFailure(tl_int32 result, bool& pending) {
  if (result != 2 && result != 3 && result != 9) return false;
  SetState(17, 0);
  SetState(kScene, 0);
  SetState(kLeaveReason, -1);
  pending = false;
  SetProfileCalledFromSheet(0);
  return true;
}

// One step per call: an unanswered question holds back the jobs behind it in the chain.
void ZarnMenuDlgProfileSelect::PollRequests() {
  ProfileSelectLinks& links = GetProfileSelectLinks();
  GenDlgCtrl& request = GenDlgCtrl::Get();
  if (deleteQuestionPending) {
    const bool answered = request.Result_ButtonID >= 0 && request.Result_ButtonID <= 2;
    // Goes on only when the dialog is gone and there is a button 0..2 or a dismissal.
    if (State(17) != 0 || IsGeneralDialogOwnerPresent() || !(answered || GenDlgCtrl::WasDismissed())) return;
    if (request.IsAnswerOne()) {
      if (ProfileSummary* summary = FindProfileSummary()) {
        const tl_int32 p = State(kSelected);
        if (p > 9) {
          SetState(kScene, 0);
        } else {
          // The in-use flag has to be down before the save is asked for, or the entry would be
          // written with the slot still taken.
          summary->ClearSlotUsed(static_cast<tl_uint32>(p));
          saveRefused = !links.RequestProfileEntrySave();
          SetState(kScene, 1);
        }
      }
    } else if (request.IsAnswerZeroOrTwo()) {
      // The sheet flag picks the way back, 9 or 4, so it is read before it is cleared below.
      SetState(kScene, GetProfileCalledFromSheet() ? 9 : 4);
    }
    deleteQuestionPending = false;
    SetProfileCalledFromSheet(0);
  } else if (summarySavePending) {
    if (waitTime > 0.0f) return;
    // A save the manager refused never runs, and its poll would answer idle for ever: it
    // ends as a failed save.
    const tl_int32 r = saveRefused ? 2 : links.PollSaveJob();
    // Used up by one poll, so a refusal is not taken for the result of a later save.
    saveRefused = false;
    if (r == 0) {
      SetState(17, 0);
      // The slot is wiped only after the entry save is done; a failed entry save ends the scene
      // with the character slot untouched.
      saveRefused = !links.RequestCharacterSlotClear(State(kSelected));
      SetState(kScene, 2);
      summarySavePending = false;
      SetProfileCalledFromSheet(0);
    } else {
      EndOnSaveFailure(r, summarySavePending);
    }
  } else if (slotClearPending) {
    if (waitTime > 0.0f) return;
    const tl_int32 r = saveRefused ? 2 : links.PollSaveJob();
    saveRefused = false;
    if (r == 0) {
      SetState(17, 0);
      // Kept in a local because the flag is cleared before the next scene is chosen.
      const bool fromSheet = GetProfileCalledFromSheet() != 0;
      slotClearPending = false;
      SetProfileCalledFromSheet(0);
      const ProfileSummary* summary = FindProfileSummary();
      if (summary && summary->AnySlotUsed()) {
        SetState(kScene, fromSheet ? 8 : 4);
      } else {
        // With no used slot left, or no summary, there is no list to go back to.
        SetState(kScene, 6);
        SetState(kLeaveReason, -1);
      }
    } else {
      EndOnSaveFailure(r, slotClearPending);
    }
  } else if (loadPending) {
    if (waitTime > 0.0f) return;
    const tl_int32 r = links.PollLoadJob();
    // Only busy keeps the request waiting; done, failed and idle all go on to scene 7.
    if (r == 1) return;
    // A load whose result is not done reads nothing: the game data stays as it was.
    if (r == 0 && links.TakeLoadedImage()) previewLoaded = true;
    SetState(kScene, 7);
    loadPending = false;
    SetProfileCalledFromSheet(0);
    GenDlgCtrl::RequestClose();
    g_sheetTurnReset = true;
    g_sheetFaceRebuild = true;
  }
}

void ZarnMenuDlgProfileSelect::UpdateKeyGuide() {
  // With boot mode 0 only scene 0 gets in, and it matches neither number, so the id from the
  // set-up stays. Otherwise the guide follows the scene.
  if (State(kScene) == 0 || State(kBootMode) != 0) {
    if (State(kScene) == 4) keyGuideId = 41000;
    else if (State(kScene) == 9) keyGuideId = 41002;
  }
  SetKeyGuideMsgTags(keyGuideId);
  if (GeneralDialogBusy()) {
    // Blanked after the guide's tags are set, so that the empty text is what remains while a
    // dialog is up.
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(398, u"");
  }
}

// ---------------------------------------------------------------------------------------
// The four-slot selection

void ZarnMenuDlgPlayableSelectProfile::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1001) SetVisible(false);
  if (id == 1004) OnOpen();
}

void ZarnMenuDlgPlayableSelectProfile::OnOpen() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 i = 0; i < 4; ++i) {
    tl_wchar plate[24];
    TLFormatW(plate, 24, u"T01_profile%d_0", i);
    // The new class is what makes a plate answer 7130 and 7131; plates the layout lacks are
    // skipped.
    if (FindDlgObj(plate)) system->SetDlgObjClass(GetName(), plate, u"ZarnMenuDlgObjProfileList");
  }
}

void ZarnMenuDlgPlayableSelectProfile::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar target[16];
  TLFormatW(target, 16, u"cursor%d_%d", cursor, 0);
  if (system && FindDlgObj(u"cursor") && FindDlgObj(target)) system->CopyDlgObjRect(GetName(), u"cursor", target);
  for (tl_int32 i = 0; i < 4; ++i) {
    tl_wchar name[24];
    TLFormatW(name, 24, u"T01_profile%d_0", i);
    EzMenu::EzMenuDlgObj* plate = FindDlgObj(name);
    if (!plate) continue;
    if (slotPresent[i] == 0) plate->SetProperty(7131, VaRerez::VaRerezValue(i));
    plate->SetProperty(7130, VaRerez::VaRerezValue(i));
  }
  const FadeMan* fades = FadeMan::GetInstance();
  // The choice is published once the requested fade reports time left. State 89 counts from 1
  // here: cursor 2 is stored as 3. The cursor moves too, so a start from slot 3 leaves it at 4,
  // which the range tests keep out of slotPresent.
  if (startRequested && fades && fades->GetRemaining(0) > 0.0f) {
    cursor = cursor + 1;
    startRequested = false;
    SetState(kSelected, cursor);
  }
  if (State(kScene) != 0) {
    const tl_int32 a = GenDlgCtrl::Get().Result_ButtonID;
    // 1 empties the plate and its presence byte, -1 is no answer, and any other button only sets
    // the title state.
    if (a == 1) {
      tl_wchar name[24];
      TLFormatW(name, 24, u"T01_profile%d_0", cursor);
      if (EzMenu::EzMenuDlgObj* plate = FindDlgObj(name)) plate->SetProperty(7131, VaRerez::VaRerezValue(cursor));
      if (cursor >= 0 && cursor < 4) slotPresent[cursor] = 0;
      SetTitleState(0);
    } else if (a != -1) {
      SetTitleState(0);
    }
  }
  // Closed to input until the start is published, so the cursor cannot move under it.
  if (!startRequested) HandleInput();
}

void ZarnMenuDlgPlayableSelectProfile::HandleInput() {
  const bool present = cursor >= 0 && cursor < 4 && slotPresent[cursor] != 0;
  // The first bit found wins. 143 and 142 wrap while 135 and 134 stop at the ends: from slot 3,
  // 143 goes to 0 and 135 stays.
  if (TestInputBit(143)) {
    cursor = cursor + 1 > 3 ? 0 : cursor + 1;
  } else if (TestInputBit(135)) {
    cursor = cursor + 1 > 3 ? 3 : cursor + 1;
  } else if (TestInputBit(142)) {
    cursor = cursor - 1 < 0 ? 3 : cursor - 1;
  } else if (TestInputBit(134)) {
    cursor = cursor - 1 < 0 ? 0 : cursor - 1;
  } else if (TestInputBit(42)) {
    if (present) {
      Fade(0xFF000000u, 1.0f);
      startRequested = true;
      SetState(17, 0);
    } else {
      SetState(30, 1);
      SetTitleState(0);
      SetState(kScene, 0);
    }
  } else if (TestInputBit(43)) {
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    // The way back depends on whether the play mode dialog exists.
    if (system && system->FindDialog(u"DIALOG_プレイモード選択")) {
      SetTitleState(4);
    } else {
      SetTitleState(1);
      SetTitleResult(0);
    }
    SetState(kScene, 0);
  } else if (TestInputBit(133)) {
    if (present) {
      // Update picks up the answer through Result_ButtonID.
      Ask(41000, 1, 2, 2);
      SetTitleState(4);
    }
  }
}

}  // namespace NS_ZARN
