/*
 * Shows talk lines and the talk choice list, both steered by menu state 9, and looks up the
 * message texts they display. The talk window compares this frame's message id with the last one
 * to open or close its background, and clears the message after reading it. The choice list draws
 * its rows from the menu manager's choices, takes pad and pointer input, and hands the chosen
 * value back to that list. In both, an animation request is only recorded at first; Update later
 * plays it and changes state 9 once the animation has ended.
 */
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/Messages/MessagesCommon.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTalk, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTalkMsgbox, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgTalk::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgTalk>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgTalk::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgTalkMsgbox::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgTalkMsgbox>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgTalkMsgbox::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// ---------------------------------------------------------------------------------------
// Texts shared by the message dialogs

void MessageKindText(tl_int32 kind, tl_int32 id, tl_wchar* out, tl_size capacity) {
  if (!out || capacity == 0) return;
  // Terminated before any lookup, so the buffer holds a valid string whichever path follows.
  out[0] = 0;
  const MsgMan* msg = MsgMan::GetInstance();
  MsgText text = msg ? msg->GetKindText(kind, id) : MsgText();
  if (text) {
    text.CopyTo(out, capacity);
    return;
  }
  const MsgKindBanks* banks = MsgGetKindBanks(kind);
  const tl_wchar* fallback = banks && banks->fallback ? banks->fallback : u"";
  tl_size i = 0;
  // One place is kept for the terminator: with capacity 4, the fallback "abcde" is cut to "abc".
  for (; fallback[i] && i + 1 < capacity; ++i) out[i] = fallback[i];
  out[i] = 0;
}

void MessageBankText(tl_int32 bank, tl_int32 id, tl_wchar* out, tl_size capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  const MsgMan* msg = MsgMan::GetInstance();
  // The buffer is already empty here, so a missing manager or a bank out of range gives an empty
  // text.
  if (!msg || bank < 0 || bank >= MsgMan::kBankCount) return;
  const MsgText text = msg->GetText(bank, id);
  if (text) text.CopyTo(out, capacity);
}

using namespace msgdetail;

