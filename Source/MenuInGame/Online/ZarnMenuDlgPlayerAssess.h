// Rating the other players after playing together: at most two remote players, each
// valued 1 to 5 within 30 seconds, the values sent to those players when the finish row
// is decided or the time runs out. In review mode (menu state 261 not 0) it lists the
// names the session kept and sends nothing. Menu state 33: 0 closed, 1 open asked, 5
// opening, 3 shown, 4 the "unrated player" notice up, 2 close asked, 6 closing, 7 review
// ended. Registered by name as "ZarnMenuDlgPlayerAssess".
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

struct PlayerAssessEntry {
  tl_int32 playerId = -1;
  // The remote-player slot the player came from: the session member's key the value is
  // sent to (-1 in review mode).
  tl_int32 slot = -1;
  TLString name;
  tl_int32 committed = 0;
  tl_int32 shown = 4;
  tl_uint8 row = 255;
};

// The assessment text of a value: 0 -> 142003, 1..6 -> 142100..142105, else none (-1).
tl_int32 PlayerAssessText(tl_int32 value);
// Whether the assessment dialog runs in review mode.
bool IsPlayerAssessReviewMode();

class ZarnMenuDlgPlayerAssess : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 33;
  static constexpr tl_int32 kReviewState = 261;
  static constexpr tl_int32 kRows = 8;
  static constexpr tl_int32 kFinishRow = 7;
  static constexpr tl_float32 kSeconds = 30.0f;
  static const tl_wchar* const kPlacementDialog;

  ZarnMenuDlgPlayerAssess() {}
  ~ZarnMenuDlgPlayerAssess() override;
  // The list box's properties, then 1005 (state 261 := 0; with 1 also state 33 := 0) and
  // 1007 (review mode from state 261 and the line help).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput() override;
  void OnCursorMoved(bool up, bool changed) override;

  void OnCreated();
  void Setup();
  tl_int32 CountRemotePlayers() const;
  void UpdateRows();
  void ChangeValue(bool right, bool wrap);
  void Finish();
  bool HasUnratedPlayer() const;
  void SendAssessments(bool timeOut);
  void ReturnAfterNotice();
  void UpdateOpenCloseAnimation();
  PlayerAssessEntry* EntryOnRow(tl_int32 row);

  tl_uint8 setupDone = 0;
  tl_uint8 reviewMode = 0;
  tl_uint8 timedOut = 0;
  tl_int32 playerCount = 0;
  tl_float32 timer = 0.0f;
  tl_uint8 showCounter = 1;
  PlayerAssessEntry entries[2];
  tl_uint8 created = 0;
  DbgMenuNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
