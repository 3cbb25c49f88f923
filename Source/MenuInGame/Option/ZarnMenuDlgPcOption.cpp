/*
 * Lets the player choose resolution, refresh rate, full screen, antialiasing and camera blur, and
 * makes a changed display mode subject to a keep question with a countdown. The mode lists are
 * built at construction; set-up then fills a default, a previous and a current column of row
 * values. Input edits the current column alone, and WriteSelection copies it into the game data. A
 * refusal or a lapsed countdown copies the previous column back and writes again. The settings are
 * stored only at tear-down, so whatever the current column holds then is what lasts.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgPcOption.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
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

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgPcOption, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgPcOption::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgPcOption>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgPcOption::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;
using option::kPcOptionState;

// Null until a source is set; without one the mode lists stay empty and the current mode's text is
// left alone.
const ZarnDisplayModeTarget* (*g_modeSource)() = nullptr;
constexpr const tl_wchar* kR14Dialog = u"DIALOG_R14\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

// A mode that is not found gives 0, and so does an empty list, so callers must still check the
// index against the size before using it.
tl_int32 FindEntry(const std::vector<DisplayModeEntry>& list, tl_int32 w, tl_int32 h, tl_int32 format) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].width == w && list[i].height == h && list[i].format == format) return static_cast<tl_int32>(i);
  }
  return 0;
}

TLString PlatformText(tl_int32 id) {
  TLString out;
  option::AppendPlatformText(out, id);
  return out;
}

// Entries of format 7 are dropped as soon as one of format 6 exists. The rest are ordered by
// format, then by area: 1280 by 720 (921600) comes before 1920 by 1080 (2073600). Selections are
// positions in the sorted list, so this has to run before an index is looked up.
void SortAndFilter(std::vector<DisplayModeEntry>& list) {
  const bool has6 = std::any_of(list.begin(), list.end(), [](const DisplayModeEntry& e) { return e.format == 6; });
  if (has6) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const DisplayModeEntry& e) { return e.format == 7; }),
               list.end());
  }
  std::stable_sort(list.begin(), list.end(), [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
    if (a.format != b.format) return a.format < b.format;
    return static_cast<long long>(a.width) * a.height < static_cast<long long>(b.width) * b.height;
  });
}

}  // namespace

// The lists are built in the constructor, so a source set later changes only the current mode's
// text of a dialog that already exists.
void SetPcOptionModeSource(const ZarnDisplayModeTarget* (*source)()) { g_modeSource = source; }

// Used for the colour depth in the full-screen text, where format 6 reads as 32; a format outside
// 0..16 gives 0.
tl_int32 BitsPerPixelOfFormat(tl_int32 format) {
  if (format >= 0 && format <= 5) return 16;
  if (format >= 6 && format <= 13) return 32;
  if (format == 14 || format == 15) return 64;
  if (format == 16) return 128;
  return 0;
}

ZarnMenuDlgPcOption::ZarnMenuDlgPcOption() {
  // Both samples start equal, so the first Update does not see a state change that never happened.
  stateNow = stateBefore = State(kPcOptionState);
  PcOptionValidInstance = 1;
  BuildModeList();
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"PcOption");
  if (!debugNode) return;
  static const tl_wchar* const kLabels[5][3] = {
      {u"Resolution default:%d", u"Resolution prev:%d", u"Resolution cur:%d"},
      {u"Refresh default:%d", u"Refresh prev:%d", u"Refresh cur:%d"},
      {u"FullScreen default:%d", u"FullScreen prev:%d", u"FullScreen cur:%d"},
      {u"AA default:%d", u"AA prev:%d", u"AA cur:%d"},
      {u"Blur default:%d", u"Blur prev:%d", u"Blur cur:%d"}};
  for (tl_int32 r = 0; r < 5; ++r) {
    for (tl_int32 k = 0; k < 3; ++k) {
      // The debug items point straight into rows, so they must not outlive this dialog; the
      // destructor removes their node for that reason.
      DbgMenuAddOwned(debugNode, NewDbgMenuTweaker<tl_int32>(&rows[r][k], kLabels[r][k], 0, 255, 1, 0, 1.0f));
    }
  }
}

ZarnMenuDlgPcOption::~ZarnMenuDlgPcOption() {
  DbgMenuRemoveOwned(debugNode);
  PcOptionValidInstance = 0;
}

// Zero means in game here; the other call types take the paths that fade layer 0, start on the OK
// row and close without the keep question.
bool ZarnMenuDlgPcOption::InGame() const { return PcOptionCallType == 0; }

// Windowed modes are taken as they come, while full-screen modes are merged by size and format
// with their rates collected. 1920 by 1080 in format 6, reported at 59 and at 60, becomes one
// entry with the rates 59 and 60, which the refresh row then steps through.
void ZarnMenuDlgPcOption::BuildModeList() {
  windowedList.clear();
  fullScreenList.clear();
  const ZarnDisplayModeTarget* window = g_modeSource ? g_modeSource() : nullptr;
  if (!window) return;
  const ZarnDisplayMode* modes = window->GetDisplayModes(true);
  for (tl_int32 i = 0, n = modes ? window->GetDisplayModeCount(true) : 0; i < n; ++i) {
    DisplayModeEntry e;
    e.width = modes[i].width;
    e.height = modes[i].height;
    e.format = modes[i].format;
    // A single nominal rate keeps the entry's list filled; the refresh row does not step while
    // windowed.
    e.rates.push_back(60);
    windowedList.push_back(e);
  }
  modes = window->GetDisplayModes(false);
  for (tl_int32 i = 0, n = modes ? window->GetDisplayModeCount(false) : 0; i < n; ++i) {
    const ZarnDisplayMode& m = modes[i];
    if (m.refreshRate != 59 && m.refreshRate != 60) continue;
    if (m.format != 0 && m.format != 6 && m.format != 7 && m.format != 14) continue;
    auto same = std::find_if(fullScreenList.begin(), fullScreenList.end(), [&](const DisplayModeEntry& e) {
      return e.width == m.width && e.height == m.height && e.format == m.format;
    });
    if (same != fullScreenList.end()) {
      same->rates.push_back(m.refreshRate);
    } else {
      DisplayModeEntry e;
      e.width = m.width;
      e.height = m.height;
      e.format = m.format;
      e.rates.push_back(m.refreshRate);
      fullScreenList.push_back(e);
    }
  }
  SortAndFilter(windowedList);
  SortAndFilter(fullScreenList);
}

// Translates stored options into list indices and row values for one column. Sizes and rates that
// the lists lack fall back to index 0, so a stored mode the display no longer offers shows the
// first entry instead.
void ZarnMenuDlgPcOption::Read(const PcOptionData& options, tl_int32 which) {
  windowedRes[which] = FindEntry(windowedList, options.windowedWidth, options.windowedHeight, 7);
  fullScreenRes[which] =
      FindEntry(fullScreenList, options.fullScreenWidth, options.fullScreenHeight, options.fullScreenFormat);
  tl_int32 refresh = 0;
  if (fullScreenRes[which] < static_cast<tl_int32>(fullScreenList.size())) {
    const std::vector<tl_int32>& rates = fullScreenList[fullScreenRes[which]].rates;
    for (std::size_t i = 0; i < rates.size(); ++i) {
      if (rates[i] == options.fullScreenRefreshRate) {
        refresh = static_cast<tl_int32>(i);
        break;
      }
    }
  }
  rows[kRefresh][which] = refresh;
  rows[kFullScreen][which] = options.windowed == 0 ? 1 : 0;
  rows[kAntialiasing][which] = options.antialiasing;
  rows[kBlur][which] = options.cameraBlur;
  // The resolution row repeats the index of whichever mode is active; the index of the other mode
  // is kept beside it, so toggling full screen loses neither choice.
  rows[kResolution][which] = rows[kFullScreen][which] ? fullScreenRes[which] : windowedRes[which];
}

void ZarnMenuDlgPcOption::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
      // The selection has to reach the game data before StoreToSettings, which would otherwise
      // save the values from before the last edits.
      WriteSelection();
      if (PcOptionData* game = option::GamePcOptions()) game->StoreToSettings();
      // Closing in game takes the start phase back from 2 to 1, but not when a tab switch closed
      // the dialog, which leaves the phase as it is.
      if (InGame() && !leftByTab && State(kMenuStateStartPhase) == 2) SetState(kMenuStateStartPhase, 1);
      break;
    case 1016:
      if (v == 1) {
        closingWait = 1;
        if (!InGame()) option::FadeLayer0(true);
      } else if (v == 0) {
        openingWait = 1;
        if (!InGame()) option::FadeLayer0(false);
      }
      break;
    case 1017:
      if (v == 1) {
        // The question, the state and the wait flag go together: UpdateWaits reads the answer only
        // while the flag is set, and the flag tells it which question was answered.
        option::AskQuestion(16000, 1, 2, option::kKeepOwner);
        SetState(kPcOptionState, 4);
        defaultsWait = 1;
      } else if (v == 0) {
        // The countdown is already running by now, since Decide or Cancel starts it when it moves
        // the state to 6.
        option::AskQuestion(30003000, 1, 2, option::kKeepOwner);
        SetState(kPcOptionState, 6);
        keepWait = 1;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgPcOption::Setup() {
  if (const PcOptionData* game = option::GamePcOptions()) {
    // The defaults are loaded into a copy, so the game's options stay untouched until the player
    // accepts them.
    PcOptionData scratch = *game;
    scratch.LoadDefaults();
    Read(scratch, kDefault);
    Read(*game, kPrevious);
  }
  // The current column starts equal to the previous one, so Changed answers false until something
  // is edited.
  for (tl_int32 r = 0; r < 5; ++r) rows[r][kCurrent] = rows[r][kPrevious];
  windowedRes[kCurrent] = windowedRes[kPrevious];
  fullScreenRes[kCurrent] = fullScreenRes[kPrevious];
  if (!InGame()) cursor = kOkRow;
  // Keeping the two equal stops the first Update from playing the cursor sound for the starting
  // position.
  previousCursor = cursor;
  AddMenuDialogEntry(this, option::kDialogKey);
  // OnInput decodes these keys by range: 0..6 are the rows, 7..11 the buttons of rows 0..4, and
  // 12..16 their arrows. A new region must stay out of these ranges.
  for (tl_int32 i = 0; i <= 6; ++i) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"cursor%d_0", i);
    option::AddRegion(this, this, name, i);
  }
  for (tl_int32 i = 0; i <= 4; ++i) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"button%d_0", i);
    option::AddRegion(this, this, name, 7 + i);
  }
  option::AddRegion(this, this, u"category_right", option::kCategoryRightKey);
  option::AddRegion(this, this, u"category_left", option::kCategoryLeftKey);
  for (tl_int32 i = 0; i <= 4; ++i) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"arrow%d_0", i);
    option::AddRegion(this, this, name, 12 + i, true);
  }
}

tl_int32 ZarnMenuDlgPcOption::CurrentIndex() const {
  return rows[kFullScreen][kCurrent] ? fullScreenRes[kCurrent] : windowedRes[kCurrent];
}

const std::vector<DisplayModeEntry>& ZarnMenuDlgPcOption::CurrentList() const {
  return rows[kFullScreen][kCurrent] ? fullScreenList : windowedList;
}

// Compares the active mode's index with the previous index of that same mode, and the mode itself.
// A new refresh rate, antialiasing or blur does not count, so these alone do not bring up the keep
// question.
bool ZarnMenuDlgPcOption::Changed() const {
  const tl_int32 previous = rows[kFullScreen][kCurrent] ? fullScreenRes[kPrevious] : windowedRes[kPrevious];
  return CurrentIndex() != previous || rows[kFullScreen][kCurrent] != rows[kFullScreen][kPrevious];
}

// Restores the whole column, antialiasing and blur included, but only in this dialog; callers
// follow it with WriteSelection to bring the game data back too.
void ZarnMenuDlgPcOption::RevertAll() {
  for (tl_int32 r = 0; r < 5; ++r) rows[r][kCurrent] = rows[r][kPrevious];
  windowedRes[kCurrent] = windowedRes[kPrevious];
  fullScreenRes[kCurrent] = fullScreenRes[kPrevious];
}

// Writes the windowed and the full-screen choice whichever is active, so the unused one is
// remembered as well. An index outside its list, as with an empty list, leaves the stored size
// alone.
void ZarnMenuDlgPcOption::WriteSelection() {
  PcOptionData* game = option::GamePcOptions();
  if (!game) return;
  game->windowed = rows[kFullScreen][kCurrent] ? 0 : 1;
  const tl_int32 w = windowedRes[kCurrent];
  if (w >= 0 && w < static_cast<tl_int32>(windowedList.size())) {
    game->windowedWidth = windowedList[w].width;
    game->windowedHeight = windowedList[w].height;
  }
  const tl_int32 f = fullScreenRes[kCurrent];
  if (f >= 0 && f < static_cast<tl_int32>(fullScreenList.size())) {
    const DisplayModeEntry& e = fullScreenList[f];
    game->fullScreenWidth = e.width;
    game->fullScreenHeight = e.height;
    game->fullScreenFormat = e.format;
    const tl_int32 r = rows[kRefresh][kCurrent];
    if (r >= 0 && r < static_cast<tl_int32>(e.rates.size())) game->fullScreenRefreshRate = e.rates[r];
  }
  game->cameraBlur = static_cast<tl_uint8>(rows[kBlur][kCurrent] ? 1 : 0);
  game->antialiasing = static_cast<tl_uint8>(rows[kAntialiasing][kCurrent] ? 1 : 0);
}

void ZarnMenuDlgPcOption::Update(float dt) {
  // Sampled before the visibility test, so the history keeps up while the dialog is hidden.
  // OnInput needs both samples to tell a settled state from one just entered.
  stateBefore = stateNow;
  stateNow = State(kPcOptionState);
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  // Answers are taken before the countdown below runs, so an answer arriving in the countdown's
  // last frame wins over the revert.
  if (defaultsWait || keepWait) UpdateWaits();
  if (openingWait || closingWait) UpdatePresentation();
  if (State(kMenuStateInputHeld) == 0) HandleInput();
  UpdateObjects();
  UpdateTexts();
  UpdateCountdown(dt);
  // Pointer moves change the cursor in OnInput and key moves in HandleInput; comparing here gives
  // both one sound per frame at most.
  if (cursor != previousCursor) {
    Sound(0);
    previousCursor = cursor;
  }
  const MenuMan* menu = Menu();
  if (InGame() && menu && menu->IsBlockingDialogOpen() && State(kMenuStateForceClose) != 0) {
    if (State(kPcOptionState) != 0) SetState(kPcOptionState, 0);
    // Clearing the request makes one forced close act once.
    SetState(kMenuStateForceClose, 0);
  }
}

void ZarnMenuDlgPcOption::HandleInput() {
  // The click flags are taken and cleared before the chain, so a tab click that loses to another
  // input is dropped instead of acting in a later frame.
  const bool right = categoryRightClicked != 0;
  const bool left = categoryLeftClicked != 0;
  categoryRightClicked = 0;
  categoryLeftClicked = 0;
  if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(154)) {
    // Read and ignored.
  } else if (TestInputBit(142)) {
    // The OK and defaults rows act as a side-by-side pair, so up from either leads to the blur
    // row. Inputs 142 and 143 wrap round, while 134 and 135 stop at the ends: up from row 0 goes
    // to the OK row with 142 and stays at 0 with 134.
    cursor = cursor == kDefaultsRow ? kBlur : cursor - 1 < 0 ? kOkRow : cursor - 1;
  } else if (TestInputBit(134)) {
    cursor = cursor == kDefaultsRow ? kBlur : std::max(cursor - 1, 0);
  } else if (TestInputBit(143)) {
    cursor = cursor == kDefaultsRow ? 0 : cursor + 1 > kOkRow ? 0 : cursor + 1;
  } else if (TestInputBit(135)) {
    cursor = cursor == kDefaultsRow ? 0 : std::min(cursor + 1, static_cast<tl_int32>(kOkRow));
  } else if (TestInputBit(145)) {
    ChangeValue(true, true);
  } else if (TestInputBit(136)) {
    ChangeValue(true, false);
  } else if (TestInputBit(144)) {
    ChangeValue(false, true);
  } else if (TestInputBit(137)) {
    ChangeValue(false, false);
  } else if (left || TestInputBit(158)) {
    // The flag is set only when the switch was accepted; tear-down reads it to leave the start
    // phase alone.
    if (option::SwitchTab(InGame(), false)) leftByTab = 1;
  } else if (right || TestInputBit(157)) {
    if (option::SwitchTab(InGame(), true)) leftByTab = 1;
  }
}

void ZarnMenuDlgPcOption::ChangeValue(bool right, bool wrap) {
  // Answers whether the index really moved, which decides the sound. With three entries, right
  // from index 2 gives 0 when wrapping, else stays at 2 and answers false; a single entry never
  // moves.
  auto step = [&](tl_int32& index, tl_int32 count) {
    if (count <= 0) return false;
    tl_int32 to = index + (right ? 1 : -1);
    if (to >= count) to = wrap ? 0 : count - 1;
    if (to < 0) to = wrap ? count - 1 : 0;
    if (to == index) return false;
    index = to;
    return true;
  };
  bool changed = false;
  switch (cursor) {
    case kResolution: {
      // A reference to the active mode's own index, so the step lands there and the resolution row
      // is then brought in line.
      tl_int32& index = rows[kFullScreen][kCurrent] ? fullScreenRes[kCurrent] : windowedRes[kCurrent];
      changed = step(index, static_cast<tl_int32>(CurrentList().size()));
      rows[kResolution][kCurrent] = index;
      break;
    }
    case kRefresh: {
      const tl_int32 f = fullScreenRes[kCurrent];
      if (rows[kFullScreen][kCurrent] && f >= 0 && f < static_cast<tl_int32>(fullScreenList.size())) {
        changed = step(rows[kRefresh][kCurrent], static_cast<tl_int32>(fullScreenList[f].rates.size()));
      }
      break;
    }
    case kFullScreen:
    case kAntialiasing:
    case kBlur:
      // Two-valued rows flip whatever the direction or wrap, so they always count as changed.
      rows[cursor][kCurrent] = rows[cursor][kCurrent] ? 0 : 1;
      changed = true;
      break;
    case kOkRow:
      // Right moves on to the defaults row in either case, left only with wrap. Returning skips
      // the sound below, since Update plays one for the moved cursor.
      if (right) cursor = kDefaultsRow;
      else if (wrap) cursor = kDefaultsRow;
      return;
    case kDefaultsRow:
      if (!right) cursor = kOkRow;
      else if (wrap) cursor = kOkRow;
      return;
    default:
      return;
  }
  if (changed) Sound(0);
}

void ZarnMenuDlgPcOption::Decide() {
  if (cursor == kOkRow) {
    if (!Changed()) {
      SetState(kPcOptionState, 5);
      PcOptionResult = 1;
    } else {
      // The new mode goes into the game data before the player has confirmed it; refusing or
      // letting the countdown run out writes the previous values over it.
      WriteSelection();
      countdown = kKeepSeconds;
      SetState(kPcOptionState, 6);
    }
    Sound(100);
  } else if (cursor == kDefaultsRow) {
    SetState(kPcOptionState, 4);
    Sound(100);
  }
}

// In game a changed display mode cannot be left without the keep question, just as with OK.
// Outside the game the dialog closes at once with result 0.
void ZarnMenuDlgPcOption::Cancel() {
  tl_int32 result = 0;
  if (InGame()) {
    if (Changed()) {
      WriteSelection();
      countdown = kKeepSeconds;
      SetState(kPcOptionState, 6);
      Sound(200);
      return;
    }
    result = 1;
  }
  SetState(kPcOptionState, 5);
  PcOptionResult = result;
  Sound(200);
}

void ZarnMenuDlgPcOption::UpdateWaits() {
  if (!option::IsGeneralDialogOver()) return;
  const tl_int32 answer = option::GeneralAnswer();
  if (keepWait) {
    if (answer == 1) {
      // Any answer other than 1 counts as a refusal and returns to the active state with the
      // previous values.
      SetState(kPcOptionState, 5);
    } else {
      RevertAll();
      WriteSelection();
      SetState(kPcOptionState, 2);
    }
    keepWait = 0;
    // Stopping the countdown matters most after an acceptance: left running, it would revert the
    // mode just kept.
    countdown = 0.0f;
  } else if (defaultsWait) {
    if (answer == 1) {
      // Only the current column takes the defaults. The previous one stays, so Changed still
      // notices a different display mode and deciding OK asks whether to keep it.
      for (tl_int32 r = 0; r < 5; ++r) rows[r][kCurrent] = rows[r][kDefault];
      windowedRes[kCurrent] = windowedRes[kDefault];
      fullScreenRes[kCurrent] = fullScreenRes[kDefault];
    }
    SetState(kPcOptionState, 2);
    defaultsWait = 0;
  }
}

void ZarnMenuDlgPcOption::UpdatePresentation() {
  option::WaitPresentation(this, InGame(), openingWait, closingWait, kPcOptionState, 2);
}

void ZarnMenuDlgPcOption::UpdateCountdown(float dt) {
  // Zero or less means that no countdown is running. With 0.01 left and a frame of 0.016 the
  // revert happens in this frame, and the value is set to exactly 0 so that it happens once.
  if (countdown <= 0.0f) return;
  countdown -= dt;
  if (countdown > 0.0f) return;
  countdown = 0.0f;
  RevertAll();
  WriteSelection();
  const MenuMan* menu = Menu();
  // The selection is reverted in any case; the question is closed and the state made active again
  // only while a menu or dialog is open.
  if (menu && menu->IsMenuOrDialogOpen()) {
    SetState(kMenuStateGeneralDialog, 0);
    SetState(kPcOptionState, 2);
    // The question went with the revert: its wait with it.
    keepWait = 0;
  }
}

void ZarnMenuDlgPcOption::UpdateObjects() {
  for (tl_int32 i = 0; i <= 4; ++i) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"arrow%d_0", i);
    option::ShowObject(this, name, i == cursor);
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) {
    tl_wchar cell[16];
    TLFormatW(cell, 16, u"cursor%d_0", cursor);
    // Moves the highlight by giving it the rectangle of the cursor's row: row 3 takes that of
    // "cursor3_0".
    system->CopyDlgObjRect(GetName(), u"cursor", cell);
  }
  // Shown while windowed, when the refresh row cannot be stepped.
  option::ShowObject(this, u"blackout1_0", rows[kFullScreen][kCurrent] == 0);
  // This other dialog may be absent, and then its two objects are simply left alone.
  if (EzMenu::EzMenuDialog* r14 = system ? system->FindDialog(kR14Dialog) : nullptr) {
    option::ShowObject(r14, u"R14-01", cursor == kDefaultsRow);
    option::ShowObject(r14, u"R14-02", !InGame());
  }
}

void ZarnMenuDlgPcOption::UpdateTexts() {
  if (cursor <= kBlur) {
    if (InGame()) SetKeyGuideAndLineHelpTags(16000, 16020);
    else SetKeyGuideAndLineHelpTags(16001, 16021);
  } else if (cursor == kOkRow) {
    const tl_int32 id = InGame() ? 16003 : 16004;
    SetKeyGuideAndLineHelpTags(id, id);
  } else {
    SetKeyGuideAndLineHelpTags(16005, 16005);
  }
  const TLString joiner = PlatformText(30003203);
  tl_wchar text[96];
  const ZarnDisplayModeTarget* window = g_modeSource ? g_modeSource() : nullptr;
  // The mode in use goes to tag 289 and the selected one to tag 290, so the two differ while a
  // choice is pending.
  if (const ZarnDisplayMode* current = window ? window->GetCurrentDisplayMode() : nullptr) {
    TLFormatW(text, 96, u"%d%s%d", current->width, joiner.c_str(), current->height);
    option::SetTag(289, text);
  }
  const std::vector<DisplayModeEntry>& list = CurrentList();
  const tl_int32 index = CurrentIndex();
  if (index >= 0 && index < static_cast<tl_int32>(list.size())) {
    const DisplayModeEntry& e = list[index];
    if (rows[kFullScreen][kCurrent]) {
      const TLString unit = PlatformText(30003204);
      TLFormatW(text, 96, u"%d%s%d %d%s", e.width, joiner.c_str(), e.height, BitsPerPixelOfFormat(e.format), unit.c_str());
    } else {
      TLFormatW(text, 96, u"%d%s%d", e.width, joiner.c_str(), e.height);
    }
    option::SetTag(290, text);
    const tl_int32 f = fullScreenRes[kCurrent];
    if (f >= 0 && f < static_cast<tl_int32>(fullScreenList.size()) && !fullScreenList[f].rates.empty()) {
      const std::vector<tl_int32>& rates = fullScreenList[f].rates;
      tl_int32& r = rows[kRefresh][kCurrent];
      // A new resolution may offer fewer rates than the old one. Index 1 of two rates falls back
      // to 0 when the new entry has a single rate, and the row itself is corrected, not just the
      // text.
      if (r < 0 || r >= static_cast<tl_int32>(rates.size())) r = 0;
      const TLString hz = PlatformText(30003202);
      TLFormatW(text, 96, u"%d%s", rates[r], hz.c_str());
      option::SetTag(291, text);
    }
  }
  option::SetTagToPlatformText(292, rows[kFullScreen][kCurrent] ? 30003200 : 30003201);
  option::SetTagToPlatformText(293, rows[kAntialiasing][kCurrent] ? 30003200 : 30003201);
  option::SetTagToPlatformText(294, rows[kBlur][kCurrent] ? 30003200 : 30003201);
  // The fraction is cut off, so 9.7 seconds show as 9 and the last second shows as 0.
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagValue(295, static_cast<tl_int32>(countdown));
}

void ZarnMenuDlgPcOption::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  switch (event) {
    case kLeftClick:
      // Tab clicks are only noted here; HandleInput acts on them, so they wait while input is
      // held.
      if (InGame() && key == option::kCategoryRightKey) categoryRightClicked = 1;
      if (InGame() && key == option::kCategoryLeftKey) categoryLeftClicked = 1;
      if (key == kOkRow || key == kDefaultsRow) {
        cursor = key;
        Decide();
      }
      break;
    case kLeftRepeat:
      if (key >= 12 && key <= 16) {
        // Left of the first bound steps down, right of the second steps up, and between them
        // nothing happens: with bounds 40 and 60, 30 steps down and 50 is ignored. Only the press
        // itself may wrap; holding stops at the end of the list. The step goes to the cursor's
        // row, not to the row of the key.
        const bool first = info.repeatAtPress != 0;
        if (info.relative[0] <= info.values[0]) ChangeValue(false, first);
        else if (info.relative[0] >= info.values[1]) ChangeValue(true, first);
      }
      break;
    case kRightClick:
      // The state must have been 2 in both samples and still be 2 now, so a click in the frame a
      // question closes does not also cancel the dialog.
      if (key == option::kDialogKey && State(kMenuStateInputHeld) == 0 && !defaultsWait && !keepWait &&
          stateNow == 2 && stateBefore == 2 && State(kPcOptionState) == 2) {
        Cancel();
      }
      break;
    case kEntered:
      if (key >= 0 && key <= 6) cursor = key;
      // Entering a button selects its row: key 9 gives row 2.
      if (key >= 7 && key <= 11) cursor = key - 7;
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