namespace {

// Shared by both dialogs. The talk window acts on 4; the choice list sets 2 when it has opened, 3
// on cancel and 0 when a choice is made or it has closed.
constexpr tl_int32 kTalkState = 9;
// The layout dialog that holds the choice list, with its open and close animations.
const tl_wchar* const kTalkListLayout = u"DIALOG_配置ダイアログ";

// Slot 0 of the named dialog playing.
bool AnimationPlaying(EzMenu::detail::EzMenuSystemImpl* system, const tl_wchar* dialog) {
  return system && system->QueryDialogAnimationPlaying(dialog, 0).AsInt() != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The talk window

void ZarnMenuDlgTalk::Update(float dt) {
  MenuMan* menu = Menu();
  // An id of -1 stands for no line, also when there is no menu manager.
  const tl_int32 id = menu ? menu->GetTalkMsgId() : -1;
  // 1. A line after none opens the background (or keeps a closing one open); the end of
  // the lines starts the close delay.
  if (id != -1 && lastMsgId == -1) {
    // A running delay means the background has not begun to close, so stopping the delay is enough
    // and no opening animation is needed between two close lines.
    if (closeDelay > 0.0f) {
      closeDelay = 0.0f;
    } else {
      requestedBgState = 1;
    }
  } else if (id == -1 && lastMsgId != -1) {
    if (closeDelay <= 0.0f) closeDelay = kCloseDelay;
  }
  lastMsgId = id;
  // 2. Shown while a line is up, with the captions on.
  if (State(kTalkState) == 4) SetVisible(AreCaptionsVisible());
  // 3. The line and its next-page icon.
  if (IsVisible()) {
    // The text is left alone while the background opens. bgState changes only in step 6, so the
    // first frame of a line after an idle background still writes it, and later frames wait for
    // the opening to end.
    if (bgState != 1) {
      if (EzMenu::EzMenuDlgObj* text = FindDlgObj(u"text_message")) {
        tl_wchar line[kTextCapacity] = {};
        // With no line the buffer stays empty, which wipes the previous text.
        if (id != -1) MessageKindText(kMsgTalk, id, line, kTextCapacity);
        text->SetText(line);
      }
    }
    if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon_nextpage")) {
      icon->SetVisible(menu && menu->GetTalkIconEnable() != 0);
    }
  }
  // 4. Consumed: the talk writes them again every frame of a line.
  if (menu) menu->ClearTalkMessage();
  // 5. The close delay.
  if (closeDelay > 0.0f) {
    // The frame that starts the delay already counts. With dt 0.04 the 0.1 s runs 0.06, 0.02,
    // -0.02, so closing is requested on the third frame.
    closeDelay -= dt;
    if (closeDelay <= 0.0f) {
      requestedBgState = 2;
      closeDelay = 0.0f;
    }
  }
  // 6. The background, in animation slot 1 of the window.
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool busy = IsAnimationPlaying(1);
  if (requestedBgState != bgState) {
    if (busy) {
      // A change of mind during an animation turns the running one round instead of starting
      // another. A line that arrives while the background closes plays that closing backwards and
      // counts as opening.
      SetAnimationSpeed(-1.0f, 1);
    } else if (system && (requestedBgState == 1 || requestedBgState == 2)) {
      system->PlayDialogAnimation(GetName(), requestedBgState == 1 ? u"F04_open_BG" : u"F04_close_BG", 1.0f, 1);
    }
    bgState = requestedBgState;
  } else if (!busy) {
    // State 9 is released only after the closing has ended, and only if it is still 4, so a value
    // set meanwhile for another use is kept.
    if (bgState == 2 && State(kTalkState) == 4) SetState(kTalkState, 0);
    bgState = 0;
    requestedBgState = 0;
  }
  // 7. A layout that shows the window through its watched state (state 9 at 4) still
  // leaves it hidden with the captions off.
  ZarnMenuDialog::Update(dt);
  if (State(kTalkState) == 4 && !AreCaptionsVisible()) SetVisible(false);
}

// ---------------------------------------------------------------------------------------
// The choice menu

ZarnMenuDlgTalkMsgbox::ZarnMenuDlgTalkMsgbox() {
  // Both samples start equal, so the first Update sees no false change of state.
  talkStateNow = State(kTalkState);
  talkStateBefore = talkStateNow;
  MenuMan* menu = Menu();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugPage = AddDbgMenuStaticLabelNode(root, u"Talk List Menu");
  AddDbgMenuTweaker<tl_int32>(debugPage, &m_helpCnt, u"m_helpCnt : %d", 0, 100, 1, 0, 1.0f);
}

ZarnMenuDlgTalkMsgbox::~ZarnMenuDlgTalkMsgbox() { DbgMenuRemoveOwned(debugPage); }

void ZarnMenuDlgTalkMsgbox::Setup() {
  AttachCursorDialog(u"cursor", GetMenuSystem(), this);
  const TalkChoiceList* list = Menu() ? &Menu()->GetTalkChoiceList() : nullptr;
  SetProperty(kItemCountProperty, VaRerez::VaRerezValue(list ? list->GetCount() : 0));
  m_cursorRow = 0;
  auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  // Without this menu system the list still has its cursor and count, but no pointer entries are
  // registered.
  if (!system) return;
  for (tl_int32 r = 0; r < m_visibleRows; ++r) {
    tl_wchar name[32];
    const tl_int32 n = TLFormatW(name, 32, u"button%d_0", r);
    // A name that failed to format or did not fit in 32 characters would find the wrong object, so
    // the row is skipped.
    if (n <= 0 || n >= 32) continue;
    // The key carries the row: row 2 is registered as 102, and the pointer OnInput subtracts the
    // base to get 2 again.
    if (EzMenu::EzMenuDlgObj* row = FindDlgObj(name)) system->AddLayoutCheckEntry(row, this, kRowKeyBase + r, 0.0f, 0.0f);
  }
  if (EzMenu::EzMenuDlgObj* bar = FindDlgObj(u"scrollbar")) {
    LayoutCheckSettings settings = InitLayoutCheckSettings(' ');
    settings.marginX = 10.0f;
    settings.marginY = 20.0f;
    settings.values[0] = 0.0f;
    settings.values[1] = 0.1f;
    settings.values[2] = 0.9f;
    settings.values[3] = 1.0f;
    settings.repeatDelay = 0.3f;
    settings.repeatInterval = 0.1f;
    system->AddLayoutCheckEntryFrom(this, kScrollBarKey, &settings, bar);
  }
  // The entry for the dialog as a whole; its key is the one a right click must carry to cancel.
  system->AddLayoutCheckEntryFrom(this, kDialogKey, nullptr, nullptr);
}

void ZarnMenuDlgTalkMsgbox::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      // The entries were registered with this dialog as their receiver, so they are removed at
      // tear-down.
      if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) system->RemoveLayoutCheckEntriesOf(this);
      // This is -1 if nothing was chosen and 0 after a cancel. After Decide it repeats the value
      // already stored.
      if (MenuMan* menu = Menu()) menu->GetTalkChoiceList().SetResult(chosenValue);
      break;
    case 1016: {
      // The request is the value plus one, because 0 already means no request. Update carries it
      // out, and values other than 0 and 1 change nothing.
      const tl_int32 v = MenuPropertyInt(value);
      if (v == 0) requestedAnimState = 1;
      if (v == 1) requestedAnimState = 2;
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgTalkMsgbox::Update(float dt) {
  // Sampled before the visibility test, so the two samples follow state 9 even while the list is
  // hidden.
  talkStateBefore = talkStateNow;
  talkStateNow = State(kTalkState);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  MenuMan* menu = Menu();
  const TalkChoiceList* list = menu ? &menu->GetTalkChoiceList() : nullptr;
  for (tl_int32 r = 0; r < m_visibleRows; ++r) {
    // Rows are a window onto the choices: with m_scrollTop 3, row 1 shows choice 4. A row past the
    // end gets no entry, so it is greyed and its text emptied.
    const TalkChoiceEntry* entry = list ? list->GetAt(m_scrollTop + r) : nullptr;
    tl_wchar name[32];
    if (TLFormatW(name, 32, u"grayout_drop%d", r) > 0) {
      if (EzMenu::EzMenuDlgObj* grey = FindDlgObj(name)) grey->SetVisible(entry == nullptr);
    }
    if (TLFormatW(name, 32, u"button%d_0", r) > 0) {
      if (EzMenu::EzMenuDlgObj* row = FindDlgObj(name)) {
        tl_wchar text[kTextCapacity] = {};
        if (entry) MessageKindText(kMsgActionEventInfo, entry->msgId, text, kTextCapacity);
        row->SetText(text);
      }
    }
  }
  PlaceCursor();
  // This and the talk input block are renewed on every visible frame; closing the list does not
  // undo them.
  if (menu) menu->SetActionPromptHideTime(0.7f);
  GetMenuManLinks().BlockTalkInput(1.0f);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool busy = AnimationPlaying(system, kTalkListLayout);
  if (requestedAnimState != animState) {
    if (busy) {
      // The system needs no test here, since AnimationPlaying returns true only when there is one.
      if (EzMenu::EzMenuDialog* layout = system->FindDialog(kTalkListLayout)) layout->SetAnimationSpeed(-1.0f, 0);
    } else if (system && (requestedAnimState == 1 || requestedAnimState == 2)) {
      system->PlayDialogAnimation(kTalkListLayout, requestedAnimState == 1 ? u"F04_open_menu" : u"F04_close_menu",
                                  1.0f, 0);
    }
    animState = requestedAnimState;
  } else if (!busy) {
    // State 9 moves on only when the animation has ended. Clearing animState afterwards makes this
    // happen once per opening or closing.
    if (animState == 1) SetState(kTalkState, 2);
    if (animState == 2) SetState(kTalkState, 0);
    animState = 0;
    requestedAnimState = 0;
  }
}

void ZarnMenuDlgTalkMsgbox::OnInput() {
  // The tests form one chain, so a call performs one action at most and an earlier bit wins over a
  // later one.
  if (TestInputBit(154)) {
    // The same value as a cancel; the choice list receives it at tear-down.
    chosenValue = 0;
    if (MenuMan* menu = Menu()) menu->CloseMenusForMode(4);
  } else if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  }
}

