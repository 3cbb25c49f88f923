/*
 * Edits three volumes in a five-row list whose last two rows are OK and restore defaults. Set-up
 * copies the volumes from the option block into a working set and a starting set; input changes
 * only the working set, and the frame update copies that set into the block and shows the block's
 * values on the bars. Leaving and both questions are signalled through menu states, and an answer
 * arrives as a property that picks the starting set, the defaults or the edited values.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgSoundOption.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Option/OptionDialogs.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoundOption, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgSoundOption::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoundOption>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoundOption::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;
using option::kSoundOptionState;

// The order must match list rows 0..2: one index serves the row, its bar and its slot in the
// current, initial and default volumes.
constexpr tl_int32 kVolumeBytes[3] = {OptionData::kMusicVolume, OptionData::kSeVolume, OptionData::kVoiceVolume};

}  // namespace

ZarnMenuDlgSoundOption::ZarnMenuDlgSoundOption() {
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"\u97F3\u30AA\u30D7\u30B7\u30E7\u30F3|ZarnMenuDlgSoundOption");
  if (debugNode) {
    DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&m_cursorRow, u"Current Column Idx:%d", 0, 4, 1, 0, 1.0f));
  }
}

ZarnMenuDlgSoundOption::~ZarnMenuDlgSoundOption() { DbgMenuRemoveOwned(debugNode); }

bool ZarnMenuDlgSoundOption::InGame() const { return SoundOptionCallType == 1; }

void ZarnMenuDlgSoundOption::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1001:
      if (v == 0) {
        // State 66 is left as it is here; the restored volumes reach the option block at the next
        // update that runs.
        for (tl_int32 i = 0; i < 3; ++i) current[i] = initial[i];
      } else if (v % 10 == 0) {
        // Zero is taken by the branch above, so this is for the other multiples of ten: 20 and -10
        // restore the defaults, while 7 falls through and keeps the edits.
        for (tl_int32 i = 0; i < 3; ++i) current[i] = defaults[i];
        SetState(kSoundOptionState, 2);
      } else {
        SetState(kSoundOptionState, 2);
      }
      break;
    case 1004: {
      SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(5));
      SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
      SetProperty(kItemCountProperty, VaRerez::VaRerezValue(5));
      EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
      if (system) AttachCursorDialog(u"cursor", system, this);
      m_cursorRow = 0;
      const bool barClass = TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgObjOptionBar") != nullptr;
      for (tl_int32 i = 0; i < 3 && system && barClass; ++i) {
        tl_wchar bar[16];
        TLFormatW(bar, 16, u"bar%d_0", i);
        if (FindDlgObj(bar)) system->SetDlgObjClass(GetName(), bar, u"ZarnMenuDlgObjOptionBar");
      }
      if (const OptionData* options = option::GameOptions()) {
        for (tl_int32 i = 0; i < 3; ++i) current[i] = options->bytes[kVolumeBytes[i]];
      }
      // Taken after the block has been read, since Cancel compares against these values to tell
      // whether anything changed.
      for (tl_int32 i = 0; i < 3; ++i) initial[i] = current[i];
      setUp = 1;
      break;
    }
    case 1005:
      if (InGame() && State(kMenuStateStartPhase) == 2) SetState(kMenuStateStartPhase, 1);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgSoundOption::Update(float dt) {
  if (!IsVisible() || State(kSoundOptionState) == 0) return;
  // Runs before the copy below, so a volume changed during it reaches the block and the bars in
  // the same frame.
  ZarnMenuDlgListbox::Update(dt);
  OptionData* options = option::GameOptions();
  if (options && setUp) {
    for (tl_int32 i = 0; i < 3; ++i) options->bytes[kVolumeBytes[i]] = static_cast<tl_uint8>(current[i]);
  }
  PlaceCursor();
  for (tl_int32 i = 0; i < 3 && options; ++i) {
    tl_wchar bar[16];
    TLFormatW(bar, 16, u"bar%d_0", i);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(bar)) o->SetProperty(7102, VaRerez::VaRerezValue(static_cast<tl_int32>(options->bytes[kVolumeBytes[i]])));
  }
  option::ShowObject(option::OwnerDialog(this), u"R12-01", GetSelectedRow() == kDefaultsRow);
}

void ZarnMenuDlgSoundOption::OnInput() {
  const tl_int32 row = GetSelectedRow();
  // The chain handles one action per call, the earliest match winning. With both tab bits set, 158
  // decides the direction.
  if (TestInputBit(158) || TestInputBit(157)) {
    // No in-game condition, no sound and no flag here.
    const tl_int32 code = option::TabRequestCode(State(kMenuStateSelectedTab), !TestInputBit(158));
    if (code >= 0) SwitchStartMenuTab(code);
  } else if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(136)) {
    // The cursor row is relative to the scroll position: with the list scrolled by 0, OK at 3
    // becomes 4. It is set directly, without going through MoveCursor.
    if (row == kOkRow) m_cursorRow = kDefaultsRow - m_scrollTop;
    else if (row >= 0 && row < 3) ChangeVolume(1, row);
  } else if (TestInputBit(137)) {
    if (row == kDefaultsRow) m_cursorRow = kOkRow - m_scrollTop;
    else if (row >= 0 && row < 3) ChangeVolume(-1, row);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(154)) {
    if (InGame() && State(kMenuStateStartPhase) != 0) ResetTransient();
  }
}

void ZarnMenuDlgSoundOption::OnCursorMoved(bool, bool changed) {
  if (changed) Sound(0);
}

void ZarnMenuDlgSoundOption::ChangeVolume(tl_int32 step, tl_int32 row) {
  if (row < 0 || row > 2) return;
  const tl_int32 v = current[row] + step;
  // Stops at the ends without wrapping: 10 + 1 gives 10, and 0 - 1 gives 0.
  current[row] = v < 0 ? 0 : v > 10 ? 10 : v;
}

// On a volume row this does nothing, so state 66 stays as it was.
void ZarnMenuDlgSoundOption::Decide() {
  const tl_int32 row = GetSelectedRow();
  if (row == kOkRow) {
    if (OptionData* options = option::GameOptions()) {
      for (tl_int32 i = 0; i < 3; ++i) options->bytes[kVolumeBytes[i]] = static_cast<tl_uint8>(current[i]);
    }
    SetState(kSoundOptionState, 5);
  } else if (row == kDefaultsRow) {
    GenDlgCtrl::Get().SetMessage(16000, 1, 2);
    SetState(84, 1);
    GenDlgCtrl::Get().RequestDialog(2);
    SetState(kSoundOptionState, 4);
  }
}

void ZarnMenuDlgSoundOption::Cancel() {
  // Compares values, not key presses: 7 raised to 8 and lowered again counts as unchanged and
  // leaves without a question. After a real change the block already holds the edited volumes, so
  // discarding depends on the answer 0 putting the starting ones back.
  if (current[0] == initial[0] && current[1] == initial[1] && current[2] == initial[2]) {
    SetState(kSoundOptionState, 5);
    return;
  }
  GenDlgCtrl::Get().SetMessage(16001, 1, 2);
  SetState(84, 1);
  GenDlgCtrl::Get().RequestDialog(2);
  SetState(kSoundOptionState, 3);
}

}  // namespace NS_ZARN
