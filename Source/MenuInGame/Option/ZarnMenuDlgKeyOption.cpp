/*
 * Runs the key binding page of the options menu, editing a private copy of the bindings that
 * reaches the game's option block only through Commit. Set-up copies the game's bindings in; each
 * visible pass of Update then either moves the cursor (mode 0) or listens for keys (mode 1), and
 * afterwards refreshes the objects and texts. Mouse events arrive separately through OnInput and
 * steer the same cursor, mode and click flags. Page and dialog state live in shared menu states,
 * so the tab dialog and the question dialogs can act on them between passes. In the dialog state,
 * 2 is active, 3 leaving, 4 wants the defaults question and 5 the conflict notice.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgKeyOption.h"

#include <cstring>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Platform/Win32/Win32KeyState.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Input/PadMan.h"
#include "Source/Menu/GenDlgCtrl.h"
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
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgKeyOption, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgKeyOption::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgKeyOption>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgKeyOption::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// One line of label texts per page, in the order of the page's binding slots, ended by -1. The
// pages hold 8, 5, 4, 8, 2 and 10 rows; the last fills its line and has no -1, so a reader must
// also stop at ten.
const tl_int32 KeyOptionPageTable[6][10] = {
    {30004100, 30004101, 30004102, 30004103, 30004104, 30004105, 30004106, 30004107, -1, -1},
    {30004110, 30004111, 30004112, 30004113, 30004114, -1, -1, -1, -1, -1},
    {30004120, 30004121, 30004122, 30004123, -1, -1, -1, -1, -1, -1},
    {30004130, 30004131, 30004132, 30004133, 30004140, 30004141, 30004142, 30004143, -1, -1},
    {30004150, 30004151, -1, -1, -1, -1, -1, -1, -1, -1},
    {30004160, 30004161, 30004162, 30004163, 30004164, 30004165, 30004166, 30004167, 30004168, 30004169},
};

// The virtual key codes polled during capture; a key that is not listed can't be bound here. Codes
// 48 to 57 are absent although FormatBinding can show them. 27 and 13 are listed and so are
// captured like other keys, which is why a capture is abandoned with the mouse. The order matters
// when several ordinary keys are held: the later entry wins.
const tl_uint8 ZarnMenuDlgKeyOption::kCaptureKeys[kCapturableKeys] = {
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83, 84,
    85,  86,  87,  88,  89,  90,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 37,  38,  39, 40,
    13,  108, 8,   32,  27,  20,  9,   45,  46,  35,  33,  34,  160, 161, 162, 163, 164, 165};

namespace {

using namespace ingame;
using option::kKeyOptionState;
using option::kKeyPageState;

constexpr const tl_wchar* kR13Dialog = u"DIALOG_R13\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";
// The six modifier bits a capture may change, one for each side of Shift, Ctrl and Alt.
constexpr tl_uint8 kModifierMask = 0x3F;

KeyCaptureSource* g_source = nullptr;

}  // namespace

// Checked before keys are read, because GetAsyncKeyState reports keys whichever window has the
// focus.
bool KeyCaptureSource::IsInputEnabled() { return PadMan::IsInputActive(); }
// The high bit means the key is down at this moment; the low bit is left out because it tells of
// earlier presses.
bool KeyCaptureSource::IsKeyDown(tl_int32 virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// Replaces where capture reads its keys. Only the pointer is kept, so the source must outlive its
// use here; null brings back the built-in one.
void SetKeyCaptureSource(KeyCaptureSource* source) { g_source = source; }
KeyCaptureSource& GetKeyCaptureSource() {
  static KeyCaptureSource program;
  return g_source ? *g_source : program;
}

// The working copy starts with default values, so the rows are filled even before Setup lays the
// game's current bindings over them. The debug entries hold the addresses of members.
ZarnMenuDlgKeyOption::ZarnMenuDlgKeyOption() {
  if (const PcOptionData* game = option::GamePcOptions()) {
    working = *game;
    working.LoadDefaults();
  }
  stateNow = stateBefore = State(kKeyOptionState);
  KeyOptionValidInstance = 1;
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgKeyOption");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&cursor, u"Current Cursor Pos:%d", 0, 999, 1, 0, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&previousCursor, u"Prev Cursor Pos:%d", 0, 999, 1, 0, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&KeyOptionCallType, u"Call Type:%d", 0, 127, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&KeyOptionExitType, u"Exit Type:%d", 0, 127, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&KeyOptionValidInstance, u"Valid Instance:%d", 0, 1, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&rowCount, u"List Item Size:%d", 0, 127, 1, 0, 1.0f));
}

// The debug entries point into this object, so they have to go before its members do.
ZarnMenuDlgKeyOption::~ZarnMenuDlgKeyOption() {
  DbgMenuRemoveOwned(debugNode);
  KeyOptionValidInstance = 0;
}

bool ZarnMenuDlgKeyOption::InGame() const { return KeyOptionCallType == 1; }

// Turns a row of the current page into an index into the bindings. The result is -1 for a row past
// the page's last one, which includes the exit and defaults rows, so callers must test it before
// indexing.
tl_int32 ZarnMenuDlgKeyOption::SlotOfRow(tl_int32 row) const {
  const tl_int32 page = State(kKeyPageState);
  if (page < 0 || page >= kPages || row < 0 || row >= rowCount) return -1;
  return kPageFirstSlot[page] + row;
}

// Points the row labels at a page and counts its rows up to the first -1. An invalid page changes
// nothing, so the former table and count stay paired.
void ZarnMenuDlgKeyOption::TakePage(tl_int32 page) {
  if (page < 0 || page >= kPages) return;
  rowTable = KeyOptionPageTable[page];
  rowCount = 0;
  while (rowCount < 10 && rowTable[rowCount] != -1) ++rowCount;
}

void ZarnMenuDlgKeyOption::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      option::TearDown(this, InGame(), leftByTab != 0);
      break;
    case 1016:
      if (v == 1) {
        // Only a flag is raised here; UpdatePresentation watches the animation on later visible
        // passes. The fade is left alone when the page is opened in game.
        closingWait = 1;
        if (!InGame()) option::FadeLayer0(true);
      } else if (v == 0) {
        openingWait = 1;
        if (!InGame()) option::FadeLayer0(false);
      }
      break;
    case 1017:
      if (v == 1) {
        GenDlgCtrl& request = GenDlgCtrl::Get();
        request.SetMessage(30004000, 1, 2);
        request.RequestDialog(1);
        // Set together with the request, so that UpdateWaits knows which dialog's end it is
        // waiting for.
        noticeWait = 1;
      } else if (v == 0) {
        option::AskQuestion(16000, 1, 2, option::kKeepOwner);
        defaultsWait = 1;
      }
      break;
    case 2316:
      Sound(0);
      break;
    case 2515:
      SetState(kKeyPageState, v);
      // The new page is taken up later in Update, after input, so that the row count and the
      // cursor change together.
      pageChanged = 1;
      break;
    default:
      break;
  }
}

// Resets the page before the tab dialog is configured and before TakePage reads it. The mouse
// regions added at the end carry the keys OnInput tests: 1 for the tab strip, 2 for exit, 3 for
// defaults and 100 + r for row r.
void ZarnMenuDlgKeyOption::Setup() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  SetState(kKeyPageState, 0);
  if (EzMenu::EzMenuDialog* tabs = system ? system->FindDialog(u"Ins_tab_select") : nullptr) {
    tabs->SetProperty(3017, VaRerez::VaRerezValue(0));
    tabs->SetProperty(3018, VaRerez::VaRerezValue(kPages));
    tabs->SetProperty(5000, VaRerez::VaRerezValue(kKeyPageState));
    tabs->SetProperty(5004, VaRerez::VaRerezValue(VaRerez::VaRerezValue::VaRerezSharedString::Make(
                                GetMenuManLinks().GetMenuHeap(), GetName() ? GetName() : u"")));
  }
  TakePage(State(kKeyPageState));
  cursor = 0;
  if (const PcOptionData* game = option::GamePcOptions()) {
    // Just these three parts are taken from the game, and Commit writes the same three back. A
    // field added to one side must be added to the other.
    std::memcpy(working.bindings, game->bindings, sizeof working.bindings);
    std::memcpy(working.bindingTail, game->bindingTail, sizeof working.bindingTail);
    std::memcpy(working.reserved, game->reserved, sizeof working.reserved);
  }
  if (!InGame()) cursor = kExitRow;
  // Keeps the first Update from taking the starting position for a move and playing the cursor
  // sound.
  previousCursor = cursor;
  AddMenuDialogEntry(this, 0);
  EzMenu::EzMenuDialog* r13 = system ? system->FindDialog(kR13Dialog) : nullptr;
  option::AddRegion(this, r13, u"tab_mouse_layout", 1, true);
  option::AddRegion(this, this, u"cursor10_0", 2);
  option::AddRegion(this, this, u"cursor11_0", 3);
  option::AddRegion(this, this, u"category_right", option::kCategoryRightKey);
  option::AddRegion(this, this, u"category_left", option::kCategoryLeftKey);
  for (tl_int32 r = 0; r < 10; ++r) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"cursor%d_0", r);
    option::AddRegion(this, this, name, 100 + r);
  }
}

void ZarnMenuDlgKeyOption::Update(float dt) {
  // The state is sampled even while the dialog is hidden. OnInput compares the last two samples to
  // ignore a right click made just as the dialog becomes active.
  stateBefore = stateNow;
  stateNow = State(kKeyOptionState);
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  if (mode == 0) {
    HandleInput();
  } else {
    HandleCapture();
  }
  if (pageChanged) {
    pageChanged = 0;
    TakePage(State(kKeyPageState));
    // A shorter page pulls the cursor up to its last row: from row 7 of an eight-row page to a
    // five-row page gives row 4. The exit and defaults rows exist on each page and keep the
    // cursor.
    if (cursor != kExitRow && cursor != kDefaultsRow && cursor >= rowCount) cursor = rowCount - 1;
  }
  UpdateObjects();
  UpdateTexts();
  if (defaultsWait || noticeWait) UpdateWaits();
  if (openingWait || closingWait) UpdatePresentation();
  // One place plays the sound for moves made by input or by a page change. Hovering with the mouse
  // has already updated previousCursor, so it is not heard twice.
  if (cursor != previousCursor) {
    Sound(0);
    previousCursor = cursor;
  }
}

// Handles at most one action a pass, the earliest matching branch winning. The click flags are
// cleared first, so a click is used once even if another branch runs.
void ZarnMenuDlgKeyOption::HandleInput() {
  const bool right = categoryRightClicked != 0;
  const bool left = categoryLeftClicked != 0;
  categoryRightClicked = 0;
  categoryLeftClicked = 0;
  const bool onRow = cursor != kExitRow && cursor != kDefaultsRow;
  if (left || TestInputBit(158)) {
    if (option::SwitchTab(InGame(), false)) leftByTab = 1;
  } else if (right || TestInputBit(157)) {
    if (option::SwitchTab(InGame(), true)) leftByTab = 1;
  } else if (TestInputBit(142) || TestInputBit(134)) {
    // Going up from row 0 wraps to the exit row on input 142 but stops on 134. From the exit row
    // of a four-row page, the position above is not a row, so the cursor goes to row 3.
    tl_int32 c = cursor - 1;
    if (c < 0) c = TestInputBit(142) ? kExitRow : 0;
    if (c < rowCount) {
      cursor = c;
    } else {
      cursor = cursor == kExitRow ? rowCount - 1 : kExitRow;
    }
  } else if (TestInputBit(143) || TestInputBit(135)) {
    // Going down past the last row lands on the exit row, skipping the positions a short page
    // leaves empty: on a five-row page, row 4 leads to exit. From there 143 wraps to row 0, while
    // 135 stays.
    tl_int32 c = cursor + 1;
    if (c > kExitRow) c = TestInputBit(143) ? 0 : kExitRow;
    cursor = c < rowCount ? c : kExitRow;
  } else if (TestInputBit(144)) {
    // On a binding row, sideways input changes the page; on the bottom two entries it moves
    // between exit and defaults.
    if (onRow) MoveTab(false, true);
    else cursor = cursor == kExitRow ? kDefaultsRow : kExitRow;
  } else if (TestInputBit(145)) {
    if (onRow) MoveTab(true, true);
    else cursor = cursor == kExitRow ? kDefaultsRow : kExitRow;
  } else if (TestInputBit(136)) {
    if (onRow) MoveTab(true, false);
    else cursor = kDefaultsRow;
  } else if (TestInputBit(137)) {
    if (onRow) MoveTab(false, false);
    else cursor = kExitRow;
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Leave();
  } else if (TestInputBit(154)) {
    if (InGame() && State(kMenuStateStartPhase) != 0) ResetTransient();
  }
  // Reached when a page has no rows, where rowCount - 1 gives -1.
  if (cursor < 0) cursor = kExitRow;
}

// Writes to the page and row noted when the capture began, not to the current ones, since the page
// state can be changed from outside meanwhile.
void ZarnMenuDlgKeyOption::WriteCaptured(const KeyBinding& record) {
  const tl_int32 page = capturePage;
  if (page < 0 || page >= kPages || captureRow < 0 || captureRow >= 10) return;
  const tl_int32 slot = kPageFirstSlot[page] + captureRow;
  if (slot < 0 || slot >= PcOptionData::kBindings) return;
  KeyBinding& b = working.bindings[slot];
  b.virtualKey = record.virtualKey;
  // The top two modifier bits are the slot's own: only the six kept by the settings file
  // are captured.
  b.modifiers = static_cast<tl_uint8>((b.modifiers & ~kModifierMask) | (record.modifiers & kModifierMask));
}

// Shows the capture live: the record is written to the slot on passes with at most two keys held,
// so UpdateTexts draws it at once. When all keys are up the record is written a last time and the
// dialog returns to normal input.
void ZarnMenuDlgKeyOption::HandleCapture() {
  bool complete = false;
  const bool few = CaptureKeys(captureRecord, complete);
  if (few) WriteCaptured(captureRecord);
  if (complete) {
    WriteCaptured(captureRecord);
    mode = 0;
    keySeen = 0;
    captureRecord = KeyBinding{0, 0, 0};
  }
}

// Polls the keys for one pass and adds what is held to the record. The capture completes on
// release, not on press, so a combination can be built up key by key: left Ctrl, then A, gives
// modifiers 0x01 and key 65. Returns whether at most two keys are held, or false when input is
// disabled.
bool ZarnMenuDlgKeyOption::CaptureKeys(KeyBinding& record, bool& complete) {
  complete = false;
  KeyCaptureSource& source = GetKeyCaptureSource();
  if (!source.IsInputEnabled()) return false;
  for (tl_int32 i = 0; i < kCapturableKeys; ++i) keyTable[i].key = kCaptureKeys[i];
  for (KeyEntry& e : keyTable) {
    const bool down = source.IsKeyDown(e.key);
    // Bit 0 is this pass and bit 1 the one before. A press and release runs through 1, 3, 2 and 0;
    // only 3 counts as held and only 0 as free, so a key must be seen twice to be recorded.
    e.state = static_cast<tl_uint8>(((e.state & 1) << 1) | (down ? 1 : 0));
    if (down) keySeen = 1;
  }
  tl_int32 held = 0, free = 0;
  for (const KeyEntry& e : keyTable) {
    if ((e.state & 3) == 3) {
      ++held;
      switch (e.key) {
        // Modifiers are added up and remain in the record after their key is released; an ordinary
        // key replaces the one before it.
        case 160: record.modifiers |= 0x04; break;
        case 161: record.modifiers |= 0x08; break;
        case 162: record.modifiers |= 0x01; break;
        case 163: record.modifiers |= 0x02; break;
        case 164: record.modifiers |= 0x10; break;
        case 165: record.modifiers |= 0x20; break;
        default: record.virtualKey = e.key; break;
      }
    } else if ((e.state & 3) == 0) {
      ++free;
    }
  }
  // Until all listed keys are up, whatever was read is thrown away. Otherwise the key that chose
  // the row would be captured as its new binding. The slot shows as empty meanwhile, because the
  // cleared record is written to it.
  if (releaseWait > 0) {
    if (free == kCapturableKeys) releaseWait = 0;
    record.modifiers = static_cast<tl_uint8>(record.modifiers & ~kModifierMask);
    record.virtualKey = 0;
    keySeen = 0;
  }
  if (keySeen && free == kCapturableKeys) {
    if (record.virtualKey != 0 || (record.modifiers & kModifierMask) != 0) {
      complete = true;
    } else {
      // A press too short to be seen on two passes left the record empty, so the capture goes on
      // waiting.
      keySeen = 0;
    }
  }
  return held <= 2;
}

void ZarnMenuDlgKeyOption::Decide() {
  if (cursor == kExitRow) {
    tl_uint64 bits = 0;
    // True means the bindings may be kept. Otherwise nothing is committed and the notice is asked
    // for, leaving the edits in the working copy.
    if (working.CheckConflicts(bits)) {
      Commit();
      SetState(kKeyOptionState, 3);
      KeyOptionExitType = 0;
    } else {
      SetState(kKeyOptionState, 5);
    }
    Sound(100);
  } else if (cursor == kDefaultsRow) {
    SetState(kKeyOptionState, 4);
    Sound(100);
  } else if (cursor >= 0 && cursor < rowCount) {
    // Starting again would overwrite savedBinding with a half-captured one.
    if (mode == 1) return;
    capturePage = State(kKeyPageState);
    captureRow = cursor;
    mode = 1;
    // Works as a flag: it doesn't count down, and CaptureKeys drops it to 0 once all keys are
    // free.
    releaseWait = 3;
    keySeen = 0;
    const tl_int32 slot = SlotOfRow(cursor);
    // Saved before the first capture pass empties the slot, so that a right click can put it back.
    if (slot >= 0) savedBinding = working.bindings[slot];
    Sound(100);
  }
}

// Backing out keeps the changes: it commits like the exit row and is held back by the same
// conflict check.
void ZarnMenuDlgKeyOption::Leave() {
  tl_uint64 bits = 0;
  if (working.CheckConflicts(bits)) {
    Commit();
    SetState(kKeyOptionState, 3);
  } else {
    SetState(kKeyOptionState, 5);
  }
  Sound(200);
  KeyOptionExitType = 1;
}

// Copies the edited parts into the game's option block and then stores them to the settings. The
// block's other options are not touched.
void ZarnMenuDlgKeyOption::Commit() {
  PcOptionData* game = option::GamePcOptions();
  if (!game) return;
  std::memcpy(game->bindings, working.bindings, sizeof game->bindings);
  std::memcpy(game->bindingTail, working.bindingTail, sizeof game->bindingTail);
  std::memcpy(game->reserved, working.reserved, sizeof game->reserved);
  game->StoreToSettings();
}

// The page is not changed here; the tab dialog is asked to move. Bit 0 means next and bit 1 wrap,
// so 3 is next with wrapping and 0 is previous without.
void ZarnMenuDlgKeyOption::MoveTab(bool next, bool wrap) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* tabs = system ? system->FindDialog(u"Ins_tab_select") : nullptr;
  if (tabs) tabs->SetProperty(3019, VaRerez::VaRerezValue((next ? 1 : 0) + (wrap ? 2 : 0)));
}

void ZarnMenuDlgKeyOption::UpdateObjects() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_int32 page = State(kKeyPageState);
  if (EzMenu::EzMenuDialog* r13 = system ? system->FindDialog(kR13Dialog) : nullptr) {
    for (tl_int32 p = 0; p < kPages; ++p) {
      tl_wchar name[16];
      TLFormatW(name, 16, u"R13-0%d", p + 1);
      // The page's own picture shows only while the cursor is on the defaults row: page 2 shows
      // R13-03.
      option::ShowObject(r13, name, p == page && cursor == kDefaultsRow);
    }
    option::ShowObject(r13, u"R13-07", !InGame());
  }
  for (tl_int32 r = 0; r < 10; ++r) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"arrow%d_0", r);
    option::ShowObject(this, name, r == cursor && r < rowCount);
  }
  if (system) {
    tl_wchar cell[16];
    // The cursor frame takes its rectangle from another object: the whole row normally, the row's
    // button during a capture.
    if (mode == 0) {
      TLFormatW(cell, 16, u"cursor%d_0", cursor);
    } else {
      TLFormatW(cell, 16, u"button%d_0", cursor);
    }
    system->CopyDlgObjRect(GetName(), u"cursor", cell);
  }
}

// Builds the shown text from one modifier at most, then the key. Alt goes before Ctrl and Ctrl
// before Shift: modifiers 0x05 with key 65 give texts 40001004 and 40001017, the joiner 40001007,
// then 40001065. A key code without a branch adds nothing.
void ZarnMenuDlgKeyOption::FormatBinding(const KeyBinding& binding, TLString& out) {
  out.clear();
  struct Modifier {
    tl_uint8 bit;
    tl_int32 side, name;
  };
  static constexpr Modifier kOrder[6] = {{0x10, 40001004, 40001018}, {0x20, 40001005, 40001018},
                                         {0x01, 40001004, 40001017}, {0x02, 40001005, 40001017},
                                         {0x04, 40001004, 40001016}, {0x08, 40001005, 40001016}};
  for (const Modifier& m : kOrder) {
    if ((binding.modifiers & m.bit) == 0) continue;
    option::AppendPlatformText(out, m.side);
    option::AppendPlatformText(out, m.name);
    // The joiner is left out when a modifier stands alone.
    if (binding.virtualKey != 0) option::AppendPlatformText(out, 40001007);
    break;
  }
  const tl_int32 code = binding.virtualKey;
  if (code == 0) return;
  if ((code >= 65 && code <= 90) || (code >= 48 && code <= 57) || (code >= 37 && code <= 40)) {
    option::AppendPlatformText(out, 40001000 + code);
  } else if (code >= 96 && code <= 105) {
    // Number pad keys borrow the digit texts: 96 gives 40001048, the same as code 48, followed by
    // a suffix text that tells them apart.
    option::AppendPlatformText(out, 40000952 + code);
    option::AppendPlatformText(out, 40001006);
  } else if (code == 8 || code == 9 || code == 13 || code == 20 || code == 27 || (code >= 32 && code <= 36) ||
             code == 45 || code == 46) {
    option::AppendPlatformText(out, 40001000 + code);
  } else if (code == 16 || code == 160 || code == 161) {
    option::AppendPlatformText(out, 40001016);
  } else if (code == 17 || code == 162 || code == 163) {
    option::AppendPlatformText(out, 40001017);
  } else if (code == 18 || code == 164 || code == 165) {
    option::AppendPlatformText(out, 40001018);
  } else if (code == 108) {
    option::AppendPlatformText(out, 40001013);
    option::AppendPlatformText(out, 40001006);
  }
}

// Conflicts are checked again on each visible pass, so the marks follow a capture as it happens.
// Bit n of the marks stands for binding slot n, not for a row of the page.
void ZarnMenuDlgKeyOption::UpdateTexts() {
  const tl_int32 page = State(kKeyPageState);
  if (page >= 0 && page < kPages) option::SetTagToPlatformText(296, 30004200 + page);
  tl_uint64 marks = 0;
  working.CheckConflicts(marks);
  for (tl_int32 r = 0; r < 10; ++r) {
    const tl_int32 slot = SlotOfRow(r);
    if (!rowTable || r >= rowCount || slot < 0) {
      // Unused rows are blanked, or a longer page's texts would remain after switching to a
      // shorter one.
      option::SetTag(307 + r, u"");
      option::SetTag(297 + r, u"");
      continue;
    }
    option::SetTagToPlatformText(307 + r, rowTable[r]);
    TLString text;
    FormatBinding(working.bindings[slot], text);
    if ((marks >> slot) & 1) {
      TLString coloured;
      if (FormatColourTaggedText(kMenuColourCode66, text.c_str(), coloured)) text = coloured;
    }
    option::SetTag(297 + r, text.c_str());
  }
  tl_int32 id = mode == 1 ? 16040 : cursor == kExitRow ? 16003 : cursor == kDefaultsRow ? 16005 : 16030;
  // Each help text has its variant for use outside the game at the next id, such as 16030 and
  // 16031.
  if (!InGame()) ++id;
  SetKeyGuideAndLineHelpTags(id, id);
  if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) ClearKeyGuideTag();
}

void ZarnMenuDlgKeyOption::UpdateWaits() {
  if (!option::IsGeneralDialogOver()) return;
  if (defaultsWait) {
    if (option::GeneralAnswer() == 1) {
      // The defaults are loaded into a copy and only the bindings are taken from it, so the other
      // working fields keep their values. The game's block changes only on a later Commit.
      PcOptionData defaults = working;
      defaults.LoadDefaults();
      std::memcpy(working.bindings, defaults.bindings, sizeof working.bindings);
    }
    // Either answer makes the dialog active again.
    SetState(kKeyOptionState, 2);
    defaultsWait = 0;
  }
  if (noticeWait) {
    SetState(kKeyOptionState, 2);
    noticeWait = 0;
  }
}

void ZarnMenuDlgKeyOption::UpdatePresentation() {
  option::WaitPresentation(this, InGame(), openingWait, closingWait, kKeyOptionState, 2);
}

void ZarnMenuDlgKeyOption::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // During a capture the mouse does nothing but abandon it, so a click can't move the cursor or
  // start another capture.
  if (mode == 1) {
    if (event == kRightClick && key == 0) {
      // The capture abandoned: the slot's binding as it was.
      const tl_int32 slot = capturePage >= 0 && capturePage < kPages ? kPageFirstSlot[capturePage] + captureRow : -1;
      if (slot >= 0 && slot < PcOptionData::kBindings) working.bindings[slot] = savedBinding;
      mode = 0;
      keySeen = 0;
      captureRecord = KeyBinding{0, 0, 0};
    }
    return;
  }
  switch (event) {
    case kLeftClick:
      // Only noted here; HandleInput makes the switch on the next pass.
      if (InGame() && key == option::kCategoryRightKey) categoryRightClicked = 1;
      if (InGame() && key == option::kCategoryLeftKey) categoryLeftClicked = 1;
      if (key >= 100 && key - 100 < rowCount) {
        cursor = key - 100;
        Decide();
      } else if (key == 2 || key == 3) {
        cursor = key == 2 ? kExitRow : kDefaultsRow;
        Decide();
      }
      break;
    case kLeftRepeat:
      if (key == 1) {
        // The pointer's position against two limits picks the direction, and between them nothing
        // happens. Wrapping depends on repeatAtPress.
        if (info.relative[0] <= info.values[0]) MoveTab(false, info.repeatAtPress != 0);
        else if (info.relative[0] >= info.values[1]) MoveTab(true, info.repeatAtPress != 0);
      }
      break;
    case kRightClick:
      // The live state is tested as well as both samples, because it may have changed since the
      // last Update.
      if (key == 0 && stateNow == 2 && stateBefore == 2 && State(kKeyOptionState) == 2) Leave();
      break;
    case kEntered: {
      const tl_int32 before = cursor;
      if (key >= 100 && key - 100 < rowCount) cursor = key - 100;
      if (key == 2) cursor = kExitRow;
      if (key == 3) cursor = kDefaultsRow;
      if (cursor != before) {
        Sound(0);
        previousCursor = cursor;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace NS_ZARN