void ZarnMenuDlgTalkMsgbox::Decide() {
  MenuMan* menu = Menu();
  if (!menu) return;
  TalkChoiceList& list = menu->GetTalkChoiceList();
  const TalkChoiceEntry* entry = list.GetAt(GetSelectedRow());
  // With no entry under the cursor the menu stays open, without a sound or a result.
  if (!entry) return;
  chosenValue = entry->value;
  menu->SetState(kTalkState, 0);
  // Stored at once, so the result does not have to wait for the tear-down.
  list.SetResult(chosenValue);
  MenuSound::Play(100, 2);
}

void ZarnMenuDlgTalkMsgbox::Cancel() {
  chosenValue = 0;
  // Unlike Decide, this writes no result; the 0 in chosenValue reaches the list through property
  // 1005.
  SetState(kTalkState, 3);
  MenuSound::Play(200, 2);
}

void ZarnMenuDlgTalkMsgbox::OnScrolled(bool) {
  MenuSound::Play(0, 2);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
}

void ZarnMenuDlgTalkMsgbox::OnCursorMoved(bool up, bool changed) {
  // A move that leaves the cursor where it was stays silent.
  if (changed) OnScrolled(up);
}

void ZarnMenuDlgTalkMsgbox::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const TalkChoiceList* list = Menu() ? &Menu()->GetTalkChoiceList() : nullptr;
  // Keys of other entries fall outside the rows: the scroll bar's 99 gives -1, and the dialog key
  // gives a number far above the row count.
  const tl_int32 r = key - kRowKeyBase;
  // A row key whose row holds an entry (a greyed row or one past the list's end: none).
  const bool onEntry = r >= 0 && r < m_visibleRows && list && list->GetAt(m_scrollTop + r) != nullptr;
  switch (event) {
    case kLeftClick:
      if (!onEntry) return;
      // The cursor goes to the clicked row first, because Decide takes the selected row.
      m_cursorRow = r;
      Decide();
      m_cursorMoved = true;
      return;
    case kLeftRepeat:
      if (key != kScrollBarKey) return;
      // The two limits come with the entry; Setup gives 0.1 and 0.9. A press at 0.05 moves up, one
      // at 0.95 moves down, and one between them does nothing.
      if (info.relative[1] <= info.values[1]) MoveCursor(true, info.repeatAtPress != 0);
      if (info.relative[1] >= info.values[2]) MoveCursor(false, info.repeatAtPress != 0);
      return;
    case kRightClick:
      // The list must have been open for two samples. The Update that ends the opening sets 2, the
      // next one samples it into talkStateNow, and the one after also has it in talkStateBefore,
      // so only then does a right click cancel.
      if (key == kDialogKey && State(kTalkState) == 2 && talkStateNow == 2 && talkStateBefore == 2) Cancel();
      return;
    case kEntered:
      if (!onEntry) return;
      m_cursorRow = r;
      OnCursorMoved(true, true);
      m_cursorMoved = true;
      return;
    case kWheel:
      // The wheel moves the cursor only while the pointer is over a row with a choice; a positive
      // value goes up.
      if (onEntry) MoveCursor(info.wheel > 0.0f, false);
      return;
    default:
      return;
  }
}

}  // namespace NS_ZARN
