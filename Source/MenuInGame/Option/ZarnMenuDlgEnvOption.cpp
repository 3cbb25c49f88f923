/*
 * Edits the control, display and sound options through a working array, current, held next to the
 * values found at opening (initial) and the default values (defaults). Setup loads the array from
 * the option block; from then on a visible Update settles answered questions, applies input,
 * redraws the rows and writes the array back, so changes act at once and discarding means copying
 * initial over current. Menu state 19 carries the phase of the screen and menu state 81 the
 * cursor. The ranking row is the exception: its profile byte is settled in the destructor.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgEnvOption.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/OptionData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Option/OptionDialogs.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgEnvOption, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgEnvOption::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEnvOption>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEnvOption::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;
using option::kEnvCursorState;
using option::kEnvOptionState;

// The layout dialog that holds the rows' arrows and gauges, and the placement dialog
// whose scenes open and close the screen.
constexpr const tl_wchar* kArrowDialog = u"DIALOG_Option\u9078\u629E\u30E1\u30CB\u30E5\u30FC";
constexpr const tl_wchar* kPlacementDialog = u"DIALOG_\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

// The option byte each value row edits (-1 for the ranking row, settled apart).
constexpr tl_int32 kRowBytes[ZarnMenuDlgEnvOption::kValueRows] = {
    OptionData::kCameraAxisSide,   OptionData::kCameraAxisInverse, OptionData::kCameraSpeed,
    OptionData::kLockOnAutoSwitch, OptionData::kAutoWallAvoidance, OptionData::kPadVibration,
    OptionData::kBloodLevel,       OptionData::kCaptionsVisible,   OptionData::kHudVisible,
    OptionData::kMusicVolume,      OptionData::kSeVolume,          OptionData::kVoiceVolume,
    -1};

// The text of an in-game menu message into the object ("?InGameMenu?" when missing).
void SetMenuText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_int32 id) {
  EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(object) : nullptr;
  if (!o) return;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = messages ? messages->GetInGameMenu(id) : MsgText();
  if (!text) {
    o->SetText(u"?InGameMenu?");
    return;
  }
  TLString s;
  for (tl_size i = 0, n = text.Length(); i < n; ++i) s.push_back(text.At(i));
  o->SetText(s.c_str());
}

void SetTagFromMenuText(tl_int32 tag, tl_int32 id) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = messages ? messages->GetInGameMenu(id) : MsgText();
  if (text) {
    tags->SetTagText(tag, text);
  } else {
    tags->SetTagText(tag, u"?InGameMenu?");
  }
}

}  // namespace

bool ZarnMenuDlgEnvOption::EnvOptionDlgTypeInGame() { return EnvOptionDlgType == 1; }

ZarnMenuDlgEnvOption::ZarnMenuDlgEnvOption() {
  // The array current serves as scratch space here: the default block is converted into it, copied
  // to defaults, and wiped again. The zeros are not settings, which is why ApplyToOptionData waits
  // for setUp.
  OptionData fresh;
  fresh.SetDefaults(GetOptionProperties());
  LoadFromOptionData(fresh);
  for (tl_int32 i = 0; i < kRows; ++i) defaults[i] = current[i];
  for (tl_int32& v : current) v = 0;
  stateNow = stateBefore = State(kEnvOptionState);
  BuildDebugPage();
}

ZarnMenuDlgEnvOption::~ZarnMenuDlgEnvOption() {
  DbgMenuRemoveOwned(debugNode);
  OptionData* options = option::GameOptions();
  if (!options || !setUp) return;
  tl_uint8* b = options->bytes;
  // The ranking bytes are settled by comparing the row at opening and now. Switched off clears
  // both bytes; on stores the current profile. Off at both times puts the saved bytes back, since
  // ApplyToOptionData has been writing the flag from the row: with profile 2 registered and
  // profile 0 in use, the row reads 0 and the flag would be lost, so 2 and 1 are restored.
  if (current[kRankRow] == 0 && initial[kRankRow] == 1) {
    b[OptionData::kRankRegisterProfile] = 0;
    b[OptionData::kRankRegisterEnabled] = 0;
  } else if (current[kRankRow] == 0 && initial[kRankRow] == 0) {
    b[OptionData::kRankRegisterProfile] = static_cast<tl_uint8>(savedRankProfile < 0 ? 0 : savedRankProfile);
    b[OptionData::kRankRegisterEnabled] = savedRankFlag;
  } else if (current[kRankRow] == 1) {
    b[OptionData::kRankRegisterProfile] = static_cast<tl_uint8>(GetMenuManLinks().GetCurrentProfileIndex());
    b[OptionData::kRankRegisterEnabled] = 1;
  }
}

void ZarnMenuDlgEnvOption::BuildDebugPage() {
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"\u64CD\u4F5C(\u74B0\u5883)\u30AA\u30D7\u30B7\u30E7\u30F3|ZarnMenuDlgEnvOption");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&EnvOptionDlgType, u"Dlg Type:%d", 0, 1, 1, 0, 1.0f));
  for (tl_int32 i = 0; i < kValueRows; ++i) {
    // These ranges reach 10 for two- and three-choice rows too, so a debug edit can leave a value
    // with no text; the range tests in UpdateObjects and UpdateValueTags keep such a value from
    // indexing kValueTexts.
    DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&current[i], u"OptionParam:%d", 0, 10, 1, 0, 1.0f));
  }
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&consolePlatform, u"m_isPS3Platform:%d", 0, 1, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&rankSwitchedOn, u"rank on:%d", 0, 1, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&rankSwitchedOff, u"rank off:%d", 0, 1, 1.0f));
}

tl_int32 ZarnMenuDlgEnvOption::Cursor() const { return State(kEnvCursorState); }
void ZarnMenuDlgEnvOption::SetCursor(tl_int32 row) { SetState(kEnvCursorState, row); }

void ZarnMenuDlgEnvOption::LoadFromOptionData(const OptionData& options) {
  const tl_uint8* b = options.bytes;
  // The loop stops before the ranking row, whose entry in kRowBytes is -1 and would index outside
  // the block.
  for (tl_int32 r = 0; r < kRankRow; ++r) current[r] = b[kRowBytes[r]];
  // The two axis rows hold the opposite of their bytes: byte 0 gives 1, and a nonzero byte gives
  // 0. ApplyToOptionData turns them back.
  current[0] = b[OptionData::kCameraAxisSide] == 0 ? 1 : 0;
  current[1] = b[OptionData::kCameraAxisInverse] == 0 ? 1 : 0;
  // A byte such as 2 becomes 1, since ApplyToOptionData stores these rows as on for exactly 1.
  for (tl_int32 r : {3, 4, 7, 8}) current[r] = current[r] != 0 ? 1 : 0;
  // The ranking row is on when registration is enabled for the profile in use; a registration of
  // another profile reads as off.
  current[kRankRow] = b[OptionData::kRankRegisterEnabled] != 0 &&
                              b[OptionData::kRankRegisterProfile] == GetMenuManLinks().GetCurrentProfileIndex()
                          ? 1
                          : 0;
}

// Runs on every visible frame and straight after a question answered with 1. It has no effect
// until Setup sets setUp, which keeps the constructor's zeros out of the options.
void ZarnMenuDlgEnvOption::ApplyToOptionData() {
  OptionData* options = option::GameOptions();
  if (!options || !setUp) return;
  tl_uint8* b = options->bytes;
  b[OptionData::kCameraAxisInverse] = current[1] == 0 ? 1 : 0;
  b[OptionData::kCameraAxisSide] = current[0] == 0 ? 1 : 0;
  b[OptionData::kCameraSpeed] = static_cast<tl_uint8>(current[2]);
  b[OptionData::kPadVibration] = static_cast<tl_uint8>(current[5]);
  b[OptionData::kLockOnAutoSwitch] = current[3] == 1 ? 1 : 0;
  b[OptionData::kAutoWallAvoidance] = current[4] == 1 ? 1 : 0;
  b[OptionData::kBloodLevel] = static_cast<tl_uint8>(current[6]);
  b[OptionData::kCaptionsVisible] = current[7] == 1 ? 1 : 0;
  b[OptionData::kHudVisible] = current[8] == 1 ? 1 : 0;
  b[OptionData::kMusicVolume] = static_cast<tl_uint8>(current[9]);
  b[OptionData::kSeVolume] = static_cast<tl_uint8>(current[10]);
  b[OptionData::kVoiceVolume] = static_cast<tl_uint8>(current[11]);
  b[OptionData::kRankRegisterEnabled] = current[kRankRow] != 0 ? 1 : 0;
}

void ZarnMenuDlgEnvOption::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      option::TearDown(this, InGame(), leftByTab != 0);
      SetState(kEnvOptionState, 0);
      break;
    case 1016:
      if (v == 1) {
        if (InGame()) {
          if (system) system->PlayDialogAnimation(kPlacementDialog, u"R01_close_menu", 1.0f, 0);
        } else {
          option::FadeLayer0(true);
        }
        // The flag is set even without a menu system to play the animation; UpdatePresentation
        // then finds nothing playing and completes the close.
        closingWait = 1;
      } else if (v == 0) {
        if (system) system->PlayDialogAnimation(kPlacementDialog, u"R01_open_menu", 1.0f, 0);
        openingWait = 1;
      }
      break;
    case 1017: {
      // The defaults and discard questions answer "Yes" and "No" (general dialog texts 1
      // and 2), as the same questions of the other option screens do.
      tl_int32 body = -1, b0 = 1, b1 = 2;
      // Value 0 asks about defaults and 1 about discarding, the reverse of the brightness screen's
      // property 1017.
      if (v == 0) {
        body = 16000;
        defaultsWait = 1;
      } else if (v == 1) {
        body = 16001;
        discardWait = 1;
      } else if (v == 2) {
        // The flags raised by ChangeValue pick the notice, so they are cleared after the body is
        // chosen; cleared earlier, the body would be 0.
        body = rankSwitchedOn ? 65400 : rankSwitchedOff ? 65401 : 0;
        b0 = 1;
        b1 = 2;
        rankNoticeWait = 1;
        rankSwitchedOn = 0;
        rankSwitchedOff = 0;
      } else {
        break;
      }
      option::AskQuestion(body, b0, b1, InGame() ? 1 : 0);
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgEnvOption::Setup() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Rows are looked up in the layout dialog, while the gauges and arrows are made in this dialog
  // under the same object names. Without the layout dialog the loop does not run.
  EzMenu::EzMenuDialog* arrows = system ? system->FindDialog(kArrowDialog) : nullptr;
  for (tl_int32 r = 0; r < kValueRows && arrows; ++r) {
    tl_wchar bar[32], arrow[32], instance[48];
    TLFormatW(bar, 32, u"bar%d_0", r);
    TLFormatW(arrow, 32, u"arrow%d_0", r);
    if (kKinds[r] == EnvOptionRowKind::kSlider && arrows->FindDlgObj(bar)) {
      system->SetDlgObjClass(GetName(), bar, u"ZarnMenuDlgObjGauge");
    }
    EzMenu::EzMenuDlgObj* source = arrows->FindDlgObj(arrow);
    EzMenu::EzMenuDialog* nested = source ? source->GetNestedDialog() : nullptr;
    if (nested && FindDlgObj(arrow)) {
      // UpdateObjects finds the arrows again by this name, so both formats must agree: row 9 gives
      // INS_arrow9_0.
      TLFormatW(instance, 48, u"INS_%s", arrow);
      const EzMenu::DynamicUI::MenuLayoutString data = nested->GetDataName();
      tl_wchar dataName[kInstanceNameCapacity];
      if (!data.IsNone() && data.GetLength() + 1 < kInstanceNameCapacity) {
        data.CopyTo(dataName, kInstanceNameCapacity);
        system->CreateNestedDialog(GetName(), arrow, dataName, instance, u"ZarnMenuDlgArrowShow");
        // The arrows of the new dialog animate like the layout's own.
        AttachArrowDialog(FindDlgObj(arrow), u"arrow_left", instance, system);
        AttachArrowDialog(FindDlgObj(arrow), u"arrow_right", instance, system);
      }
    }
  }
  if (system) AttachCursorDialog(u"cursor", system, this);
  SetCursor(InGame() ? 0 : kOkRow);
  EnvOptionCancelled = 1;
  setUp = 1;
  OptionData* options = option::GameOptions();
  if (options) LoadFromOptionData(*options);
  // The copy has to follow the load, since initial is what a discarded edit returns to and what
  // the ranking row is compared with.
  for (tl_int32 i = 0; i < kRows; ++i) initial[i] = current[i];
  // Restoring defaults thus leaves the ranking row as it stood at opening.
  defaults[kRankRow] = initial[kRankRow];
  if (options) {
    // The raw bytes are kept for the destructor and must be read before ApplyToOptionData first
    // overwrites the flag.
    savedRankProfile = options->bytes[OptionData::kRankRegisterProfile];
    savedRankFlag = options->bytes[OptionData::kRankRegisterEnabled];
  }
  AddMenuDialogEntry(this, option::kDialogKey);
  for (tl_int32 r = 0; r < kValueRows; ++r) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor%d_0", r);
    // A value row has two keys: r for its cell and 13 + r for its arrows, so row 9 uses 9 and 22.
    // OK and defaults follow with 26 and 27.
    option::AddRegion(this, this, name, r);
    TLFormatW(name, 32, u"arrow%d_0", r);
    option::AddRegion(this, this, name, 13 + r, true);
  }
  option::AddRegion(this, this, u"cursor13_0", 26);
  option::AddRegion(this, this, u"cursor14_0", 27);
  option::AddRegion(this, this, u"category_right", option::kCategoryRightKey);
  option::AddRegion(this, this, u"category_left", option::kCategoryLeftKey);
}

void ZarnMenuDlgEnvOption::Update(float dt) {
  stateBefore = stateNow;
  stateNow = State(kEnvOptionState);
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  // Order matters: answers and input change current, and the objects, the option block and the
  // tags are then brought up to date from it in the same frame.
  if (defaultsWait || discardWait || rankNoticeWait) UpdateWaits();
  if (openingWait || closingWait) UpdatePresentation();
  // A nonzero input-held state stops the keys but not the redraw or the write-back.
  if (State(kMenuStateInputHeld) == 0) HandleInput();
  UpdateObjects();
  ApplyToOptionData();
  UpdateValueTags();
  if (InGame() && State(kEnvOptionState) != 0 && State(kMenuStateForceClose) != 0) {
    SetState(kEnvCursorState, 0);
    SetState(kEnvOptionState, 0);
    SetState(kMenuStateForceClose, 0);
  }
}

void ZarnMenuDlgEnvOption::UpdatePresentation() {
  // Opening is resolved first and waits on this dialog's animation both in game and at the title;
  // a closing wait is looked at after that.
  if (openingWait) {
    if (!option::IsOwnAnimationPlaying(this)) {
      openingWait = 0;
      SetState(kEnvOptionState, 11);
    }
    return;
  }
  const bool playing = InGame() ? option::IsOwnAnimationPlaying(this) : option::IsFading();
  if (!playing) {
    closingWait = 0;
    SetState(kEnvOptionState, 0);
  }
}

void ZarnMenuDlgEnvOption::UpdateWaits() {
  const bool busy = State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen();
  if (discardWait) {
    if (!option::IsGeneralDialogOver()) return;
    // Answer 1 restores the opening values, writes them out immediately and leaves with state 14;
    // another answer returns to the active state 11.
    if (option::GeneralAnswer() == 1) {
      for (tl_int32 i = 0; i < kRows; ++i) current[i] = initial[i];
      ApplyToOptionData();
      SetState(kEnvOptionState, 14);
    } else {
      SetState(kEnvOptionState, 11);
    }
    discardWait = 0;
  } else if (defaultsWait) {
    if (!option::IsGeneralDialogOver()) return;
    if (option::GeneralAnswer() == 1) {
      for (tl_int32 i = 0; i < kRows; ++i) current[i] = defaults[i];
      ApplyToOptionData();
    }
    SetState(kEnvOptionState, 11);
    defaultsWait = 0;
  } else if (rankNoticeWait) {
    // The notice just has to be gone; it need not have been answered. An answer other than 1, -1
    // included, puts the ranking row back.
    if (busy) return;
    SetState(kEnvOptionState, 11);
    if (option::GeneralAnswer() != 1) current[kRankRow] = initial[kRankRow];
    rankNoticeWait = 0;
  }
}

void ZarnMenuDlgEnvOption::HandleInput() {
  const bool right = categoryRightClicked != 0;
  const bool left = categoryLeftClicked != 0;
  categoryRightClicked = 0;
  categoryLeftClicked = 0;
  if (left || TestInputBit(158)) {
    if (option::SwitchTab(InGame(), false)) leftByTab = 1;
  } else if (right || TestInputBit(157)) {
    if (option::SwitchTab(InGame(), true)) leftByTab = 1;
  } else if (TestInputBit(142) || TestInputBit(143)) {
    // The second argument allows wrapping: 142 and 143 go round the ends, 134 and 135 stop there.
    // If both directions are set, up wins.
    MoveCursor(TestInputBit(142), true);
  } else if (TestInputBit(134) || TestInputBit(135)) {
    MoveCursor(TestInputBit(134), false);
  } else if (TestInputBit(145) || TestInputBit(136)) {
    // Bits 145 and 144 count as a first press, 136 and 137 as a repeat; ChangeValue lets repeats
    // move sliders but not flip choices.
    ChangeValue(true, TestInputBit(145));
  } else if (TestInputBit(144) || TestInputBit(137)) {
    ChangeValue(false, TestInputBit(144));
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    SetState(kEnvOptionState, 14);
    Sound(200);
  } else if (TestInputBit(154) && InGame()) {
    ResetTransient();
    Sound(100);
  }
}

void ZarnMenuDlgEnvOption::MoveCursor(bool up, bool wrap) {
  const tl_int32 c = Cursor();
  tl_int32 to;
  if (c == kDefaultsRow) {
    // Defaults sits beside OK, so up leads to the last value row, 12, or 11 where the ranking row
    // is hidden.
    to = up ? (consolePlatform ? 11 : 12) : 0;
  } else if (up) {
    to = c - 1 < 0 ? (wrap ? kOkRow : 0) : c - 1;
  } else {
    to = c + 1 > kOkRow ? (wrap ? 0 : kOkRow) : c + 1;
  }
  // The hidden ranking row is stepped over in the direction of travel: down from 11 first gives 12
  // and then OK, up from OK first gives 12 and then 11.
  if (consolePlatform && to == kRankRow) to = up ? 11 : kOkRow;
  if (to == c) return;
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
  Sound(0);
  SetCursor(to);
}

void ZarnMenuDlgEnvOption::ChangeValue(bool right, bool firstPress) {
  const tl_int32 r = Cursor();
  if (r == kOkRow || r == kDefaultsRow) {
    tl_int32 to = r;
    // Moving past the outer button goes round on a first press, while a repeat stops there: right
    // from defaults returns to OK with bit 145 but stays with 136.
    if (right) to = r == kOkRow ? kDefaultsRow : (firstPress ? kOkRow : r);
    if (!right) to = r == kDefaultsRow ? kOkRow : (firstPress ? kDefaultsRow : r);
    if (to != r) {
      SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
      SetCursor(to);
      Sound(0);
    }
    return;
  }
  // The cursor comes from a menu state, so it is checked before it indexes current and kKinds.
  if (r < 0 || r >= kValueRows) return;
  const tl_int32 before = current[r];
  switch (kKinds[r]) {
    case EnvOptionRowKind::kSlider:
      current[r] = right ? (before < 10 ? before + 1 : 10) : (before > 0 ? before - 1 : 0);
      break;
    case EnvOptionRowKind::kTwoChoice:
    case EnvOptionRowKind::kOnOff:
      // Holding the key would otherwise flip the row back and forth with the repeats.
      if (firstPress) current[r] = before == 0 ? 1 : 0;
      break;
    case EnvOptionRowKind::kThreeChoice:
      // Adding 2 steps back by one without going negative: from 0, (0 + 2) % 3 is 2, and from 1 it
      // is 0.
      if (firstPress) current[r] = right ? (before + 1) % 3 : (before + 2) % 3;
      break;
    default:
      break;
  }
  if (current[r] != before) Sound(0);
  // A change away from the opening value calls for the notice; switching back to it asks nothing.
  // The flag raised here selects the text when property 1017 arrives with 2.
  if (!consolePlatform && r == kRankRow && current[kRankRow] != initial[kRankRow]) {
    if (initial[kRankRow] == 0) rankSwitchedOn = 1;
    if (initial[kRankRow] == 1) rankSwitchedOff = 1;
    SetState(kEnvOptionState, 17);
  }
}

void ZarnMenuDlgEnvOption::Decide() {
  // Rows other than OK and defaults ignore the decision. Clearing EnvOptionCancelled is what tells
  // OK apart from bit 151, since both set state 14.
  if (Cursor() == kOkRow) {
    SetState(kEnvOptionState, 14);
    Sound(100);
    EnvOptionCancelled = 0;
  } else if (Cursor() == kDefaultsRow) {
    SetState(kEnvOptionState, 12);
    Sound(100);
  }
}

void ZarnMenuDlgEnvOption::UpdateObjects() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_int32 cursor = Cursor();
  for (tl_int32 r = 0; r < kRows; ++r) {
    tl_wchar button[32], bar[32];
    TLFormatW(button, 32, u"button%d_0", r);
    TLFormatW(bar, 32, u"bar%d_0", r);
    const tl_int32 v = current[r];
    switch (kKinds[r]) {
      case EnvOptionRowKind::kTwoChoice:
        // The kinds share kValueTexts: on/off texts start at index 0, two-choice at 2 and
        // three-choice at 7. A three-choice value of 1 takes entry 8.
        if (v >= 0 && v <= 1) SetMenuText(this, button, kValueTexts[v + 2]);
        break;
      case EnvOptionRowKind::kOnOff:
        if (v >= 0 && v <= 1) SetMenuText(this, button, kValueTexts[v]);
        break;
      case EnvOptionRowKind::kThreeChoice:
        if (v >= 0 && v <= 2) SetMenuText(this, button, kValueTexts[v + 7]);
        break;
      case EnvOptionRowKind::kSlider:
        SetDlgObjTextFormat(button, u"%d", v);
        if (EzMenu::EzMenuDlgObj* o = FindDlgObj(bar)) o->SetProperty(2000, VaRerez::VaRerezValue(v / 10.0f));
        break;
      default:
        break;
    }
    if (r < kValueRows && system) {
      tl_wchar instance[32];
      TLFormatW(instance, 32, u"INS_arrow%d_0", r);
      if (EzMenu::EzMenuDialog* arrow = system->FindDialog(instance)) {
        const bool on = r == cursor;
        const bool slider = kKinds[r] == EnvOptionRowKind::kSlider;
        // A slider drops the arrow at the end it has reached, so at 10 property 7111 gets 1 and
        // 7112 gets 0. Choice rows go round or toggle, so the selected one keeps both.
        arrow->SetProperty(7111, VaRerez::VaRerezValue(on && !(slider && v == 0) ? 1 : 0));
        arrow->SetProperty(7112, VaRerez::VaRerezValue(on && !(slider && v == 10) ? 1 : 0));
      }
    }
  }
  if (system) {
    tl_wchar cell[32];
    TLFormatW(cell, 32, u"cursor%d_0", cursor);
    system->CopyDlgObjRect(GetName(), u"cursor", cell);
  }
  const bool invertedV = current[1] != 0;
  const bool invertedH = current[0] != 0;
  SetMenuText(this, u"text_camera_up", invertedV ? 114411 : 114410);
  SetMenuText(this, u"text_camera_down", invertedV ? 114410 : 114411);
  SetMenuText(this, u"text_camera_right", invertedH ? 114413 : 114412);
  SetMenuText(this, u"text_camera_left", invertedH ? 114412 : 114413);
  if (EzMenu::EzMenuDialog* owner = option::OwnerDialog(this)) {
    option::ShowObject(owner, u"R01-04", !InGame());
    option::ShowObject(owner, u"R01-03", cursor == kDefaultsRow);
    if (EzMenu::EzMenuDlgObj* box = owner->FindDlgObj(u"R01-03")) {
      option::ShowObject(box->GetNestedDialog(), u"reset_rank", !consolePlatform);
    }
  }
  // These objects belong to the ranking row; MoveCursor skips that row under the same condition,
  // and the two must stay in step.
  for (const tl_wchar* name : {u"text_sound1", u"text_ranking", u"arrow12_0", u"button12_0"}) {
    option::ShowObject(this, name, !consolePlatform);
  }
}

void ZarnMenuDlgEnvOption::UpdateValueTags() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  for (tl_int32 r = 0; r < kValueRows && tags; ++r) {
    const tl_int32 v = current[r];
    switch (kKinds[r]) {
      case EnvOptionRowKind::kTwoChoice:
        if (v >= 0 && v <= 1) SetTagFromMenuText(kValueTags[r], kValueTexts[v + 2]);
        break;
      case EnvOptionRowKind::kOnOff:
        if (v >= 0 && v <= 1) SetTagFromMenuText(kValueTags[r], kValueTexts[v]);
        break;
      case EnvOptionRowKind::kThreeChoice:
        if (v >= 0 && v <= 2) SetTagFromMenuText(kValueTags[r], kValueTexts[v + 7]);
        break;
      default:
        tags->SetTagValue(kValueTags[r], v);
        break;
    }
  }
  const bool dialogUp = State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen();
  bool set = false;
  if (!dialogUp && State(kEnvOptionState) != 0) {
    const tl_int32 c = Cursor();
    const tl_int32 base = c == kOkRow ? 16003 : c == kDefaultsRow ? 16005 : 16000;
    // Outside the game the guide uses the next id: on OK that is 16003 in game and 16004 at the
    // title.
    SetKeyGuideMsgTags(InGame() ? base : base + 1);
    set = true;
  }
  SetState(kMenuStateKeyGuide, -1);
  SetState(kMenuStateLineHelp, -1);
  if (!set && dialogUp) ClearKeyGuideTag();
}

void ZarnMenuDlgEnvOption::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  switch (event) {
    case kLeftClick:
      if (InGame() && key == option::kCategoryRightKey) categoryRightClicked = 1;
      if (InGame() && key == option::kCategoryLeftKey) categoryLeftClicked = 1;
      break;
    case kLeftRepeat:
      if (key >= 13 && key <= 25) {
        // The step goes to the row of the arrow pressed.
        SetCursor(key - 13);
        // A held button counts as a first press just at the press itself, so it runs sliders on
        // but changes a choice once.
        const bool first = info.repeatAtPress != 0;
        if (info.relative[0] <= info.values[0]) {
          ChangeValue(false, first);
        } else if (info.relative[0] >= info.values[1]) {
          ChangeValue(true, first);
        }
      } else if (key == 26 || key == 27) {
        SetCursor(key == 26 ? kOkRow : kDefaultsRow);
        Decide();
      }
      break;
    case kRightClick:
      if (key == option::kDialogKey && stateNow == 11 && stateBefore == 11 && State(kEnvOptionState) == 11) {
        Sound(200);
        SetState(kEnvOptionState, 14);
      }
      break;
    case kEntered:
      if (key >= 0 && key <= 27) {
        Sound(0);
        // Entering a row's arrows selects the row too: keys 13 to 25 lose 13, so 22 becomes row 9.
        SetCursor(key <= 12 ? key : key <= 25 ? key - 13 : key == 26 ? kOkRow : kDefaultsRow);
      }
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
