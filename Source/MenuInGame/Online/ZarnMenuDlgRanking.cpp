/*
 * Runs the leaderboard screen as two cooperating dialogs, a frame and a scrolling list, steered by
 * menu state 47 and one shared set of globals. An open function sets the state to 1 and picks the
 * board. The list then reads its rows anew on each update, writes them to message tags and
 * remembers the entry under the cursor; choosing it copies that entry to the globals and sets
 * state 7. Properties 1016 and 1017 tell the frame to play scenes or start waits, and it polls the
 * online layer and reports the outcome as the next state.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgRanking.h"

#include <cstring>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgRanking, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgRankingList, ZarnMenuDlgListbox);

#define GW_RUNTIME_CLASS_OF(X)                                                                           \
  ::TLRF::TLRuntimeClass* X::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<X>(); } \
  ::TLRF::TLRuntimeClass* X::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
GW_RUNTIME_CLASS_OF(ZarnMenuDlgRanking)
GW_RUNTIME_CLASS_OF(ZarnMenuDlgRankingList)
#undef GW_RUNTIME_CLASS_OF

const tl_wchar* const ZarnMenuDlgRanking::kListDialog = u"DIALOG_ランキングリストダイアログ";

namespace {

using namespace ingame;
using namespace onlinemenu;

// The rank, name and score tags are blocks of ten, one tag for each visible row: 330..339,
// 340..349 and 350..359. A list of more than ten rows would run from one block into the next.
constexpr tl_int32 kRankingRankTag = 330;
constexpr tl_int32 kRankingNameTag = 340;
constexpr tl_int32 kRankingScoreTag = 350;
constexpr tl_int32 kRankingCategoryTag = 360;
constexpr tl_int32 kRankingTitleTag = 464;
constexpr tl_int32 kRankingKeyGuideTag = 398;
constexpr tl_int32 kRankingNoPlayerText = 145002;
constexpr tl_int32 kRankingLoadingText = 145003;

// Outlives both dialogs, so the coliseum type and level last used are still set when the screen is
// opened again.
RankingGlobals g_ranking;

// Either sign counts as up. The waits in UpdateDialogWaits go on only when both the state and the
// owner are clear.
bool GeneralDialogUp() { return State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen(); }

MsgText MenuOtherText(tl_int32 id) {
  const MsgMan* msg = MsgMan::GetInstance();
  return msg ? msg->GetMenuOther(id) : MsgText();
}

// 16 characters hold any 32-bit value: "-2147483648" takes 11 and the terminator one more.
void SetTagNumber(MsgTagManImp* tags, tl_int32 slot, tl_int32 value) {
  tl_wchar text[16];
  TLFormatW(text, 16, u"%d", value);
  tags->SetTagText(slot, text);
}

// The message goes into the shared request object before the dialog is requested, so the request
// finds its own text there and not that of an earlier one.
void AskGeneralDialog(tl_int32 text, tl_int32 type) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(text, 1, 2);
  request.RequestDialog(type);
  SetState(137, 1);
}

}  // namespace

RankingGlobals& GetRankingGlobals() { return g_ranking; }

// Leaves the coliseum type and level untouched. They are still passed along with the row requests
// of this board.
void OpenRevengeRanking() {
  SetState(ZarnMenuDlgRanking::kState, 1);
  g_ranking.boardKind = 0;
}
void OpenZuvazeRanking() {
  SetState(ZarnMenuDlgRanking::kState, 1);
  g_ranking.boardKind = 1;
}
// Type is expected in 0..2 and level in 0..4; outside these UpdateDetail finds no title for the
// board.
void OpenColiseumRanking(tl_int32 type, tl_int32 level) {
  SetState(ZarnMenuDlgRanking::kState, 1);
  g_ranking.boardKind = 2;
  g_ranking.coliseumType = type;
  g_ranking.coliseumLevel = level;
}
bool IsRankingStatusPage() { return State(ZarnMenuDlgRanking::kState) == 5; }
bool IsRankingScreenUp() { return State(ZarnMenuDlgRanking::kState) != 0 || g_ranking.open != 0; }
void CloseRanking() { SetState(ZarnMenuDlgRanking::kState, 0); }

tl_int32 RankingShownRank(tl_int32 rank) { return rank >= 100000 ? 99999 : rank; }

// With 10 visible rows, index 3 gives h = -2, so the list stays at the top with the cursor on row
// 3. Index 42 of 1000 gives h = 37, so scroll 37 and cursor 5 meet at 42 again. The fixed cursor
// row 5 is half of the ten rows. The sums are 64-bit because RankCount can return 2147483647,
// where h + visible would overflow 32 bits.
void RankingCentre(tl_int32 index, tl_int32 visible, tl_int32 count, tl_int32& cursor, tl_int32& scroll) {
  const tl_int64 h = static_cast<tl_int64>(index) - visible / 2;
  if (h < 0) {
    cursor = index;
    scroll = 0;
    return;
  }
  cursor = 5;
  scroll = static_cast<tl_int64>(count) < h + visible ? count - visible : static_cast<tl_int32>(h);
}

// ---- the list

ZarnMenuDlgRankingList::ZarnMenuDlgRankingList() { previousState = currentState = State(kState); }

// An override of 1 or more wins; the default of -1 falls through to the fixed limits. Those limits
// are not read from the board, so the list can be scrolled to ranks that hold no player.
tl_int32 ZarnMenuDlgRankingList::RankCount() const {
  if (rankCountOverride >= 1) return rankCountOverride;
  return platformFlag ? 80000 : 2147483647;
}

void ZarnMenuDlgRankingList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  if (id != kCentreProperty) return;
  // A rank index below 0 names no row: the cursor would leave the list.
  const tl_int32 index = MenuPropertyInt(value);
  if (index < 0 || m_visibleRows <= 0) return;
  // Writes the list box's cursor and scroll directly, without going through MoveCursor. The next
  // Update reads the rows at the new scroll position before it compares positions, so this jump
  // does not count as a move there.
  RankingCentre(index, m_visibleRows, RankCount(), m_cursorRow, m_scrollTop);
}

// Afterwards rows[i] belongs to rank index m_scrollTop + i. On a negative scroll or before any row
// is visible the list stays empty, and the drawing methods treat each missing row as still
// loading.
void ZarnMenuDlgRankingList::ReadRows() {
  rows.clear();
  if (m_scrollTop < 0 || m_visibleRows <= 0) return;
  const RankingGlobals& g = g_ranking;
  GetOnlineMenuLink().GetRankingRows(g.boardKind, g.coliseumType, g.coliseumLevel, m_scrollTop, m_visibleRows, rows);
  // Never more rows than are shown, whatever came back.
  if (rows.size() > static_cast<size_t>(m_visibleRows)) rows.resize(static_cast<size_t>(m_visibleRows));
}

void ZarnMenuDlgRankingList::UpdateLoadingIcons() {
  for (tl_int32 n = 0; n < m_visibleRows && n < kRows; ++n) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"icon_loading_%d", n);
    // A row the online layer did not return counts as not loaded, just like one returned without
    // its data, so its icon stays on.
    const bool loaded = n < static_cast<tl_int32>(rows.size()) && rows[static_cast<size_t>(n)].IsLoaded();
    ShowObject(this, name, !loaded);
  }
}

void ZarnMenuDlgRankingList::UpdateRowTexts() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const tl_int32 kind = g_ranking.boardKind;
  // A board kind outside 0..2 asks for id -1 instead of some neighbouring text.
  tags->SetTagText(kRankingCategoryTag, MenuOtherText(kind >= 0 && kind <= 2 ? 145100 + kind : -1));
  for (tl_int32 i = 0; i < kRows && i < m_visibleRows; ++i) {
    const RankingMenuRow* row = i < static_cast<tl_int32>(rows.size()) ? &rows[static_cast<size_t>(i)] : nullptr;
    // Three cases follow: a loaded row with a player, a loaded row without one, and a row that is
    // not there yet.
    if (row && row->IsLoaded() && row->HoldsPlayer()) {
      SetTagNumber(tags, kRankingRankTag + i, RankingShownRank(row->rank));
      // A name from the network: at most 16 characters, shown as it stands.
      tl_wchar name[17] = {};
      // The array is zeroed and the loop ends after 16 characters, so the 17th stays the
      // terminator even when the name fills its field.
      for (int c = 0; c < 16 && row->name[c]; ++c) name[c] = row->name[c];
      tags->SetLiteralTagText(kRankingNameTag + i, name);
    } else if (row && row->IsLoaded()) {
      tags->SetTagText(kRankingRankTag + i, MenuOtherText(kRankingNoPlayerText));
      tags->SetTagText(kRankingNameTag + i, MenuOtherText(kRankingNoPlayerText));
    } else {
      tags->SetTagText(kRankingNameTag + i, MenuOtherText(kRankingLoadingText));
      // While a row loads, its rank comes from its position: scroll 20 and row 3 show 24.
      SetTagNumber(tags, kRankingRankTag + i, m_scrollTop + i + 1);
    }
    // Written in all three cases, so the score of an earlier row does not linger beside a loading
    // text.
    tags->SetTagValue(kRankingScoreTag + i, row ? row->score : 0);
  }
}

// Hands over the entry that Update last recorded and does not look into rows itself. With
// selectedExists at 0, as on a row without a player or just after Update saw the cursor move, the
// state stays as it is and only a sound plays.
void ZarnMenuDlgRankingList::Choose() {
  if (selectedExists) {
    std::memcpy(g_ranking.selectedOnlineId, selectedOnlineId, sizeof selectedOnlineId);
    g_ranking.selectedRankIndex = selectedRankIndex;
    SetState(kState, 7);
    Sound(100);
  } else {
    Sound(200);
  }
}

void ZarnMenuDlgRankingList::OnScrolled(bool) { Sound(0); }

namespace {
// The scroll bar's zones: the pointer held in the upper tenth moves up, in the lower
// tenth down.
constexpr float kScrollUpperZone = 0.1f;
constexpr float kScrollLowerZone = 0.9f;
}  // namespace

// The registered flag is set only once the menu system is available, so Update tries again on each
// visible frame until then. From that point the regions are not registered a second time.
void ZarnMenuDlgRankingList::RegisterPointerRegions() {
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  if (!zarn) return;
  regionsRegistered = 1;
  if (EzMenu::EzMenuDlgObj* bar = FindDlgObj(u"scrollbar")) {
    LayoutCheckSettings settings;
    settings.kind = 1;
    settings.options = 1;
    settings.marginX = 10.0f;
    settings.marginY = 20.0f;
    // The same two constants are compared with the pointer's relative height in OnInput, so the
    // zones given here and the scroll direction there change together.
    settings.values[0] = kScrollUpperZone;
    settings.values[1] = kScrollLowerZone;
    settings.values[2] = 0.0f;
    settings.values[3] = 1.0f;
    settings.repeatInterval = 0.025f;
    settings.repeatDelay = 0.3f;
    settings.repeatState = 1;
    zarn->AddLayoutCheckEntryFrom(this, kScrollBarKey, &settings, bar);
  }
  // The rows end with the layout's row objects.
  for (tl_int32 r = 0; r < m_visibleRows && r < kRows; ++r) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor%d_0", r);
    EzMenu::EzMenuDlgObj* o = FindDlgObj(name);
    if (!o) break;
    // The key carries the row: row 3 registers as 103, and OnInput subtracts 100 to get it back.
    zarn->AddLayoutCheckEntry(o, this, kRowKeyBase + r, 0.0f, 0.0f);
  }
  // The region for the dialog as a whole, without a layout object; right clicks are accepted under
  // this key only.
  zarn->AddLayoutCheckEntryFrom(this, kDialogKey, nullptr, nullptr);
}

void ZarnMenuDlgRankingList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const tl_int32 shownRows = static_cast<tl_int32>(rows.size());
  // A key can belong to a visible row that has no data yet, so the cases below also compare with
  // shownRows where the row has to exist.
  const bool rowKey = key >= kRowKeyBase && key < kRowKeyBase + m_visibleRows;
  switch (event) {
    case kLeftClick:
      // Chooses the row under the cursor, not the row in the key. It relies on the entered event
      // having moved the cursor there first.
      if (rowKey && m_cursorRow >= 0 && m_cursorRow < shownRows) Choose();
      break;
    case kEntered:
      if (rowKey && key - kRowKeyBase < shownRows) {
        m_cursorRow = key - kRowKeyBase;
        OnCursorMoved(false, true);
      }
      break;
    case kLeftRepeat:
      if (key != kScrollBarKey) break;
      // A relative height of 0.05 moves up and 0.95 moves down; between the two zones a held
      // button does nothing.
      if (info.relative[1] <= kScrollUpperZone) {
        MoveCursor(true, false);
      } else if (info.relative[1] >= kScrollLowerZone) {
        MoveCursor(false, false);
      }
      break;
    case kWheel:
      if (rowKey) MoveCursor(info.wheel > 0.0f, false);
      break;
    case kRightClick: {
      if (key != kDialogKey) break;
      const tl_int32 now = State(kState);
      // The state must have been the same at the last two updates and still be so now. A click
      // that arrives just after the state changed, for example when the status page has only just
      // come up, is therefore ignored.
      if (previousState == 5 && currentState == 5 && now == 5) {
        SetState(kState, 6);
        Sound(200);
      } else if (previousState == 2 && currentState == 2 && now == 2) {
        SetState(kState, 3);
        Sound(200);
      }
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgRankingList::OnCursorMoved(bool, bool changed) {
  if (changed) Sound(0);
}

// One action per call: the first set bit in this order wins. The coliseum level keys come last and
// are reached only when none of the bits above is set.
void ZarnMenuDlgRankingList::OnInput() {
  if (TestInputBit(142)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, false);
  } else if (TestInputBit(134) || TestInputBit(138)) {
    MoveCursor(true, false);
  } else if (TestInputBit(135) || TestInputBit(139)) {
    MoveCursor(false, false);
  } else if (TestInputBit(168)) {
    ScrollPage(100, false);
  } else if (TestInputBit(169)) {
    ScrollPage(100, true);
  } else if (TestInputBit(150)) {
    Choose();
  } else if (TestInputBit(151)) {
    SetState(kState, 3);
    Sound(200);
  } else if (TestInputBit(154)) {
    SetState(kState, 0);
    Sound(100);
  } else if (TestInputBit(183)) {
    // The ranked player's platform profile: this platform shows none.
  } else if (TestInputBit(171)) {
    // Sets cursor and scroll directly, so the jump to the first rank takes one step from any depth
    // of the list.
    m_cursorRow = 0;
    m_scrollTop = 0;
    Sound(0);
  } else if (TestInputBit(170)) {
    if (!GeneralDialogUp()) {
      SetState(kState, 9);
      Sound(100);
    }
  } else if (g_ranking.boardKind == 2) {
    // A reference into the globals: changing it makes the next ReadRows ask for another board,
    // while cursor and scroll stay where they are.
    tl_int32& level = g_ranking.coliseumLevel;
    if (TestInputBit(144)) {
      // Bits 144 and 145 wrap around the five levels, 0 to 4 and 4 to 0, while 137 and 136 stop at
      // the ends. Both ways bring a level outside 0..4 back into the range.
      level = level <= 0 ? 4 : level - 1;
      Sound(0);
    } else if (TestInputBit(137)) {
      level = level <= 0 ? 0 : level - 1;
      Sound(0);
    } else if (TestInputBit(145)) {
      level = level >= 4 ? 0 : level + 1;
      Sound(0);
    } else if (TestInputBit(136)) {
      level = level >= 4 ? 4 : level + 1;
      Sound(0);
    }
  }
}

// The state history and the rows are refreshed even while the list is hidden; the rest needs a
// visible dialog. The item count has to be set before the list box updates, since it bounds the
// movement done there.
void ZarnMenuDlgRankingList::Update(float dt) {
  previousState = currentState;
  currentState = State(kState);
  ReadRows();
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(RankCount()));
  if (!regionsRegistered) RegisterPointerRegions();
  // Scroll plus cursor is the rank index under the cursor: scroll 37 and row 5 give 42. The 64-bit
  // sum cannot overflow near the largest rank count.
  const tl_int64 before = static_cast<tl_int64>(m_scrollTop) + m_cursorRow;
  ZarnMenuDlgListbox::Update(dt);
  const bool moved = static_cast<tl_int64>(m_scrollTop) + m_cursorRow != before;
  // The rows read above belong to the old scroll position. They are read again so that icons and
  // texts match the new one, and the selection is withdrawn until the next update without a move
  // records it afresh.
  if (moved) {
    selectedExists = 0;
    ReadRows();
  }
  UpdateLoadingIcons();
  if (!moved && m_cursorRow >= 0 && m_cursorRow < static_cast<tl_int32>(rows.size())) {
    const RankingMenuRow& row = rows[static_cast<size_t>(m_cursorRow)];
    std::memcpy(selectedOnlineId, row.onlineId, sizeof selectedOnlineId);
    // The zero-based position in the list, whereas the row's own rank, stored next, counts from 1.
    selectedRankIndex = m_scrollTop + m_cursorRow;
    selectedSerialRank = row.rank;
    selectedExists = row.HoldsPlayer() ? 1 : 0;
  }
  PlaceCursor();
  UpdateRowTexts();
}

// ---- the screen

ZarnMenuDlgRanking::ZarnMenuDlgRanking() { g_ranking.open = 1; }

// The profile save is requested only with local player data present, the no-save state at 0 and no
// tutorial running.
ZarnMenuDlgRanking::~ZarnMenuDlgRanking() {
  g_ranking.open = 0;
  GameDataMan* gd = GameDataMan::GetInstance();
  MenuManLinks& links = GetMenuManLinks();
  if (gd && gd->GetLocalPlayerGameData() && State(kMenuStateNoSave) == 0 && !links.IsTutorialRunning()) {
    SetState(kMenuStateSaveRequested, 1);
    links.SaveRequestProfile();
  }
}

void ZarnMenuDlgRanking::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1004:
      page = 0;
      // The looped loading scene plays on the list dialog, not on this frame, in slot 2, apart
      // from the slots 0 and 1 that UpdateAnimations uses.
      if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
        system->PlayDialogAnimation(kListDialog, u"F12_loading", 1.0f, 2,
                                    EzMenu::detail::EzMenuSystemImpl::SceneMode::kLooped);
      }
      break;
    case 1016:
      // Only notes the request; UpdateAnimations starts the scene on a visible frame and sets the
      // state once it has ended.
      if (v == 0) openRequested = 1;
      if (v == 1) openRequested = 2;
      if (v == 2) statusRequested = 1;
      if (v == 3) statusRequested = 2;
      break;
    case 1017:
      if (v == 0) {
        AskGeneralDialog(65410, 6);
        detailRequest = 1;
        detailLoading = 1;
        // Must be cleared here: a value left from the previous entry would end the wait in
        // UpdateDialogWaits before the new detail has arrived.
        g_ranking.detailLoaded = 0;
      } else if (v == 1) {
        AskGeneralDialog(65411, 1);
        answerWait = 1;
      } else if (v == 2) {
        AskGeneralDialog(65412, 6);
        ownRankWait = 1;
        ownRankStep = 0;
      } else if (v == 3) {
        AskGeneralDialog(65413, 1);
        secondAnswerWait = 1;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgRanking::HandleInput() {
  if (TestInputBit(151)) {
    Sound(200);
    SetState(kState, 6);
  } else if (TestInputBit(161)) {
    Sound(300);
    page = page ? 0 : 1;
  } else if (TestInputBit(154)) {
    Sound(100);
    SetState(kState, 0);
  }
}

// Each wait ends by setting the next menu state and clearing its own flag, so a result is reported
// once.
void ZarnMenuDlgRanking::UpdateDialogWaits() {
  RankingGlobals& g = g_ranking;
  const MenuMan* menu = Menu();
  if (detailRequest && g.detailLoaded) {
    if (g.detailExists) {
      // On success the general dialog is left as it is; only the branch without data sends request
      // 21.
      SetState(kState, 8);
    } else {
      if (GeneralDialogUp()) GenDlgCtrl::Get().RequestDialog(21);
      g.snapshotClear = 1;
      SetState(kState, 4);
    }
    detailRequest = 0;
  }
  // Both question dialogs end alike, back to the active list, once the dialog is gone and has been
  // answered. Iterating over pointers lets the loop clear the member itself.
  for (tl_uint8* wait : {&answerWait, &secondAnswerWait}) {
    if (*wait && !GeneralDialogUp() && menu && menu->IsGeneralDialogAnswered()) {
      SetState(kState, 2);
      *wait = 0;
    }
  }
  if (ownRankWait) {
    std::vector<RankingMenuRow> own;
    // Start index -1 with a count of 1 asks for the player's own entry instead of a position on
    // the board. It is asked for on each frame until it is loaded.
    GetOnlineMenuLink().GetRankingRows(g.boardKind, g.coliseumType, g.coliseumLevel, -1, 1, own);
    if (!own.empty() && own.front().IsLoaded()) {
      // Two steps: first request 21 goes to a dialog that is up, then a later frame waits until
      // none is up. Only then does the state change, so the list does not become active underneath
      // the dialog.
      if (ownRankStep == 0) {
        if (GeneralDialogUp()) GenDlgCtrl::Get().RequestDialog(21);
        ownRankStep = 1;
      } else if (!GeneralDialogUp()) {
        const RankingMenuRow& row = own.front();
        // Ranks count from 1 and list indices from 0. Rank 250 becomes index 249, which the list
        // centres as scroll 244 and cursor 5; rank 0 means not ranked and leads to state 10.
        if (row.HoldsPlayer() && row.rank - 1 >= 0) {
          EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
          if (EzMenu::EzMenuDialog* list = system ? system->FindDialog(kListDialog) : nullptr) {
            list->SetProperty(ZarnMenuDlgRankingList::kCentreProperty, VaRerez::VaRerezValue(row.rank - 1));
          }
          lastOwnRankIndex = row.rank - 1;
          SetState(kState, 2);
        } else {
          SetState(kState, 10);
        }
        ownRankWait = 0;
      }
    }
  }
}

void ZarnMenuDlgRanking::UpdateDetail() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const RankingGlobals& g = g_ranking;
  // Three coliseum types of five levels; a type or level outside them names no board's
  // texts.
  const bool coliseumKnown = g.coliseumType >= 0 && g.coliseumType <= 2 && g.coliseumLevel >= 0 && g.coliseumLevel <= 4;
  // Numbers the fifteen coliseum boards 0..14: type 2 with level 3 gives 13, hence title 120037
  // and extra key guide 18343.
  const tl_int32 coliseum = coliseumKnown ? 5 * g.coliseumType + g.coliseumLevel : -1;
  tl_int32 keyGuide = -1;
  if (State(kState) == 5) {
    // Each board has a pair of guides ten ids apart: board 1 uses 18311 on the status page and
    // 18310 elsewhere.
    if (g.boardKind >= 0 && g.boardKind <= 2) keyGuide = 18301 + 10 * g.boardKind;
  } else if (g.boardKind == 0 || g.boardKind == 1) {
    keyGuide = 18300 + 10 * g.boardKind;
  } else if (g.boardKind == 2) {
    keyGuide = 18320;
  }
  const MsgMan* msg = MsgMan::GetInstance();
  if (GeneralDialogUp()) {
    // Blanks the guide while a general dialog is up, as the keys it names do not apply then.
    tags->SetTagText(kRankingKeyGuideTag, u"");
  } else if (keyGuide >= 0 && msg) {
    TLString guide;
    tl_wchar buffer[256] = {};
    msg->GetKeyGuide(keyGuide).CopyTo(buffer, 256);
    guide = buffer;
    if (g.boardKind == 2 && State(kState) != 5 && coliseum >= 0) {
      msg->GetKeyGuide(18330 + coliseum).CopyTo(buffer, 256);
      guide += buffer;
    }
    tags->SetTagText(kRankingKeyGuideTag, guide.c_str());
  }
  const tl_int32 title = g.boardKind == 0 ? 120022 : g.boardKind == 1 ? 120023 : coliseum >= 0 ? 120024 + coliseum : -1;
  tl_wchar raw[256] = {};
  MenuOtherText(title).CopyTo(raw, 256);
  TLString expanded;
  titleText = tags->ExpandTags(raw, expanded);
  tags->SetTagText(kRankingTitleTag, titleText.c_str());
  UpdateStatusValues();
}

// Runs on each visible frame through UpdateDetail. Without a detail record, or when reading it
// fails, the values computed last stay in place.
void ZarnMenuDlgRanking::UpdateStatusValues() {
  const RankingGlobals& g = g_ranking;
  RankingDetailValues detail;
  if (!g.detailExists || !GetOnlineMenuLink().ReadRankingDetail(g.boardKind, detail)) return;
  // A player record of its own for the ranked player, made from the detail record and
  // gone again once the menu player parameters are computed from it. The record holds no
  // attuned magic, so the status page's magic slots stay empty.
  PlayerGameData ranked(false);
  ranked.param.SoulLv = detail.level;
  for (int c = 0; c < PlayerGameData::kNameLength && detail.name[c]; ++c) ranked.param.Name[c] = detail.name[c];
  GetMenuPcParam().FillPrev(&ranked, -1.0f);
  shownDetail = detail;
  // Ends the name after 16 characters even if the record fills them all.
  shownDetail.name[16] = 0;
}

// A request differs from what is shown for one pass only, in which the scene starts. For property
// 1016 with 0, openRequested becomes 1, F12_open plays and openShown becomes 1; when slot 0 falls
// idle, state 2 is set and both return to 0, which is the resting state.
void ZarnMenuDlgRanking::UpdateAnimations() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  auto run = [&](tl_int32 slot, tl_int32& shown, tl_int32& requested, const tl_wchar* openName,
                 const tl_wchar* closeName, tl_int32 opened, tl_int32 closed) {
    const bool busy = IsMenuDialogAnimationPlaying(dynamic_cast<EzMenu::EzMenuSystem*>(system), GetName(), slot);
    if (shown != requested) {
      if (busy) {
        // A new request during a running scene plays that scene backwards instead of starting the
        // other one. The state set at its end is that of the new request.
        SetAnimationSpeed(-1.0f, slot);
      } else if (system && (requested == 1 || requested == 2)) {
        system->PlayDialogAnimation(GetName(), requested == 1 ? openName : closeName, 1.0f, slot);
      }
      shown = requested;
    } else if (!busy) {
      if (shown == 1) SetState(kState, opened);
      if (shown == 2) SetState(kState, closed);
      shown = requested = 0;
    }
  };
  run(0, openShown, openRequested, u"F12_open", u"F12_close", 2, 0);
  run(1, statusShown, statusRequested, u"F12_status_open", u"F12_status_close", 5, 2);
}

void ZarnMenuDlgRanking::Update(float dt) {
  if (IsVisible()) {
    HandleInput();
    EzMenu::EzMenuDlgObj* pageObjects[5] = {FindDlgObj(u"T02-00"), FindDlgObj(u"T02-03"), FindDlgObj(u"R02-00"),
                                            FindDlgObj(u"R02-03"), FindDlgObj(u"R02-04")};
    bool all = true;
    for (EzMenu::EzMenuDlgObj* o : pageObjects) all = all && o;
    if (all) {
      // The first two objects show on page 0 and the other three on page 1. If one of the five is
      // missing, none is touched.
      for (int i = 0; i < 5; ++i) pageObjects[i]->SetVisible((i < 2) == (page == 0));
    }
    // Runs before the loading block below, so a detail that finishes loading in this frame is
    // acted on in the next.
    if (detailRequest || answerWait || ownRankWait || secondAnswerWait) UpdateDialogWaits();
    UpdateDetail();
    UpdateAnimations();
    // Polls each visible frame until the detail is reported as loaded; whether it exists is a
    // separate answer that UpdateDialogWaits uses to pick state 8 or 4.
    if (detailLoading) {
      RankingGlobals& g = g_ranking;
      bool loaded = false, exists = false;
      GetOnlineMenuLink().LoadRankingDetail(g.boardKind, g.coliseumType, g.coliseumLevel, g.selectedRankIndex, loaded,
                                            exists);
      g.detailLoaded = loaded;
      g.detailExists = exists;
      if (g.detailLoaded) detailLoading = 0;
    }
    // State 143 is a one-time request to close the screen: it is reset as it is taken, so it
    // cannot close the next ranking that opens.
    if (State(143) == 1 && (State(kState) != 0 || g_ranking.open)) {
      SetState(143, 0);
      SetState(kState, 0);
    }
  }
  ZarnMenuDialog::Update(dt);
}

}  // namespace NS_ZARN
