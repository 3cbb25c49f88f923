// The ranking screen: the frame (title, key guide, open/close and status-page scenes,
// the detail and own-rank waits) and the list of ten visible rows (rank, name, score)
// read each frame from the online layer's copies. Menu state 47: 0 closed, 1 opening, 2
// list active, 3 cancel from the list, 4 no detail data, 5 status page, 6 close the
// status page, 7 a row chosen, 8 detail data exists, 9 chosen by input 170, 10 own rank
// not found. Registered by name as "ZarnMenuDlgRanking" and "ZarnMenuDlgRankingList".
#pragma once

#include <vector>

#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

// The ranking globals: the board shown, the coliseum's type and level, the entry handed
// over on a choice, the detail state, the open flag and the snapshot-clear request.
struct RankingGlobals {
  tl_int32 boardKind = 0;
  tl_int32 coliseumType = 0;
  tl_int32 coliseumLevel = 0;
  tl_uint8 selectedOnlineId[16] = {};
  tl_int32 selectedRankIndex = 0;
  tl_uint8 detailLoaded = 0;
  tl_uint8 detailExists = 0;
  tl_uint8 open = 0;
  tl_uint8 snapshotClear = 0;
};
RankingGlobals& GetRankingGlobals();

void OpenRevengeRanking();
void OpenZuvazeRanking();
void OpenColiseumRanking(tl_int32 type, tl_int32 level);
bool IsRankingStatusPage();
// State 47 set or a ranking screen dialog exists.
bool IsRankingScreenUp();
void CloseRanking();

// The rank as shown: 100000 and above as 99999.
tl_int32 RankingShownRank(tl_int32 rank);
// Cursor and scroll that centre rank index `index` in `visible` rows of `count` ranks.
void RankingCentre(tl_int32 index, tl_int32 visible, tl_int32 count, tl_int32& cursor, tl_int32& scroll);

class ZarnMenuDlgRankingList : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 47;
  static constexpr tl_int32 kRows = 10;
  static constexpr tl_int32 kCentreProperty = 8105;
  // Pointer keys: the scroll bar, the rows (100 + row) and the whole dialog.
  static constexpr tl_int32 kScrollBarKey = 0;
  static constexpr tl_int32 kRowKeyBase = 100;
  static constexpr tl_int32 kDialogKey = 99999999;

  ZarnMenuDlgRankingList();
  ~ZarnMenuDlgRankingList() override {}
  // The list box's properties, then 8105 (centre on a rank index).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput() override;
  // The pointer on the rows, the scroll bar and the dialog.
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  tl_int32 RankCount() const;
  void ReadRows();
  void UpdateLoadingIcons();
  void UpdateRowTexts();
  void Choose();
  // The scroll bar, the row objects and the dialog as pointer regions (once per dialog).
  void RegisterPointerRegions();

  tl_uint8 selectedOnlineId[16] = {};
  tl_int32 selectedRankIndex = 0;
  tl_int32 selectedSerialRank = 0;
  tl_uint8 selectedExists = 0;
  tl_uint8 platformFlag = 0;
  tl_uint8 regionsRegistered = 0;
  tl_int32 previousState = 0;
  tl_int32 currentState = 0;
  tl_int32 rankCountOverride = -1;
  std::vector<RankingMenuRow> rows;
};

class ZarnMenuDlgRanking : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 47;
  static const tl_wchar* const kListDialog;

  ZarnMenuDlgRanking();
  ~ZarnMenuDlgRanking() override;
  // 1004 the list page and the loading scene, 1016 open/close (0/1) and status page
  // open/close (2/3), 1017 the general dialogs 0..3.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void HandleInput();
  void UpdateDialogWaits();
  void UpdateDetail();
  void UpdateAnimations();
  // The ranked player's values for the status page from the loaded detail record.
  void UpdateStatusValues();

  tl_uint8 page = 0;
  tl_int32 openShown = 0;
  tl_int32 openRequested = 0;
  tl_int32 statusShown = 0;
  tl_int32 statusRequested = 0;
  tl_uint8 detailRequest = 0;
  tl_uint8 answerWait = 0;
  tl_uint8 ownRankWait = 0;
  tl_uint8 secondAnswerWait = 0;
  tl_uint8 ownRankStep = 0;
  tl_uint8 detailLoading = 0;
  tl_int32 lastOwnRankIndex = -1;
  // The detail the status page computed from last (level -1: none yet).
  RankingDetailValues shownDetail = {-1, 0, {}};
  // The title as last shown (tag 464 keeps a view of it).
  TLString titleText;
};

}  // namespace NS_ZARN
