/*
 * Runs the brightness screen as a frame loop around menu state 59. Setup, reached through property
 * 1004, copies the option block's brightness into value and must come before Update may write
 * value back. Update then resolves an answered question, applies input, refreshes the objects,
 * stores the value and advances the opening or closing presentation. Input reports a decision by
 * changing the menu state; properties 1016 and 1017 request a presentation or a question and leave
 * a request number or a wait flag for later frames to finish.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgDispOption.h"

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
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgDispOption, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgDispOption::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgDispOption>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgDispOption::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;
using option::kDispOptionState;

}  // namespace

ZarnMenuDlgDispOption::ZarnMenuDlgDispOption() {
  stateNow = stateBefore = State(kDispOptionState);
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"\u8868\u793A\u30AA\u30D7\u30B7\u30E7\u30F3|ZarnMenuDlgDispOption");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&cursor, u"\u30AB\u30FC\u30BD\u30EB\u4F4D\u7F6E|curCursor:%d", 0, 2, 1, 0, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&value, u"\u8F1D\u5EA6|brightness:%d", 0, 10, 1, 0, 1.0f));
}

ZarnMenuDlgDispOption::~ZarnMenuDlgDispOption() { DbgMenuRemoveOwned(debugNode); }

bool ZarnMenuDlgDispOption::InGame() const { return DispOptionCallType == 1; }

void ZarnMenuDlgDispOption::SetProperty(tl_int32 id, VaRerez::VaRerezValue v) {
  ZarnMenuDialog::SetProperty(id, v);
  const tl_int32 n = MenuPropertyInt(v);
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      option::TearDown(this, InGame(), leftByTab != 0);
      break;
    case 1016:
      // The property's 1 and 0 become 2 (close) and 1 (open), because 0 already means that no
      // presentation is pending.
      if (n == 1) presentationRequested = 2;
      if (n == 0) presentationRequested = 1;
      break;
    case 1017:
      // The wait flag records which question was asked; UpdateWaits needs it, as the answer word
      // does not tell the two apart.
      if (n == 1) {
        defaultsWait = 1;
        option::AskQuestion(16000, 1, 2, InGame() ? 1 : 0);
      } else if (n == 0) {
        discardWait = 1;
        option::AskQuestion(16001, 1, 2, InGame() ? 1 : 0);
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgDispOption::Setup() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system && FindDlgObj(u"bar0_0")) system->SetDlgObjClass(GetName(), u"bar0_0", u"ZarnMenuDlgObjGauge");
  EzMenu::EzMenuDlgObj* arrow = FindDlgObj(u"arrow0_0");
  EzMenu::EzMenuDialog* nested = arrow ? arrow->GetNestedDialog() : nullptr;
  if (system && nested) {
    const EzMenu::DynamicUI::MenuLayoutString data = nested->GetDataName();
    tl_wchar dataName[kInstanceNameCapacity];
    // The name needs room for its terminator. When it is too long or absent no new arrow dialog is
    // made here, and UpdateObjects skips the arrows if it finds no INS_arrow0_0.
    if (!data.IsNone() && data.GetLength() + 1 < kInstanceNameCapacity) {
      data.CopyTo(dataName, kInstanceNameCapacity);
      system->CreateNestedDialog(GetName(), u"arrow0_0", dataName, u"INS_arrow0_0", u"ZarnMenuDlgArrowShow");
      AttachArrowDialog(FindDlgObj(u"arrow0_0"), u"arrow_left", u"INS_arrow0_0", system);
      AttachArrowDialog(FindDlgObj(u"arrow0_0"), u"arrow_right", u"INS_arrow0_0", system);
    }
  }
  if (system) AttachCursorDialog(u"cursor", system, this);
  if (!InGame()) cursor = kOkRow;
  if (const OptionData* options = option::GameOptions()) {
    // A scratch block supplies the default brightness without touching the player's options. With
    // no option block the limits stay 0 and 0, so StepValue cannot move the value.
    OptionData fresh;
    fresh.SetDefaults(GetOptionProperties());
    value = initialValue = options->bytes[OptionData::kBrightness];
    minimum = 0;
    maximum = 10;
    defaultValue = fresh.bytes[OptionData::kBrightness];
  }
  // Keys 0 and 1 are OK and defaults, not row numbers; OnInput maps them back to rows 1 and 2.
  // Only the arrow asks for press-repeat, so that holding the button keeps stepping the value.
  option::AddRegion(this, this, u"cursor1_0", 0);
  option::AddRegion(this, this, u"cursor2_0", 1);
  option::AddRegion(this, this, u"bar0_0", 2);
  option::AddRegion(this, this, u"arrow0_0", 3, true);
  AddMenuDialogEntry(this, option::kDialogKey);
  option::AddRegion(this, this, u"category_right", option::kCategoryRightKey);
  option::AddRegion(this, this, u"category_left", option::kCategoryLeftKey);
  // The screen counts as cancelled until OK is decided, so leaving by bit 151 or a right click
  // needs no extra step.
  DispOptionCancelled = 1;
  setUp = 1;
}

void ZarnMenuDlgDispOption::Update(float dt) {
  stateBefore = stateNow;
  // The state is latched before the early return, so the pair OnInput compares keeps following the
  // menu state while the screen is hidden.
  stateNow = State(kDispOptionState);
  // A hidden dialog still runs while its state is not 0, so a pending presentation or question can
  // finish.
  if (!IsVisible() && State(kDispOptionState) == 0) return;
  ZarnMenuDialog::Update(dt);
  // Answers come first so that a value restored or reset here reaches the option block in this
  // same frame.
  if (defaultsWait || discardWait) UpdateWaits();
  HandleInput();
  UpdateObjects();
  OptionData* options = option::GameOptions();
  if (options && setUp) options->bytes[OptionData::kBrightness] = static_cast<tl_uint8>(value);
  UpdateKeyGuide();
  UpdatePresentation();
  // A forced close drops the state to 0 at once, without the closing animation, and clears the
  // request so that it acts once.
  if (InGame() && State(kMenuStateForceClose) != 0) {
    if (State(kDispOptionState) != 0) SetState(kDispOptionState, 0);
    SetState(kMenuStateForceClose, 0);
  }
}

void ZarnMenuDlgDispOption::StepValue(bool right) {
  if (right) {
    if (value + 1 <= maximum) ++value;
  } else if (value - 1 >= minimum) {
    --value;
  }
}

void ZarnMenuDlgDispOption::HandleInput() {
  // The click flags are taken and cleared here, so a click counts for one frame even if another
  // input wins the chain below.
  const bool right = categoryRightClicked != 0;
  const bool left = categoryLeftClicked != 0;
  categoryRightClicked = 0;
  categoryLeftClicked = 0;
  const tl_int32 oldCursor = cursor, oldValue = value;
  const bool idle = presentationNow == 0 && presentationRequested == 0;
  if (TestInputBit(142)) {
    // Bits 142 and 143 wrap between slider and OK, while 134 and 135 stop at the ends. The
    // defaults row lies beside OK and not below it, hence the move from row 2 to row 0 instead of
    // row 1.
    cursor = cursor == kDefaultsRow ? kSliderRow : cursor - 1 < 0 ? kOkRow : cursor - 1;
  } else if (TestInputBit(143)) {
    cursor = cursor + 1 > kOkRow ? kSliderRow : cursor + 1;
  } else if (TestInputBit(134)) {
    cursor = cursor == kDefaultsRow ? kSliderRow : cursor - 1 < 0 ? 0 : cursor - 1;
  } else if (TestInputBit(135)) {
    cursor = cursor + 1 > kOkRow ? kOkRow : cursor + 1;
  } else if (TestInputBit(145)) {
    if (cursor == kSliderRow) StepValue(true);
    else cursor = cursor == kOkRow ? kDefaultsRow : kOkRow;
  } else if (TestInputBit(136)) {
    if (cursor == kSliderRow) StepValue(true);
    else if (cursor == kOkRow) cursor = kDefaultsRow;
  } else if (TestInputBit(144)) {
    if (cursor == kSliderRow) StepValue(false);
    else cursor = cursor == kOkRow ? kDefaultsRow : kOkRow;
  } else if (TestInputBit(137)) {
    if (cursor == kSliderRow) StepValue(false);
    else if (cursor == kDefaultsRow) cursor = kOkRow;
  } else if (left || TestInputBit(158)) {
    if (option::SwitchTab(InGame(), false)) leftByTab = 1;
  } else if (!(right || TestInputBit(157))) {
    if (TestInputBit(150)) {
      // Decisions are ignored while a presentation is running or requested; on the slider row bit
      // 150 does nothing.
      if (idle && cursor == kOkRow) {
        Sound(100);
        DispOptionCancelled = 0;
        SetState(kDispOptionState, 3);
      } else if (idle && cursor == kDefaultsRow) {
        Sound(100);
        SetState(kDispOptionState, 5);
      }
    } else if (TestInputBit(151)) {
      if (idle) {
        SetState(kDispOptionState, 3);
        Sound(200);
      }
    } else if (TestInputBit(154) && InGame()) {
      ResetTransient();
      Sound(100);
    }
  } else if (option::SwitchTab(InGame(), true)) {
    leftByTab = 1;
  }
  if (cursor != oldCursor || value != oldValue) Sound(0);
}

void ZarnMenuDlgDispOption::UpdatePresentation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool playing = InGame() ? option::IsOwnAnimationPlaying(this) : option::IsFading();
  // Equal numbers mean that the request has been taken up. Opening, for example, sets requested to
  // 1; the first call starts T07_open and copies 1 to now, later calls wait, and when playback
  // ends the state becomes 2 and both numbers return to 0.
  if (presentationNow == presentationRequested) {
    if (playing || presentationNow == 0) return;
    SetState(kDispOptionState, presentationNow == 1 ? 2 : 0);
    presentationNow = presentationRequested = 0;
    return;
  }
  // A request that meets running playback sets the speed to -1 rather than starting a second
  // animation; the end is still resolved by the new request's number.
  if (playing) {
    SetAnimationSpeed(-1.0f, 0);
  } else if (presentationRequested == 1) {
    if (system) system->PlayDialogAnimation(GetName(), u"T07_open", 1.0f, 0);
  } else if (presentationRequested == 2) {
    if (InGame()) {
      if (system) system->PlayDialogAnimation(GetName(), u"T07_close", 1.0f, 0);
    } else {
      GetMenuManLinks().SetFadeLayer0Black(0.0f);
      option::FadeLayer0(true);
    }
  }
  presentationNow = presentationRequested;
}

void ZarnMenuDlgDispOption::UpdateWaits() {
  if (!option::IsGeneralDialogOver()) return;
  const tl_int32 answer = option::GeneralAnswer();
  if (discardWait) {
    if (answer == 1) {
      value = initialValue;
      SetState(kDispOptionState, 3);
    } else if (answer == 0 || answer == 2) {
      SetState(kDispOptionState, 2);
    } else {
      // Another answer word, such as the unanswered -1, keeps the wait flag for a later frame.
      return;
    }
    discardWait = 0;
  } else if (defaultsWait) {
    if (answer == 1) value = defaultValue;
    SetState(kDispOptionState, 2);
    defaultsWait = 0;
  }
}

void ZarnMenuDlgDispOption::UpdateObjects() {
  SetDlgObjTextFormat(u"button0_0", u"%d", value);
  if (EzMenu::EzMenuDlgObj* bar = FindDlgObj(u"bar0_0")) bar->SetProperty(2000, VaRerez::VaRerezValue(value / 10.0f));
  if (EzMenu::EzMenuDialog* owner = option::OwnerDialog(this)) {
    option::ShowObject(owner, u"T07-01", cursor == kDefaultsRow);
    option::ShowObject(owner, u"T07-02", !InGame());
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  tl_wchar cell[32];
  TLFormatW(cell, 32, u"cursor%d_0", cursor);
  system->CopyDlgObjRect(GetName(), u"cursor", cell);
  if (EzMenu::EzMenuDialog* arrow = system->FindDialog(u"INS_arrow0_0")) {
    const bool on = cursor == kSliderRow;
    // With a range of 0 to 10, value 0 on the slider row gives 7111 a 0 and 7112 a 1; off that row
    // both get 0.
    arrow->SetProperty(7111, VaRerez::VaRerezValue(on && value != minimum ? 1 : 0));
    arrow->SetProperty(7112, VaRerez::VaRerezValue(on && value != maximum ? 1 : 0));
  }
}

void ZarnMenuDlgDispOption::UpdateKeyGuide() {
  SetKeyGuideMsgTags(cursor == kOkRow ? 16003 : cursor == kDefaultsRow ? 16005 : 16011);
  // The clear has to follow the set, otherwise the guide text would stay up during an open
  // question.
  if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) ClearKeyGuideTag();
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagValue(487, defaultValue);
}

void ZarnMenuDlgDispOption::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // Ready needs three matching reads, the two latched frames and the live state, so a click is
  // ignored in the frame the screen becomes active or once a decision has already changed the
  // state.
  const bool ready = presentationNow == 0 && presentationRequested == 0 && stateNow == 2 && stateBefore == 2 &&
                     State(kDispOptionState) == 2;
  switch (event) {
    case kEntered:
      if (key >= 0 && key <= 2) {
        cursor = key == 0 ? kOkRow : key == 1 ? kDefaultsRow : kSliderRow;
        Sound(0);
      }
      break;
    case kRightClick:
      if (key == option::kDialogKey && ready) {
        SetState(kDispOptionState, 3);
        Sound(200);
      }
      break;
    case kLeftClick:
      if (InGame() && key == option::kCategoryRightKey) categoryRightClicked = 1;
      if (InGame() && key == option::kCategoryLeftKey) categoryLeftClicked = 1;
      if (!ready) break;
      if (key == 0) {
        Sound(100);
        DispOptionCancelled = 0;
        SetState(kDispOptionState, 3);
      } else if (key == 1) {
        Sound(100);
        SetState(kDispOptionState, 5);
      }
      break;
    case kLeftRepeat:
      if (key == 3 && ready) {
        const tl_int32 before = value;
        // The two values bound a neutral middle: at or below the first the brightness steps down,
        // at or above the second it steps up, and between them nothing happens.
        if (info.relative[0] <= info.values[0]) StepValue(false);
        else if (info.relative[0] >= info.values[1]) StepValue(true);
        if (value != before) Sound(0);
      }
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
